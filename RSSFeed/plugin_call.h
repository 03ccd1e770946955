// Calls into plug-in code. Each marks the thread with what the library is
// doing there, so that the library can tell a call that a plug-in makes back
// into it from the host's own, and refuse the ones it cannot carry out.
#ifndef TAVREL_PLUGIN_CALL_H
#define TAVREL_PLUGIN_CALL_H

#include <algorithm>
#include <type_traits>

#include "platform.h"

namespace tavrel {

enum Activity : unsigned {
  kInHost = 0,    // no plug-in code runs on this thread below us
  kServing = 1,   // a routed call or a broadcast
  kReshaping = 2, // a scan or a teardown: the registry is changing
};

// What this thread is inside of: the deepest activity of any plug-in call in
// progress on it.
inline Activity current_activity() {
  return static_cast<Activity>(platform::thread_mark());
}

// Calls the callable that erased points to.
template <typename Callable> void call_erased(void *erased) {
  (*static_cast<Callable *>(erased))();
}

// Runs call() (which enters plug-in code) with the thread marked, as the
// platform makes calls into plug-in code, and returns what it returns.
template <typename Call> auto call_plugin(Activity activity, Call &&call) {
  const unsigned mark = std::max<unsigned>(activity, current_activity());
  auto marked = [mark](auto &run) {
    using Run = std::remove_reference_t<decltype(run)>;
    auto enter = [&run] { platform::run_plugin_code(call_erased<Run>, &run); };
    platform::run_marked(mark, call_erased<decltype(enter)>, &enter);
  };
  using Result = decltype(call());
  if constexpr (std::is_void_v<Result>) {
    marked(call);
  } else {
    Result result{};
    auto keep_result = [&] { result = call(); };
    marked(keep_result);
    return result;
  }
}

} // namespace tavrel

#endif
