// The guard around the scan on Linux: C++ exceptions are caught, and so are
// the fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, and SIGTRAP, which a
// trap instruction raises on AArch64) that plug-in code raises on the
// scanning thread, a stack overflow included.
//
// Hosts and their language run-times have fault handlers of their own, so
// the guard's handler is installed only for the length of a scan, and the
// dispositions and the thread's alternate signal stack it found are put back
// afterwards. (A disposition that the host changes from another thread while
// a scan runs is lost: the one found at the start comes back.) A signal the
// guard does not take (a fault on another thread, in the library's own code
// or inside the dynamic loader, and any signal a process sent) goes to the
// disposition installed before, delivered as the kernel would have: the
// handler with its siginfo and context, its mask and its SA_NODEFER and
// SA_RESETHAND; or the default action; or, for a signal sent, nothing when
// it is ignored. The handler runs on the alternate stack the guard's handler
// runs on.
//
// A fault is taken by jumping back to the guard, which skips the frames in
// between without running their destructors. Those frames hold nothing that
// needs one: the scan keeps its state outside the guarded call (see
// scan.cpp), and the next call into the library forgets the marks of the
// skipped frames (see thread_mark.cpp).
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <mutex>

#include "linux/guard.h"
#include "platform.h"
#include "run_catching.h"

namespace tavrel::platform {
namespace {

// SIGTRAP too: on AArch64 a trap instruction (__builtin_trap) raises it.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr int kSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

// One guarded run in progress on a thread.
struct GuardFrame {
  sigjmp_buf resume;
  unsigned mark_at_entry; // plug-in calls made inside raise the mark above it
  volatile sig_atomic_t signal;
  GuardFrame *outer;
};

// Initial-exec TLS never allocates, so the signal handler may read it.
__attribute__((tls_model("initial-exec"))) thread_local GuardFrame *active =
    nullptr;
__attribute__((tls_model("initial-exec"))) thread_local bool in_loader = false;

// The dispositions found when the first guard was installed. Guards on
// several threads at once share one installation.
std::mutex installation_lock;
int installations = 0;
struct sigaction previous[kSignalCount];
// A disposition with SA_RESETHAND that a fault was passed on to is the
// default one from then on, as the kernel makes it; the handler notes so
// here, and the restoring puts the default back.
volatile sig_atomic_t reset_to_default[kSignalCount];

sigset_t fault_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : kFaultSignals)
    sigaddset(&signals, signal);
  return signals;
}

int slot_of(int signal) {
  return static_cast<int>(
      std::find(std::begin(kFaultSignals), std::end(kFaultSignals), signal) -
      std::begin(kFaultSignals));
}

void set_default(int signal) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(signal, &default_action, nullptr);
}

// Delivers the signal to the disposition found before the guard, as the
// kernel would have: ignored or the default action (which for a fault the
// kernel raised happens when the faulting instruction runs again), or the
// handler with the flags and the mask it was installed with.
void pass_on(int signal, siginfo_t *info, void *context) {
  const int slot = slot_of(signal);
  const struct sigaction &before = previous[slot];
  const bool sent = info->si_code <= 0; // by a process, not by the kernel
  if (reset_to_default[slot] || before.sa_handler == SIG_DFL ||
      (before.sa_handler == SIG_IGN && !sent)) {
    // The kernel never lets a fault it raised be ignored: it takes the
    // default action. One a process sent is sent again, to take it.
    set_default(signal);
    if (sent)
      raise(signal);
    return;
  }
  if (before.sa_handler == SIG_IGN)
    return;
  // The handler runs with the mask the kernel would give it: the mask of
  // the interrupted code, the handler's own sa_mask, and the signal unless
  // SA_NODEFER. Should it jump out, the thread keeps that mask, as it would
  // have.
  sigset_t mask = static_cast<ucontext_t *>(context)->uc_sigmask;
  for (int other = 1; other < NSIG; ++other)
    if (sigismember(&before.sa_mask, other) == 1)
      sigaddset(&mask, other);
  if (before.sa_flags & SA_NODEFER)
    sigdelset(&mask, signal);
  else
    sigaddset(&mask, signal);
  const bool siginfo = before.sa_flags & SA_SIGINFO;
  const auto handler = before.sa_sigaction;
  const auto plain_handler = before.sa_handler;
  if (before.sa_flags & SA_RESETHAND) {
    reset_to_default[slot] = 1;
    set_default(signal);
  }
  sigset_t guard_mask;
  pthread_sigmask(SIG_SETMASK, &mask, &guard_mask);
  if (siginfo)
    handler(signal, info, context);
  else
    plain_handler(signal);
  pthread_sigmask(SIG_SETMASK, &guard_mask, nullptr);
}

