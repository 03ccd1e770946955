// The real library over real fixture plug-ins in the WebPlugins folder.
#include <csetjmp>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture_log.h"
#include "plugin_folder.h"

#if defined(_WIN32)
#include <windows.h>

#include <thread>

#include "host_handlers.h"
#include "windows_faults.h"
#else
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#endif

namespace {

#if defined(_WIN32) && defined(__i386__)
// The head of the thread's chain of frame-based handlers (32-bit only).
const void *exception_chain() {
  return reinterpret_cast<NT_TIB *>(NtCurrentTeb())->ExceptionList;
}
#endif

#if defined(_WIN32)

// Whether this thread's stack still has a guard page, without which the next
// stack overflow on it ends the process instead of raising an exception.
bool stack_has_guard_page() {
  auto *thread = reinterpret_cast<NT_TIB *>(NtCurrentTeb());
  MEMORY_BASIC_INFORMATION region;
  VirtualQuery(thread->StackLimit, &region, sizeof region);
  for (auto *at = static_cast<char *>(region.AllocationBase);
       at < static_cast<char *>(thread->StackBase); at += region.RegionSize) {
    VirtualQuery(at, &region, sizeof region);
    if (region.Protect & PAGE_GUARD)
      return true;
  }
  return false;
}
#endif

using Strings = std::vector<std::string>;

class ScanTest : public PluginFolderTest {};

// Every search that finds no folder to search, or nothing in it to load,
// answers S_PLUGIN_NONE, on every platform.
TEST_F(ScanTest, NoFolderOrNothingInItFindsNothing) {
  namespace fs = std::filesystem;
  const struct {
    const char *what;
    void (*lay_out)();
  } cases[] = {
    {"no WebPlugins", [] {}},
    {"an empty WebPlugins", [] { fs::create_directory(folder()); }},
    {"a file named WebPlugins",
     [] { std::ofstream(folder()) << "not a folder\n"; }},
    {"only other names",
     [] {
       fs::create_directory(folder());
       std::ofstream(folder() / "readme.txt") << "no plug-in\n";
     }},
#if !defined(_WIN32)
    {"a link to nothing",
     [] { fs::create_symlink(folder().parent_path() / "nowhere", folder()); }},
#endif
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.what);
    fs::remove_all(folder());
    test.lay_out();
    EXPECT_EQ(InitializeTavrel(), S_PLUGIN_NONE);
    EXPECT_EQ(StartTavrel(), S_PLUGIN_NONE);
  }
  fs::remove_all(folder());
  fs::create_directory(folder());
}

TEST_F(ScanTest, OnlyUnusableEntriesStillCompleteTheScan) {
  install_directory("extra");
  install_text_file("notes");
  EXPECT_EQ(InitializeTavrel(), S_OK);
  EXPECT_EQ(StartTavrel(), S_PLUGIN_NONE);
}

TEST_F(ScanTest, SkipsWhatItCannotUseAndLoadsTheRest) {
  install_directory("0_extra");
  install_text_file("1_notes");
  install("picky", "2_picky");
  install("headless", "3_headless");
  install("alpha", "4_alpha");
  EXPECT_EQ(InitializeTavrel(), S_OK);
  EXPECT_EQ(take_log(),
            (Strings{"picky loaded", "picky.GetPluginInfo(268,zeroed)",
                     "picky unloaded", "headless loaded", "headless unloaded",
                     "alpha loaded", "alpha.GetPluginInfo(268,zeroed)"}));
  EXPECT_EQ(GetRSSContent("picky"), E_PLUGIN_NOTFOUND);
  EXPECT_EQ(GetRSSContent("headless"), E_PLUGIN_NOTFOUND);
  EXPECT_EQ(GetRSSContent("blog"), 0x10A);
  EXPECT_EQ(GetPluginIdentifier() & 0x100u, 0u)
      << "a rejected plug-in adds no identifier bits";
}

// A plug-in's own library, shipped beside it in WebPlugins, is found when the
// plug-in loads.
TEST_F(ScanTest, APluginFindsItsOwnLibraryBesideIt) {
  install("dependent", "1_dependent");
  const std::filesystem::path helper = fixture_path("plugin_helper");
  std::filesystem::copy_file(helper, folder() / helper.filename());
  EXPECT_EQ(InitializeTavrel(), S_OK);
  EXPECT_EQ(ReFresh("dependent"), 0x4E1);
}

// A copy of a plug-in kept as a backup is no plug-in.
TEST_F(ScanTest, OnlyNamesEndingInTheSuffixAreLoaded) {
  install("alpha", "1_alpha");
  std::filesystem::copy_file(fixture_path("beta"),
                             entry_path("2_beta").string() + ".orig");
  std::filesystem::copy_file(fixture_path("beta"),
                             entry_path("3_beta").string() + ".txt");
  EXPECT_EQ(InitializeTavrel(), S_OK);
  EXPECT_EQ(take_log(),
            (Strings{"alpha loaded", "alpha.GetPluginInfo(268,zeroed)"}));
  EXPECT_EQ(ReFresh("news"), E_PLUGIN_NOTFOUND);
}

