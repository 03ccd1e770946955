// The guard around the scan on 64-bit Windows. The scan runs inside
// tavrel_guarded_call (guard_call_x64.S), whose unwind data names the
// handler below. Being table-based, the handler is asked only after every
// handler of the plug-in's own frames has declined (its C++ catch blocks,
// __except blocks) and after the vectored handlers; a C++ exception that
// nothing in the plug-in catches comes as the C++ run-time's own exception
// code (0x20474343), or, from a plug-in built with Tavrel's kit, as
// TAVREL_CXX_EXCEPTION from its terminate handler.
//
// The handler unwinds the frames inside the guarded call and resumes in it.
// Whether the C++ destructors of those frames run then is the C++ run-time's
// affair and is not relied on: the scan keeps its state outside the guarded
// call (see scan.cpp), and the frames of marked calls put the thread mark
// back through unwind handlers of their own (see thread_mark_x64.cpp).
//
// A fault in plug-in code without unwind data ends the process: the system
// cannot unwind through such a frame.
#include <windows.h>

#include "platform.h"
#include "structured_exceptions.h"

namespace {

// The codes of the C++ run-time's own exceptions (GCC, "CCG" and 0x20/0x21).
constexpr DWORD kCxxThrow = 0x20474343;
constexpr DWORD kCxxUnwind = 0x21474343;
// The code the unwinding is done under instead (STATUS_UNWIND).
constexpr DWORD kPlainUnwind = 0xC0000027;

} // namespace

extern "C" {
// Calls body(context) and returns 1; returns 0 when the handler below took
// an exception, whose code it stored in *code first. code lies in the frame,
// where the handler finds it, just below the saved frame pointer.
int tavrel_guarded_call(void (*body)(void *), void *context,
                        unsigned long *code);
void tavrel_guard_resume();

EXCEPTION_DISPOSITION tavrel_guard_handler(EXCEPTION_RECORD *exception,
                                           void *establisher, CONTEXT *context,
                                           DISPATCHER_CONTEXT *dispatch) {
  if (tavrel::platform::unwinding(exception))
    return ExceptionContinueSearch;
  *static_cast<unsigned long **>(establisher)[-1] = exception->ExceptionCode;
  // A C++ run-time that sees its own exception code while unwinding runs its
  // frames' clean-ups and then resumes towards the target its own search
  // would have chosen, which for this exception it never chose. Unwinding
  // under another code keeps it from trying; the thrown object is left
  // behind.
  EXCEPTION_RECORD unwinding = *exception;
  if (unwinding.ExceptionCode == kCxxThrow ||
      unwinding.ExceptionCode == kCxxUnwind)
    unwinding.ExceptionCode = kPlainUnwind;
  RtlUnwindEx(establisher, reinterpret_cast<void *>(tavrel_guard_resume),
              &unwinding, nullptr, context, dispatch->HistoryTable);
  return ExceptionContinueSearch; // not reached: the unwind resumes the guard
}
}

namespace tavrel::platform {

bool run_guarded(void (*body)(void *), void *context,
                 Interruption &interruption) {
  if (tavrel_guarded_call(body, context, &interruption.code))
    return true;
  // The C++ run-time's exceptions come as structured ones here.
  interruption.kind = interruption.code == kCxxThrow
                          ? Interruption::cxx_exception
                          : Interruption::fault;
  recover_from(interruption.code);
  return false;
}

} // namespace tavrel::platform
