#include "run_catching.h"

#include <cxxabi.h>

#include <exception>

namespace tavrel::platform {

// A cancelled thread's unwinding is a foreign exception with no object, which
// the catch below binds by reference to rethrow it; UBSan would report that
// binding as a null reference.
__attribute__((no_sanitize("null"))) bool
run_catching(void (*body)(void *), void *context, Interruption &interruption) {
  try {
    body(context);
    return true;
  } catch (abi::__forced_unwind &) {
    throw; // thread cancellation must go on unwinding
  } catch (const std::exception &exception) {
    interruption.what = exception.what();
  } catch (...) {
  }
  interruption.kind = Interruption::cxx_exception;
  return false;
}

} // namespace tavrel::platform