TEST_F(ScanTest, TheFirstFileInNameOrderKeepsASharedKey) {
  install("beta", "1_beta");
  install("alpha", "2_alpha");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  EXPECT_EQ(ReFresh("shared"), 0x10B);
  EXPECT_EQ(ReFresh("blog"), 0x10A);
  take_log();
  SetCallbackInterface(nullptr);
  EXPECT_EQ(take_log(), (Strings{"beta.SetCallbackInterface(0)",
                                 "alpha.SetCallbackInterface(0)"}))
      << "both are listed, in name order";
}

TEST_F(ScanTest, AKeyListWithoutNulIsReadToTheRecordsEnd) {
  install("fullkeys", "1_fullkeys");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  // 260 bytes of "0123456789;": 23 whole keys, then "0123456".
  EXPECT_EQ(GetRSSContent("x0123456x"), 0);
  EXPECT_EQ(GetRSSContent("x012345x"), E_PLUGIN_NOTFOUND);
}

TEST_F(ScanTest, ASecondScanLoadsEveryPluginAgain) {
  install("alpha", "1_alpha");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  ASSERT_EQ(InitializeTavrel(), S_OK);
  take_log();
  EXPECT_EQ(StartTavrel(), 0);
  EXPECT_EQ(take_log(),
            (Strings{"alpha.LoadConfigInfo()", "alpha.LoadConfigInfo()"}));
  EXPECT_EQ(UninitializeTavrel(), S_OK);
  EXPECT_EQ(take_log(), (Strings{"alpha.StopPlugin()", "alpha.StopPlugin()",
                                 "alpha unloaded"}))
      << "each record releases one load; the last one unloads";
}

TEST_F(ScanTest, ARescanAfterTeardownFindsTheSamePlugins) {
  install("alpha", "1_alpha");
  install("beta", "2_beta");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  const uint32_t identifier = GetPluginIdentifier();
  EXPECT_EQ(identifier & 0x5u, 0x5u);
  ASSERT_EQ(UninitializeTavrel(), S_OK);
  EXPECT_EQ(ReFresh("blog"), E_PLUGIN_NOTFOUND);
  EXPECT_EQ(GetPluginIdentifier(), identifier);
  ASSERT_EQ(InitializeTavrel(), S_OK);
  EXPECT_EQ(ReFresh("blog"), 0x10A);
  EXPECT_EQ(ReFresh("news"), 0x10B);
  EXPECT_EQ(GetPluginIdentifier(), identifier);
}

TEST_F(ScanTest, APluginWrittenInCIsBoundByItsPlainNames) {
  install("c_plugin", "1_c_plugin");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  EXPECT_EQ(GetRSSContent("http://c-plugin.example/"), 24);
  EXPECT_EQ(ReFresh("http://c-plugin.example/"), E_PLUGIN_NOTIMPL);
}

// A plug-in that raises while it is being loaded: a C++ exception (on
// Windows only from a plug-in built with the kit), a processor fault, a
// structured exception or a stack overflow (Windows).
class FailingLoadTest : public PluginFolderTest,
                        public ::testing::WithParamInterface<const char *> {};

TEST_P(FailingLoadTest, EndsTheScanButKeepsWhatWasLoaded) {
  const std::string failing = GetParam();
  install("alpha", "1_alpha");
  install(failing, "2_" + failing);
  install("beta", "3_beta");
#if defined(_WIN32) && defined(__i386__)
  // Checked after the first scan: a second would register its record at the
  // same address and hide a chain left pointing into a dead frame.
  const void *chain_before = exception_chain();
#endif
  EXPECT_EQ(InitializeTavrel(), E_FAIL);
#if defined(_WIN32) && defined(__i386__)
  EXPECT_EQ(exception_chain(), chain_before)
      << "the guard leaves the thread's handler chain as it found it";
#endif
#if defined(_WIN32)
  EXPECT_TRUE(stack_has_guard_page());
#endif
  EXPECT_EQ(
      take_log(),
      (Strings{"alpha loaded", "alpha.GetPluginInfo(268,zeroed)",
               failing + " loaded", failing + ".GetPluginInfo(268,zeroed)"}))
      << "later files are not loaded";
  EXPECT_EQ(ReFresh("blog"), 0x10A) << "earlier plug-ins keep working";
  EXPECT_EQ(ReFresh("news"), E_PLUGIN_NOTFOUND);
  EXPECT_EQ(UninitializeTavrel(), S_OK);
  EXPECT_EQ(take_log(), (Strings{"alpha.ReFresh(blog)", "alpha.StopPlugin()",
                                 "alpha unloaded"}))
      << "the failing plug-in is neither stopped nor unloaded";

  // A second scan meets the same plug-in and ends the same way.
#if defined(_WIN32) && defined(__i386__)
  const void *handlers = exception_chain();
#endif
  EXPECT_EQ(InitializeTavrel(), E_FAIL);
  EXPECT_EQ(ReFresh("news"), E_PLUGIN_NOTFOUND);
#if defined(_WIN32) && defined(__i386__)
  EXPECT_EQ(exception_chain(), handlers)
      << "the guard leaves the thread's handler chain as it found it";
#endif
#if defined(_WIN32)
  EXPECT_TRUE(stack_has_guard_page());
#endif
}