void on_fault(int signal, siginfo_t *info, void *context) {
  GuardFrame *frame = active;
  // Only a fault the kernel raised in plug-in code under this guard, on this
  // thread and outside the loader, ends the scan.
  if (frame && !in_loader && info->si_code > 0 &&
      thread_mark() > frame->mark_at_entry) {
    frame->signal = signal;
    siglongjmp(frame->resume, 1);
  }
  pass_on(signal, info, context);
}

void install_handlers() {
  std::lock_guard<std::mutex> lock(installation_lock);
  if (installations++ > 0)
    return;
  struct sigaction guard {};
  guard.sa_sigaction = on_fault;
  guard.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&guard.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    reset_to_default[i] = 0;
    sigaction(kFaultSignals[i], &guard, &previous[i]);
  }
}

void restore_handlers() {
  std::lock_guard<std::mutex> lock(installation_lock);
  if (--installations > 0)
    return;
  for (int i = 0; i < kSignalCount; ++i) {
    if (reset_to_default[i])
      set_default(kFaultSignals[i]);
    else
      sigaction(kFaultSignals[i], &previous[i], nullptr);
  }
}

// A stack for the handler while the scan runs, so that a stack overflow can
// be handled at all, where the thread has none, or one too small for it. A
// thread's own alternate stack stays, as the sanitizers' does, so that a
// host handler reached during a scan runs on the stack sized for it.
class AlternateStack {
public:
  AlternateStack() {
    const std::size_t needed = std::max<std::size_t>(
        16 * 1024, 4 * static_cast<std::size_t>(sysconf(_SC_MINSIGSTKSZ)));
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 &&
        !(current.ss_flags & SS_DISABLE) && current.ss_size >= needed)
      return;
    size_ = std::max<std::size_t>(64 * 1024, needed);
    memory_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory_ == MAP_FAILED)
      return;
    stack_t ours{};
    ours.ss_sp = memory_;
    ours.ss_size = size_;
    installed_ = sigaltstack(&ours, &previous_) == 0;
  }
  ~AlternateStack() {
    if (installed_)
      sigaltstack(&previous_, nullptr);
    if (memory_ != MAP_FAILED)
      munmap(memory_, size_);
  }
  AlternateStack(const AlternateStack &) = delete;
  AlternateStack &operator=(const AlternateStack &) = delete;

private:
  std::size_t size_ = 0;
  void *memory_ = MAP_FAILED;
  stack_t previous_{};
  bool installed_ = false;
};

// The fault signals unblocked on the scanning thread for the length of the
// scan, so that a fault there reaches the guard: the kernel kills a thread
// whose fault signal is blocked. The mask comes back afterwards.
class UnblockedFaults {
public:
  UnblockedFaults() {
    const sigset_t signals = fault_signals();
    pthread_sigmask(SIG_UNBLOCK, &signals, &previous_);
  }
  ~UnblockedFaults() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  UnblockedFaults(const UnblockedFaults &) = delete;
  UnblockedFaults &operator=(const UnblockedFaults &) = delete;

private:
  sigset_t previous_;
};

// Undoes what a guarded run set up, on every way out of it.
struct GuardScope {
  GuardFrame &frame;
  ~GuardScope() {
    active = frame.outer;
    restore_handlers();
  }
};

} // namespace

InsideLoader::InsideLoader() : outer_(in_loader) { in_loader = true; }

InsideLoader::~InsideLoader() { in_loader = outer_; }

bool run_guarded(void (*body)(void *), void *context,
                 Interruption &interruption) {
  AlternateStack stack;
  UnblockedFaults unblocked;
  GuardFrame frame;
  frame.mark_at_entry = thread_mark();
  frame.signal = 0;
  frame.outer = active;
  install_handlers();
  GuardScope scope{frame};
  // The jump skips the frames of the plug-in call without running their
  // destructors; their marks the thread mark leaves behind by itself (see
  // thread_mark.cpp). sigsetjmp keeps the mask of the scan, faults unblocked.
  if (sigsetjmp(frame.resume, 1)) {
    interruption.kind = Interruption::fault;
    interruption.code = static_cast<unsigned long>(frame.signal);
    return false;
  }
  active = &frame;
  return run_catching(body, context, interruption);
}

// A plug-in's C++ exception reaches the host as itself.
void run_plugin_code(void (*body)(void *), void *context) { body(context); }

} // namespace tavrel::platform
