// Linked by tavrel_add_plugin() into every MinGW plug-in with C++ sources.
//
// Each MinGW module carries its own C++ run-time, whose unwinder cannot walk
// into another module's frames: a C++ exception that leaves the plug-in finds
// no handler and ends the whole host through std::terminate. This terminate
// handler raises a structured exception instead, TAVREL_CXX_EXCEPTION, whose
// one argument is the exception's what() text (or ""). Tavrel's scan guard
// takes it like any other structured exception, and a host can handle it
// around a routed call or a broadcast.
#include <windows.h>

#include <cstdlib>
#include <exception>

#include "TavrelPlugin.h"

namespace {

[[noreturn]] void raise_structured_exception() {
  const char *what = "";
  try {
    if (std::exception_ptr current = std::current_exception())
      std::rethrow_exception(current);
  } catch (const std::exception &exception) {
    what = exception.what(); // lives on: the exception is never caught
  } catch (...) {
  }
  const ULONG_PTR arguments[] = {reinterpret_cast<ULONG_PTR>(what)};
  RaiseException(TAVREL_CXX_EXCEPTION, EXCEPTION_NONCONTINUABLE, 1, arguments);
  std::abort(); // a handler asked to continue the noncontinuable
}

const std::terminate_handler previous =
    std::set_terminate(raise_structured_exception);

} // namespace
