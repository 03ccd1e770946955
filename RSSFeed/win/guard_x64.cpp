// The guard around the scan on 64-bit Windows. The scan runs inside
// tavrel_guarded_call (guard_call_x64.S), whose unwind data names the
// handler below. Being table-based, the handler is asked only after every
// handler of the plug-in's own frames has declined (its C++ catch blocks,
// __except blocks) and after the vectored handlers. A C++ exception that
// nothing in the plug-in catches comes as TAVREL_CXX_EXCEPTION, which
// run_plugin_code (below) made of it; one of the library's own (a failed
// allocation) as the C++ run-time's own code.
//
// The handler unwinds the frames inside the guarded call and resumes in it.
// Whether the C++ destructors of those frames run then is the C++ run-time's
// affair and is not relied on: the scan keeps its state outside the guarded
// call (see scan.cpp), and the frames of marked calls put the thread mark
// back through unwind handlers of their own (see thread_mark_x64.cpp).
//
// A fault in plug-in code without unwind data ends the process: the system
// cannot unwind through such a frame.
//
// Every call into plug-in code, guarded or not, runs in run_plugin_code
// below. A C++ exception that leaves a plug-in is first raised as the GCC
// run-time's own structured exception (0x20474343), which only a GCC-built
// C++ frame can take: a handler of another kind (an MSVC host's __except)
// that took it would unwind the plug-in's frames under that code, and the
// run-time, finding no target of its own, would run their clean-ups and then
// lose its way. So run_plugin_code catches it, as C++: the run-time's own
// search finds that catch, its own unwinding runs the plug-in's clean-ups
// once, and the exception goes on as TAVREL_CXX_EXCEPTION, which any host,
// and the handler below, can take.
#include <windows.h>

#include <cstring>
#include <exception>

#include "platform.h"
#include "structured_exceptions.h"

using tavrel::platform::ExceptionReport;

namespace {

// The GCC run-time's code for the unwinding of a C++ exception (0x21), and
// the code the unwinding is done under instead (STATUS_UNWIND).
constexpr DWORD kCxxUnwind = 0x21474343;
constexpr DWORD kPlainUnwind = 0xC0000027;

} // namespace

extern "C" {
// Calls body(context) and returns 1; returns 0 when the handler below took
// an exception, which it described in *report first. report lies in the
// frame, where the handler finds it, just below the saved frame pointer.
int tavrel_guarded_call(void (*body)(void *), void *context,
                        ExceptionReport *report);
void tavrel_guard_resume();

EXCEPTION_DISPOSITION tavrel_guard_handler(EXCEPTION_RECORD *exception,
                                           void *establisher, CONTEXT *context,
                                           DISPATCHER_CONTEXT *dispatch) {
  if (tavrel::platform::unwinding(exception))
    return ExceptionContinueSearch;
  static_cast<ExceptionReport **>(establisher)[-1]->take(exception);
  // A C++ run-time that sees its own exception code while unwinding runs its
  // frames' clean-ups and then resumes towards the target its own search
  // would have chosen, which for this exception it never chose. Unwinding
  // under another code keeps it from trying; the thrown object is left
  // behind.
  EXCEPTION_RECORD unwinding = *exception;
  if (unwinding.ExceptionCode == tavrel::platform::kCxxThrow ||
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
  ExceptionReport report;
  if (tavrel_guarded_call(body, context, &report))
    return true;
  report.tell(interruption);
  return false;
}

void run_plugin_code(void (*body)(void *), void *context) {
  char what[kWhatCapacity];
  try {
    body(context);
    return;
  } catch (const std::exception &exception) {
    std::strncpy(what, exception.what(), kWhatCapacity - 1);
    what[kWhatCapacity - 1] = '\0';
  } catch (...) {
    what[0] = '\0';
  }
  // Raised here, once the catch is over: the exception object is gone, and
  // the text lives in this frame, which the handlers' filters read before
  // anything unwinds it.
  const ULONG_PTR arguments[] = {reinterpret_cast<ULONG_PTR>(what)};
  RaiseException(TAVREL_CXX_EXCEPTION, EXCEPTION_NONCONTINUABLE, 1, arguments);
}

} // namespace tavrel::platform