#if defined(_WIN32)
// The test scans twice, so the overflow happens twice on the same thread.
INSTANTIATE_TEST_SUITE_P(Windows, FailingLoadTest,
                         ::testing::Values("faulter", "divider", "trapper",
                                           "breakpointer", "raiser",
                                           "zero_raiser", "overflower",
                                           "kit_thrower"));
#if !defined(__i386__)
// The run-time's own exception, from a plug-in built without the kit.
INSTANTIATE_TEST_SUITE_P(Windows64, FailingLoadTest,
                         ::testing::Values("thrower"));
#endif

#else
INSTANTIATE_TEST_SUITE_P(Linux, FailingLoadTest,
                         ::testing::Values("thrower", "kit_thrower", "faulter",
                                           "trapper", "breakpointer",
                                           "buserror", "overflower"));
#if defined(__aarch64__)
// AArch64 divides by zero without a fault (the quotient is 0), so the plug-in
// loads and routes as any other.
TEST_F(ScanTest, ADivisionByZeroIsNoFaultOnArm) {
  install("divider", "1_divider");
  EXPECT_EQ(InitializeTavrel(), S_OK);
  EXPECT_EQ(ReFresh("divider"), S_OK);
  EXPECT_EQ(take_log(),
            (Strings{"divider loaded", "divider.GetPluginInfo(268,zeroed)",
                     "divider.ReFresh(divider)"}));
}
#else
INSTANTIATE_TEST_SUITE_P(LinuxX86, FailingLoadTest,
                         ::testing::Values("divider"));
#endif
#endif

#if !defined(_WIN32)
// A host with a fault handler of its own, as language run-times have: it
// notes a fault on its guarded page and opens the page, so that the faulting
// read goes on.
class HostHandlerTest : public PluginFolderTest {
protected:
  static void on_fault(int, siginfo_t *info, void *) {
    if (info->si_addr != page)
      std::abort();
    ++faults_seen;
    mprotect(page, kPageSize, PROT_READ);
  }

  static void fault_on_the_guarded_page() {
    mprotect(page, kPageSize, PROT_NONE);
    static_cast<volatile char *>(page)[0];
  }

  void SetUp() override {
    PluginFolderTest::SetUp();
    page =
        mmap(nullptr, kPageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    faults_seen = 0;
    struct sigaction host {};
    host.sa_sigaction = on_fault;
    host.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&host.sa_mask);
    sigaddset(&host.sa_mask, SIGUSR1);
    ASSERT_EQ(sigaction(SIGSEGV, &host, &before_), 0);
  }

  void TearDown() override {
    sigaction(SIGSEGV, &before_, nullptr);
    munmap(page, kPageSize);
    PluginFolderTest::TearDown();
  }

  static constexpr std::size_t kPageSize = 4096;
  static inline void *page;
  static inline std::atomic<int> faults_seen;
  struct sigaction before_ {};
};

// Each fault signal's disposition, and the thread's alternate stack, as a
// text that differs when any part of them does. The C library adds its own
// signal-return trampoline (SA_RESTORER) to every disposition it sets, the
// default included, so that flag says nothing about the handler.
std::string dispositions() {
  constexpr int kRestorer = 0x04000000;
  std::string text;
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    text += std::to_string(signal) + ":" +
            pointer_text(reinterpret_cast<void *>(action.sa_sigaction)) + "/" +
            std::to_string(action.sa_flags & ~kRestorer) + "/" +
            std::to_string(sigismember(&action.sa_mask, SIGUSR1)) + " ";
  }
  stack_t stack{};
  sigaltstack(nullptr, &stack);
  return text + "stack:" + pointer_text(stack.ss_sp) + "/" +
         std::to_string(stack.ss_size) + "/" + std::to_string(stack.ss_flags);
}

TEST_F(HostHandlerTest, StaysInPlaceAndGetsItsOwnFaultsAfterAScan) {
  install("alpha", "1_alpha");
  install("faulter", "2_faulter");
  const std::string before = dispositions();
  EXPECT_EQ(InitializeTavrel(), E_FAIL);
  EXPECT_EQ(dispositions(), before);
  EXPECT_EQ(faults_seen, 0) << "the plug-in's fault was the guard's";
  fault_on_the_guarded_page();
  EXPECT_EQ(faults_seen, 1);
}

