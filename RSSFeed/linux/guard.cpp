// The guard around the scan on Linux: C++ exceptions are caught, and so are
// the fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL) that plug-in code
// raises on the scanning thread, a stack overflow included.
//
// Hosts and their language run-times have fault handlers of their own, so
// the guard's handler is installed only for the length of a scan, and the
// dispositions and the thread's alternate signal stack it found are put back
// afterwards. (A disposition that the host changes from another thread while
// a scan runs is lost: the one found at the start comes back.) A fault the
// guard does not take (another thread's, the library's own, or one inside the
// dynamic loader) goes on to the handler installed before, with its siginfo and
// context, or to the default action.
//
// A fault is taken by jumping back to the guard, which skips the frames in
// between without running their destructors. Those frames hold nothing that
// needs one: the scan keeps its state outside the guarded call (see
// scan.cpp), and the thread mark is put back by a mark around the jump's
// target.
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

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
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

int slot_of(int signal) {
  return static_cast<int>(
      std::find(std::begin(kFaultSignals), std::end(kFaultSignals), signal) -
      std::begin(kFaultSignals));
}

// What would have happened to the fault without the guard.
void pass_on(int signal, siginfo_t *info, void *context) {
  const struct sigaction &before = previous[slot_of(signal)];
  if (before.sa_flags & SA_SIGINFO) {
    before.sa_sigaction(signal, info, context);
    return;
  }
  if (before.sa_handler == SIG_IGN && info->si_code <= 0)
    return; // sent by a process, and ignored
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
    return;
  }
  // The default action: a fault happens again as the handler returns, a
  // signal that a process sent is sent again.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(signal, &default_action, nullptr);
  if (info->si_code <= 0)
    raise(signal);
}

void on_fault(int signal, siginfo_t *info, void *context) {
  GuardFrame *frame = active;
  if (frame && !in_loader && thread_mark() > frame->mark_at_entry) {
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
  for (int i = 0; i < kSignalCount; ++i)
    sigaction(kFaultSignals[i], &guard, &previous[i]);
}

void restore_handlers() {
  std::lock_guard<std::mutex> lock(installation_lock);
  if (--installations > 0)
    return;
  for (int i = 0; i < kSignalCount; ++i)
    sigaction(kFaultSignals[i], &previous[i], nullptr);
}

// A stack for the handler while the scan runs, so that a stack overflow can
// be handled at all; the thread's own alternate stack, if any, comes back.
class AlternateStack {
public:
  AlternateStack() {
    size_ = std::max<std::size_t>(
        64 * 1024, 4 * static_cast<std::size_t>(sysconf(_SC_MINSIGSTKSZ)));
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
  std::size_t size_;
  void *memory_;
  stack_t previous_{};
  bool installed_ = false;
};

// Undoes what a guarded run set up, on every way out of it.
struct GuardScope {
  GuardFrame &frame;
  ~GuardScope() {
    active = frame.outer;
    restore_handlers();
  }
};

struct GuardedRun {
  void (*body)(void *);
  void *context;
  GuardFrame frame;
  bool completed;
  Interruption *interruption;
};

// Runs inside a mark of the thread's own value, which puts the value back
// once a jump has skipped the marks of the plug-in call.
void run_jumpable(void *run_) {
  GuardedRun &run = *static_cast<GuardedRun *>(run_);
  if (sigsetjmp(run.frame.resume, 1)) {
    run.completed = false;
    return;
  }
  active = &run.frame;
  run.completed = run_catching(run.body, run.context, *run.interruption);
}

} // namespace

InsideLoader::InsideLoader() : outer_(in_loader) { in_loader = true; }

InsideLoader::~InsideLoader() { in_loader = outer_; }

bool run_guarded(void (*body)(void *), void *context,
                 Interruption &interruption) {
  AlternateStack stack;
  GuardedRun run;
  run.body = body;
  run.context = context;
  run.frame.mark_at_entry = thread_mark();
  run.frame.signal = 0;
  run.frame.outer = active;
  run.interruption = &interruption;
  install_handlers();
  GuardScope scope{run.frame};
  run_marked(thread_mark(), run_jumpable, &run);
  if (run.frame.signal != 0) {
    interruption.kind = Interruption::fault;
    interruption.code = static_cast<unsigned long>(run.frame.signal);
  }
  return run.completed;
}

// A plug-in's C++ exception reaches the host as itself.
void run_plugin_code(void (*body)(void *), void *context) { body(context); }

} // namespace tavrel::platform
