// What the Windows guards and thread marks share about structured exceptions,
// on both word sizes.
#ifndef TAVREL_WIN_STRUCTURED_EXCEPTIONS_H
#define TAVREL_WIN_STRUCTURED_EXCEPTIONS_H

#include <windows.h>

#include <malloc.h>

#include <cstring>

#include "Tavrel.h"
#include "platform.h"

namespace tavrel::platform {

// The GCC run-time's own structured exception for a C++ throw ("CCG").
constexpr DWORD kCxxThrow = 0x20474343;

// Whether a handler is called for the unwinding that follows a search, not
// for the search itself.
inline bool unwinding(const EXCEPTION_RECORD *exception) {
  return exception->ExceptionFlags &
         (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND);
}

// What a guard's handler learns of the exception that ends the guarded run,
// kept in a frame of the guard's until the run is over: a
// TAVREL_CXX_EXCEPTION's text lives only as long as the frames it unwinds.
struct ExceptionReport {
  DWORD code;
  char what[kWhatCapacity];

  void take(const EXCEPTION_RECORD *exception) {
    code = exception->ExceptionCode;
    what[0] = '\0';
    if (code == TAVREL_CXX_EXCEPTION && exception->NumberParameters >= 1 &&
        exception->ExceptionInformation[0]) {
      std::strncpy(
          what,
          reinterpret_cast<const char *>(exception->ExceptionInformation[0]),
          kWhatCapacity - 1);
      what[kWhatCapacity - 1] = '\0';
    }
  }

  // Says what ended the run in interruption, and recovers from it: an
  // overflow used up the thread's stack guard page, and without a new one
  // the next overflow on this thread would end the process.
  void tell(Interruption &interruption) const {
    const bool cxx = code == TAVREL_CXX_EXCEPTION || code == kCxxThrow;
    interruption.kind = cxx ? Interruption::cxx_exception : Interruption::fault;
    interruption.code = code;
    interruption.what = what;
    if (code == EXCEPTION_STACK_OVERFLOW)
      _resetstkoflw();
  }
};

} // namespace tavrel::platform

#endif