// While one thread scans (inside a plug-in's GetPluginInfo), another thread
// faults: its fault is the host's.
TEST_F(HostHandlerTest, AnotherThreadsFaultDuringAScanReachesTheHost) {
  install("hooked", "1_hooked");
  fixture_set_hook([] { std::thread(fault_on_the_guarded_page).join(); });
  EXPECT_EQ(InitializeTavrel(), S_OK);
  fixture_set_hook(nullptr);
  EXPECT_EQ(faults_seen, 1);
  EXPECT_EQ(ReFresh("hooked"), 0);
}

// Each of the following hosts runs in a child process: what the kernel does
// with a fault may end it.
using ::testing::ExitedWithCode;
using ::testing::KilledBySignal;

// A host handler that reports a fault once (SA_RESETHAND) and lets the fault,
// happening again, end the host with its default action: as without a
// scan, also for a fault in a plug-in's constructor, which the guard passes
// on from inside the loader.
TEST_F(ScanTest, AOneShotHandlerReportsAFaultInsideTheLoaderOnce) {
  install("crasher", "1_crasher");
  EXPECT_EXIT(
      {
        struct sigaction once {};
        once.sa_handler = [](int) {
          static int calls;
          const char text[] = "reported\n";
          if (write(2, text, sizeof text - 1) < 0 || ++calls > 1)
            _exit(3);
        };
        once.sa_flags = SA_RESETHAND;
        sigemptyset(&once.sa_mask);
        sigaction(SIGSEGV, &once, nullptr);
        InitializeTavrel();
        std::_Exit(42);
      },
      // qemu's user-mode emulator says so when a signal ends its program.
      KilledBySignal(SIGSEGV),
      "^reported\n(qemu: uncaught target signal 11 [^\n]*\n)?$");
}

// A host that recovers from its own faults with a handler that jumps back
// (SA_NODEFER), as language run-times do: a thread of its faults three times
// while a plug-in's GetPluginInfo waits for it, and recovers each time.
namespace recovering {
thread_local std::jmp_buf *recovery;
std::atomic<int> recovered;
void *page;
// No local changes between the setjmp and the jump: its value would be
// indeterminate after it.
void fault_three_times() {
  while (recovered < 3) {
    std::jmp_buf here;
    recovery = &here;
    if (setjmp(here) == 0)
      static_cast<volatile char *>(page)[0];
    else
      ++recovered;
  }
}
} // namespace recovering

TEST_F(ScanTest, AHostThatJumpsBackFromItsFaultsRecoversDuringAScan) {
  install("hooked", "1_hooked");
  EXPECT_EXIT(
      {
        recovering::page =
            mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        struct sigaction host {};
        host.sa_sigaction = [](int, siginfo_t *, void *) {
          std::longjmp(*recovering::recovery, 1);
        };
        host.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&host.sa_mask);
        sigaction(SIGSEGV, &host, nullptr);
        fixture_set_hook(
            [] { std::thread(recovering::fault_three_times).join(); });
        const TavrelResult result = InitializeTavrel();
        std::_Exit(result == S_OK && recovering::recovered == 3 ? 0 : 1);
      },
      ExitedWithCode(0), "");
}

// A fault signal that another process sends is no plug-in's crash: it goes to
// the host's disposition, ignored or handled, and the scan goes on.
namespace sent {
std::atomic<int> handled;
std::atomic<int> code;
void from_another_process() {
  const pid_t target = getpid();
  const pid_t thread = static_cast<pid_t>(syscall(SYS_gettid));
  const pid_t child = fork();
  if (child == 0) {
    syscall(SYS_tgkill, target, thread, SIGSEGV);
    _exit(0);
  }
  // The signal arrives, at the latest, as the wait returns.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}
} // namespace sent

TEST_F(ScanTest, ASignalAProcessSendsGoesToTheHostAndTheScanGoesOn) {
  install("hooked", "1_hooked");
  install("alpha", "2_alpha");
  struct sigaction before {};
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  struct sigaction handler {};
  handler.sa_sigaction = [](int, siginfo_t *info, void *) {
    ++sent::handled;
    sent::code = info->si_code;
  };
  handler.sa_flags = SA_SIGINFO;
  for (const struct sigaction *host : {&ignored, &handler}) {
    SCOPED_TRACE(host == &ignored ? "ignored" : "handled");
    sent::handled = 0;
    ASSERT_EQ(sigaction(SIGSEGV, host, &before), 0);
    fixture_set_hook(sent::from_another_process);
    EXPECT_EQ(InitializeTavrel(), S_OK);
    fixture_set_hook(nullptr);
    sigaction(SIGSEGV, &before, nullptr);
    EXPECT_EQ(ReFresh("blog"), 0x10A) << "the plug-ins after it loaded";
    if (host == &handler) {
      EXPECT_EQ(sent::handled, 1);
      EXPECT_EQ(sent::code, SI_TKILL);
    }
    EXPECT_EQ(UninitializeTavrel(), S_OK);
  }
}

// A host thread that blocks the fault signals still has a plug-in's fault
// end the scan with E_FAIL, and keeps its mask.
TEST_F(ScanTest, AFaultSignalTheThreadBlocksStillEndsTheScan) {
  install("faulter", "1_faulter");
  EXPECT_EXIT(
      {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGSEGV);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        const TavrelResult result = InitializeTavrel();
        sigset_t after;
        pthread_sigmask(SIG_BLOCK, nullptr, &after);
        std::_Exit(result != E_FAIL ? 1 : sigismember(&after, SIGSEGV) ? 0 : 2);
      },
      ExitedWithCode(0), "");
}
#endif

