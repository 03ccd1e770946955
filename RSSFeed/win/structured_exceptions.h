// What the Windows guards and thread marks share about structured exceptions,
// on both word sizes.
#ifndef TAVREL_WIN_STRUCTURED_EXCEPTIONS_H
#define TAVREL_WIN_STRUCTURED_EXCEPTIONS_H

#include <windows.h>

#include <malloc.h>

namespace tavrel::platform {

// Whether a handler is called for the unwinding that follows a search, not
// for the search itself.
inline bool unwinding(const EXCEPTION_RECORD *exception) {
  return exception->ExceptionFlags &
         (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND);
}

// After a guard took the exception code: an overflow used up the thread's
// stack guard page, and without a new one the next overflow on this thread
// would end the process.
inline void recover_from(DWORD code) {
  if (code == EXCEPTION_STACK_OVERFLOW)
    _resetstkoflw();
}

} // namespace tavrel::platform

#endif
