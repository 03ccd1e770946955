#include "run_catching.h"

#include <cxxabi.h>

namespace tavrel::platform {

// A cancelled thread's unwinding is a foreign exception with no object, which
// the catch below binds by reference to rethrow it; UBSan would report that
// binding as a null reference.
__attribute__((no_sanitize("null"))) bool run_catching(void (*body)(void *),
                                                       void *context) {
  try {
    body(context);
    return true;
  } catch (abi::__forced_unwind &) {
    throw; // thread cancellation must go on unwinding
  } catch (...) {
    return false;
  }
}

} // namespace tavrel::platform