// A host with longjmp error handling (as C libraries have, Lua's and
// libpng's) leaves a plug-in call by jumping back over it, out of a routed
// call or out of StopPlugin: the thread is the host's again, and may tear
// down and scan as after any call.
namespace jumping {
std::jmp_buf host_state;
void jump_back() { std::longjmp(host_state, 1); }
// Whether call() ended with the plug-in's hook jumping back here.
bool jumped_out_of(void (*call)()) {
  if (setjmp(host_state))
    return true;
  call();
  return false;
}
} // namespace jumping

class JumpingHostTest : public PluginFolderTest {};

TEST_F(JumpingHostTest, MayTearDownAndScanAfterJumpingOutOfAPluginCall) {
  install("jumper", "1_jumper");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  fixture_set_hook(jumping::jump_back);
  EXPECT_TRUE(jumping::jumped_out_of([] { ReFresh("jumper"); }));
  fixture_set_hook(nullptr);
  EXPECT_EQ(UninitializeTavrel(), S_OK);
  ASSERT_EQ(InitializeTavrel(), S_OK);
  fixture_set_hook(jumping::jump_back);
  EXPECT_TRUE(jumping::jumped_out_of([] { UninitializeTavrel(); }));
  fixture_set_hook(nullptr);
  EXPECT_EQ(InitializeTavrel(), S_OK)
      << "a scan after a jump out of StopPlugin";
  EXPECT_EQ(ReFresh("jumper"), 0);
  EXPECT_EQ(UninitializeTavrel(), S_OK);
}

// A fault in a plug-in's constructors happens inside the system's loader,
// which holds its lock there, so the guard leaves it alone. On Windows the
// loader takes it itself and fails that load, and the scan goes on; on Linux
// it takes the host's course, here the default action, which ends the
// process.
#if defined(_WIN32)
TEST_F(ScanTest, AFaultInAConstructorFailsThatLoadAlone) {
  install("alpha", "1_alpha");
  install("crasher", "2_crasher");
  install("beta", "3_beta");
  EXPECT_EQ(InitializeTavrel(), S_OK);
  EXPECT_EQ(ReFresh("blog"), 0x10A);
  EXPECT_EQ(ReFresh("crasher"), E_PLUGIN_NOTFOUND);
  EXPECT_EQ(ReFresh("news"), 0x10B);
}
#else
TEST_F(ScanTest, AFaultInAConstructorTakesTheHostsCourse) {
  install("alpha", "1_alpha");
  install("crasher", "2_crasher");
  // Returning from the scan would mean the guard had jumped out of the
  // loader. (Under AddressSanitizer the host's course is its report and exit
  // status 1, which counts as ending too.)
  constexpr int kScanReturned = 42;
  EXPECT_EXIT(
      {
        InitializeTavrel();
        std::_Exit(kScanReturned);
      },
      [](int status) {
        return !WIFEXITED(status) || WEXITSTATUS(status) != kScanReturned;
      },
      "");
}
#endif

// What a plug-in handles itself is none of the guard's business.
TEST_F(ScanTest, APluginThatHandlesItsOwnExceptionOrFaultIsAccepted) {
  install("catcher", "1_catcher");
#if defined(_WIN32)
  install("recoverer", "2_recoverer");
#endif
  install("alpha", "3_alpha");
  EXPECT_EQ(InitializeTavrel(), S_OK);
  Strings expected = {"catcher loaded", "catcher.GetPluginInfo(268,zeroed)",
                      "catcher caught caught at home"};
#if defined(_WIN32)
  expected.insert(expected.end(),
                  {"recoverer loaded", "recoverer.GetPluginInfo(268,zeroed)",
                   "recoverer handled 1 fault"});
#endif
  expected.insert(expected.end(),
                  {"alpha loaded", "alpha.GetPluginInfo(268,zeroed)"});
  EXPECT_EQ(take_log(), expected);
  EXPECT_EQ(ReFresh("catcher"), 0);
#if defined(_WIN32)
  EXPECT_EQ(ReFresh("recoverer"), 0);
#endif
  EXPECT_EQ(ReFresh("blog"), 0x10A);
}

