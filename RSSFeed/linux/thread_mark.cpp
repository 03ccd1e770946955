// The thread mark on Linux, in thread-local words. Initial-exec TLS lives in
// the thread's static block, so reading and writing it never allocates, even
// in a thread that starts after the library was loaded, and a signal handler
// may read it.
//
// A host may leave a plug-in call with longjmp (C libraries' error handling
// does), which skips the marked call's frame without running its restoring
// destructor. So a mark is tied to its frame: each mark value keeps where in
// the stack the outermost call that set it has a token, and the token's
// value. Each export, as it begins, forgets the marks whose token lies below
// its own frame, or no longer holds its value: a call that the host makes
// from inside a plug-in call lies below the plug-in call's frame, while one
// it makes after jumping out of it, from the frame the jump landed in or any
// frame above, lies above the frame it skipped. (From deeper frames, the
// token's place may lie in a live frame again; unless that frame wrote over
// it, the mark would still count, and the library would refuse what it
// refuses inside plug-in calls.)
#include <cstdint>

#include "platform.h"

namespace tavrel::platform {
namespace {

// Marks take the values 1 and 2 (plugin_call.h); index 0 is unused.
constexpr unsigned kValues = 3;

struct Mark {
  const volatile std::uintptr_t *token_at;
  std::uintptr_t token;
};

__attribute__((tls_model("initial-exec"))) thread_local Mark marks[kValues];
__attribute__((
    tls_model("initial-exec"))) thread_local std::uintptr_t last_token;

} // namespace

unsigned thread_mark() {
  unsigned value = 0;
  for (unsigned v = 1; v < kValues; ++v)
    if (marks[v].token_at)
      value = v;
  return value;
}

// The token's place lies in the thread's own stack, which stays mapped: it
// is read even where a later frame's locals now cover it, which the
// sanitizer would take for an overflow.
__attribute__((no_sanitize("address"))) void
forget_marks_below(const void *position) {
  for (unsigned v = 1; v < kValues; ++v) {
    const Mark &mark = marks[v];
    if (mark.token_at && (reinterpret_cast<std::uintptr_t>(mark.token_at) <
                              reinterpret_cast<std::uintptr_t>(position) ||
                          *mark.token_at != mark.token))
      marks[v] = Mark{};
  }
}

void run_marked(unsigned value, void (*body)(void *), void *context) {
  volatile std::uintptr_t token = ++last_token;
  // Only the outermost call of a value records it: inner ones lie below and
  // end first.
  const bool outermost = value > thread_mark() && value < kValues;
  if (outermost)
    marks[value] = Mark{&token, token};
  // A C++ exception from body unwinds through this frame: the destructor
  // drops the mark then, and on a normal return.
  struct Unmark {
    bool outermost;
    unsigned value;
    ~Unmark() {
      if (outermost)
        marks[value] = Mark{};
    }
  } unmark{outermost, value};
  body(context);
}

} // namespace tavrel::platform