class RoutingTest : public PluginFolderTest {};

TEST_F(RoutingTest, TheKeyThatSortsFirstClaimsTheAddress) {
  install("beta", "1_beta");
  install("alpha", "2_alpha");
  install("delta", "3_delta");
  install("gamma", "4_gamma");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  take_log();
  EXPECT_EQ(GetRSSContent("blognews"), 0x10A);
  EXPECT_EQ(GetRSSContent("http://abcd.example/"), 0);
  EXPECT_EQ(GetRSSContent("http://Blog.example/"), E_PLUGIN_NOTFOUND);
  EXPECT_EQ(take_log(), (Strings{"alpha.GetRSSContent(blognews)",
                                 "gamma.GetRSSContent(http://abcd.example/)"}));
}

TEST_F(RoutingTest, EachExportForwardsExactlyItsArguments) {
  install("alpha", "1_alpha");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  take_log();
  long login_storage = 0, feed_storage = 0;
  auto *login = reinterpret_cast<LoginInfo *>(&login_storage);
  auto *feed = reinterpret_cast<RSSFeedInfo *>(&feed_storage);
  char buffer[16] = {};
  const char *url = "http://blog.example/";

  EXPECT_EQ(GetLoginInfo(url, login), 0x10A);
  EXPECT_EQ(SetLoginInfo(url, login), 0x10A);
  EXPECT_EQ(SetRSSFeedInfo(url, feed), 0x10A);
  EXPECT_EQ(GetRSSFeedInfo(url, feed), 0x10A);
  EXPECT_EQ(ReFresh(url), 0x10A);
  EXPECT_EQ(GetRSSContent(url), 0x10A);
  EXPECT_EQ(ParseFinalURL(url, buffer, sizeof buffer), 0x10A);
  EXPECT_EQ(DeleteRSSFeed(url, "second", "third"), 0x10A);

  const std::string u = url;
  EXPECT_EQ(
      take_log(),
      (Strings{"alpha.GetLoginInfo(" + pointer_text(login) + ")",
               "alpha.SetLoginInfo(" + pointer_text(login) + ")",
               "alpha.SetRSSFeedInfo(" + u + "," + pointer_text(feed) + ")",
               "alpha.GetRSSFeedInfo(" + u + "," + pointer_text(feed) + ")",
               "alpha.ReFresh(" + u + ")", "alpha.GetRSSContent(" + u + ")",
               "alpha.ParseFinalURL(" + u + "," + pointer_text(buffer) + ",16)",
               "alpha.DeleteRSSFeed(" + u + ",second,third)"}));
  EXPECT_STREQ(buffer, "alpha");
}

class LifecycleTest : public PluginFolderTest {};

TEST_F(LifecycleTest, TeardownStopsAndUnloadsOnePluginAfterTheOther) {
  install("alpha", "1_alpha");
  install("bare", "2_bare");
  install("beta", "3_beta");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  take_log();
  EXPECT_EQ(UninitializeTavrel(), S_OK);
  EXPECT_EQ(take_log(),
            (Strings{"alpha.StopPlugin()", "alpha unloaded", "bare unloaded",
                     "beta.StopPlugin()", "beta unloaded"}));
  EXPECT_EQ(ReFresh("blog"), E_PLUGIN_NOTFOUND);
  EXPECT_EQ(StartTavrel(), S_PLUGIN_NONE);
  EXPECT_EQ(UninitializeTavrel(), S_OK);
}

// What a host sees of a teardown that a StopPlugin ends with an exception:
// true when the exception reached it.
bool teardown_ends_in_exception() {
#if defined(_WIN32)
  return host_handlers::catching([] { UninitializeTavrel(); }) ==
         windows_faults::kStopFailure;
#else
  try {
    UninitializeTavrel();
  } catch (const std::runtime_error &) {
    return true;
  }
  return false;
#endif
}

// The StopPlugin in the middle fails every time: each plug-in is stopped at
// most once, and the teardowns that follow get past the failing one.
TEST_F(LifecycleTest, ATeardownEndedByAStopPluginGoesOnAtTheNextCall) {
  install("alpha", "1_alpha");
  install("stop_failer", "2_stop_failer");
  install("beta", "3_beta");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  take_log();
  EXPECT_TRUE(teardown_ends_in_exception());
  EXPECT_EQ(take_log(), (Strings{"alpha.StopPlugin()", "alpha unloaded",
                                 "stop_failer.StopPlugin()"}));
  EXPECT_EQ(ReFresh("stop_failer"), E_PLUGIN_NOTFOUND)
      << "nothing reaches the plug-in that failed to stop";
  EXPECT_EQ(ReFresh("news"), 0x10B);
  take_log();
  for (int retry = 0; retry < 3; ++retry) {
    EXPECT_EQ(UninitializeTavrel(), S_OK);
    EXPECT_EQ(take_log(), retry == 0
                              ? (Strings{"beta.StopPlugin()", "beta unloaded"})
                              : Strings{});
  }
  EXPECT_EQ(StartTavrel(), S_PLUGIN_NONE);
}

#if !defined(_WIN32)
// On Linux a plug-in's C++ exception reaches the host as itself, out of a
// routed call and out of a broadcast, its frames cleaned up once.
TEST_F(LifecycleTest, APluginsCxxExceptionReachesTheHostAsItself) {
  install("call_thrower", "1_call_thrower");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  take_log();
  EXPECT_THROW(ReFresh("call_thrower"), std::runtime_error);
  EXPECT_THROW(StartTavrel(), std::runtime_error);
  EXPECT_EQ(
      take_log(),
      (Strings{"call_thrower.ReFresh(call_thrower)", "call_thrower cleaned up",
               "call_thrower.LoadConfigInfo()", "call_thrower cleaned up"}));
  EXPECT_EQ(UninitializeTavrel(), S_OK) << "no call is still marked";
}
#endif

#if defined(_WIN32)
// What a host sees of a C++ exception out of a plug-in's routed call and out
// of a broadcast: the structured exception TAVREL_CXX_EXCEPTION with the
// what() text, whether the host's handler takes that code only or every
// code; afterwards every call works. On 64-bit Windows the library makes it
// of any MinGW plug-in's exception once the plug-in's frames have unwound,
// running their clean-ups once; on 32-bit Windows a kit plug-in's terminate
// handler raises it, and no clean-up runs. The catching runs on a thread of
// its own, outside the test framework's catch blocks.
class CxxExceptionTest : public PluginFolderTest,
                         public ::testing::WithParamInterface<const char *> {
protected:
  static inline const char *address;

  struct Caught {
    DWORD code;
    std::string what;
  };

  static Caught catching(void (*call)(), DWORD only) {
    Caught caught{};
    std::thread([&] {
      caught.code = host_handlers::catching(call, only);
      caught.what = host_handlers::what();
    }).join();
    return caught;
  }
};

TEST_P(CxxExceptionTest, ReachesEveryHostAsTavrelsStructuredException) {
  const std::string thrower = GetParam();
  address = GetParam();
  install(thrower, "1_" + thrower);
  install("alpha", "2_alpha");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  take_log();
#if defined(__i386__)
  const Strings cleanup;
#else
  const Strings cleanup = {thrower + " cleaned up"};
#endif
  for (DWORD only : {DWORD{TAVREL_CXX_EXCEPTION}, DWORD{0}}) {
    SCOPED_TRACE(only ? "a filter for TAVREL_CXX_EXCEPTION" : "any code");
    const Caught routed = catching([] { ReFresh(address); }, only);
    EXPECT_EQ(routed.code, TAVREL_CXX_EXCEPTION);
    EXPECT_EQ(routed.what, "ReFresh failed");
    Strings expected = {thrower + ".ReFresh(" + thrower + ")"};
    expected.insert(expected.end(), cleanup.begin(), cleanup.end());
    EXPECT_EQ(take_log(), expected);

    const Caught broadcast = catching([] { StartTavrel(); }, only);
    EXPECT_EQ(broadcast.code, TAVREL_CXX_EXCEPTION);
    EXPECT_EQ(broadcast.what, "LoadConfigInfo failed");
    expected = {thrower + ".LoadConfigInfo()"};
    expected.insert(expected.end(), cleanup.begin(), cleanup.end());
    EXPECT_EQ(take_log(), expected);
  }
  EXPECT_EQ(ReFresh("blog"), 0x10A) << "the host and the library live on";
  EXPECT_EQ(UninitializeTavrel(), S_OK) << "no call is still marked";
  EXPECT_EQ(InitializeTavrel(), S_OK) << "a new scan works";
  EXPECT_EQ(ReFresh("blog"), 0x10A);
}

#if defined(__i386__)
// Without the kit, a 32-bit plug-in's C++ exception ends the host through
// std::terminate: no test process survives it.
INSTANTIATE_TEST_SUITE_P(Windows, CxxExceptionTest,
                         ::testing::Values("kit_call_thrower"));
#else
INSTANTIATE_TEST_SUITE_P(Windows64, CxxExceptionTest,
                         ::testing::Values("kit_call_thrower", "call_thrower"));
#endif

// A host whose vectored handler resumes the exception: StopPlugin returns,
// and the teardown ends as usual, with the thread marked as before.
TEST_F(LifecycleTest, AStopPluginFailureAHostResumesEndsNothing) {
  install("stop_failer", "1_stop_failer");
  install("beta", "2_beta");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  take_log();
#if defined(__i386__)
  const void *handlers = exception_chain();
#endif
  {
    host_handlers::Resuming host(windows_faults::kStopFailure);
    EXPECT_EQ(UninitializeTavrel(), S_OK);
    EXPECT_EQ(host.seen(), 1);
  }
#if defined(__i386__)
  EXPECT_EQ(exception_chain(), handlers);
#endif
  EXPECT_EQ(take_log(),
            (Strings{"stop_failer.StopPlugin()", "stop_failer unloaded",
                     "beta.StopPlugin()", "beta unloaded"}));
  EXPECT_EQ(UninitializeTavrel(), S_OK) << "no teardown is still marked";
}
#endif

class BroadcastTest : public PluginFolderTest {};

TEST_F(BroadcastTest, PropertyPagesAreCountedAndCollectedInLoadOrder) {
  install("alpha", "1_alpha"); // page 0xA1
  install("beta", "2_beta");   // no page
  install("gamma", "3_gamma"); // page 0xC1
  ASSERT_EQ(InitializeTavrel(), S_OK);
  take_log();

  int32_t count = -7;
  EXPECT_EQ(FillSheetPage(nullptr, &count, 3), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(take_log().empty());

  HPROPSHEETPAGE pages[3] = {};
  count = 3;
  EXPECT_EQ(FillSheetPage(pages, &count, 3), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(pages[0], reinterpret_cast<HPROPSHEETPAGE>(0xA1));
  EXPECT_EQ(pages[1], reinterpret_cast<HPROPSHEETPAGE>(0xC1));
  EXPECT_EQ(pages[2], nullptr);
  EXPECT_EQ(take_log(), (Strings{"alpha.CallPropertyPage(3)",
                                 "gamma.CallPropertyPage(3)"}));

  count = 1;
  EXPECT_EQ(FillSheetPage(pages, &count, 4), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(take_log(), Strings{"alpha.CallPropertyPage(4)"});
}

TEST_F(BroadcastTest, TheCallbackReachesEveryPluginThatTakesIt) {
  install("alpha", "1_alpha");
  install("bare", "2_bare");
  install("beta", "3_beta");
  ASSERT_EQ(InitializeTavrel(), S_OK);
  take_log();
  long storage = 0;
  auto *callback = reinterpret_cast<IRSSFeedCallback *>(&storage);
  EXPECT_EQ(SetCallbackInterface(callback), S_OK);
  const std::string text = pointer_text(callback);
  EXPECT_EQ(take_log(), (Strings{"alpha.SetCallbackInterface(" + text + ")",
                                 "beta.SetCallbackInterface(" + text + ")"}));
}

#if !defined(_WIN32)
// Entries named like plug-ins that are no regular files: a load could wait
// on a FIFO forever. The scan passes over them and goes on.
TEST_F(ScanTest, PassesOverFifosSocketsDevicesAndLinksToFolders) {
  install("alpha", "9_alpha");
  const std::string fifo = entry_path("1_fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", entry_path("2_device"));
  std::filesystem::create_directory_symlink(folder().parent_path(),
                                            entry_path("3_folder"));
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = entry_path("4_socket").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address),
            0);
  EXPECT_EQ(InitializeTavrel(), S_OK);
  close(sock);
  EXPECT_EQ(take_log(),
            (Strings{"alpha loaded", "alpha.GetPluginInfo(268,zeroed)"}));
  EXPECT_EQ(ReFresh("blog"), 0x10A);
}

// A plug-in that ends its thread inside GetPluginInfo: the cancellation
// unwinds through the scan, which closes its listing on the way (the
// sanitizer suite's leak check and the valgrind run see to that).
TEST_F(ScanTest, AThreadEndedInsideTheScanLeavesItsListingClosed) {
  install("alpha", "1_alpha");
  install("exiter", "2_exiter");
  install("beta", "3_beta");
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, nullptr,
                [](void *) -> void * {
                  InitializeTavrel();
                  return reinterpret_cast<void *>(1);
                },
                nullptr),
            0);
  void *returned = nullptr;
  ASSERT_EQ(pthread_join(thread, &returned), 0);
  EXPECT_EQ(returned, nullptr) << "the thread ended inside the scan";
  EXPECT_EQ(take_log(),
            (Strings{"alpha loaded", "alpha.GetPluginInfo(268,zeroed)",
                     "exiter loaded", "exiter.GetPluginInfo(268,zeroed)"}));
  EXPECT_EQ(ReFresh("blog"), 0x10A) << "what was loaded before works";
  EXPECT_EQ(StartTavrel(), 0) << "nothing on the thread was left marked";
  EXPECT_EQ(UninitializeTavrel(), S_OK);
}
#endif

} // namespace
