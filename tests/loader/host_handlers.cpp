/*
 * Lets a test host catch or resume structured exceptions raised through plug-in calls. On 32-bit
 * Windows, catching registers a handler record on its own stack and sets a jump buffer; the
 * handler unwinds to that frame and jumps back. On 64-bit Windows the call runs through
 * host_catching_call, whose handler unwinds to host_catch_resume and passes the exception code on
 * as the return value. Both handlers record the exception in taken, which what() reads. Resuming
 * keys a vectored handler on file-wide globals, so a second instance overwrites the first's code
 * and count.
 */
#include "host_handlers.h"

#include "win/structured_exceptions.h"

namespace {
// What the last exception taken said.
tavrel::platform::ExceptionReport taken;
} // namespace

const char *host_handlers::what() { return taken.what; }

#if defined(__i386__)
#include "win/seh.h"

namespace seh = tavrel::platform::seh;

namespace {

struct CatchFrame {
  EXCEPTION_REGISTRATION_RECORD registration; // the establisher frame
  void *resume[5];                            // __builtin_setjmp buffer
  DWORD code;
  // 0 takes any code; otherwise only this code is taken.
  DWORD only;
};

EXCEPTION_DISPOSITION NTAPI take(EXCEPTION_RECORD *exception, void *establisher,
                                 CONTEXT *, void *) {
  auto *frame = static_cast<CatchFrame *>(establisher);
  // The handler is called again during unwinding and must pass then.
  if (tavrel::platform::unwinding(exception) ||
      (frame->only && exception->ExceptionCode != frame->only))
    return ExceptionContinueSearch;
  frame->code = exception->ExceptionCode;
  // The text is copied before RtlUnwind discards the frames that hold it.
  taken.take(exception);
  RtlUnwind(establisher, nullptr, exception, nullptr);
  __builtin_longjmp(frame->resume, 1);
}

} // namespace

DWORD host_handlers::catching(void (*call)(), DWORD only) {
  CatchFrame frame{};
  frame.only = only;
  if (__builtin_setjmp(frame.resume)) {
    // RtlUnwind stops at this frame and leaves its record registered, so it is popped here as
    // well.
    seh::pop(frame.registration);
    return frame.code;
  }
  seh::push(frame.registration, take);
  call();
  seh::pop(frame.registration);
  return 0;
}
#else
namespace {
DWORD only_code;
} // namespace

extern "C" {
unsigned long host_catching_call(void (*call)());
void host_catch_resume();

EXCEPTION_DISPOSITION host_catch_handler(EXCEPTION_RECORD *exception,
                                         void *establisher, CONTEXT *context,
                                         DISPATCHER_CONTEXT *dispatch) {
  if (tavrel::platform::unwinding(exception) ||
      (only_code && exception->ExceptionCode != only_code))
    return ExceptionContinueSearch;
  taken.take(exception);
  RtlUnwindEx(establisher, reinterpret_cast<void *>(host_catch_resume),
              exception,
              reinterpret_cast<void *>(
                  static_cast<ULONG_PTR>(exception->ExceptionCode)),
              context, dispatch->HistoryTable);
  return ExceptionContinueSearch;
}
}

DWORD host_handlers::catching(void (*call)(), DWORD only) {
  only_code = only;
  return static_cast<DWORD>(host_catching_call(call));
}
#endif

namespace host_handlers {
namespace {

DWORD resumed_code;
int resumed_count;

LONG NTAPI resume(EXCEPTION_POINTERS *pointers) {
  const EXCEPTION_RECORD &exception = *pointers->ExceptionRecord;
  // Resuming a noncontinuable exception would only raise another one.
  if (exception.ExceptionCode != resumed_code ||
      exception.ExceptionFlags & EXCEPTION_NONCONTINUABLE)
    return EXCEPTION_CONTINUE_SEARCH;
  ++resumed_count;
  return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

Resuming::Resuming(DWORD code) {
  resumed_code = code;
  resumed_count = 0;
  // The 1 puts this handler ahead of earlier vectored handlers.
  handle_ = AddVectoredExceptionHandler(1, resume);
}

Resuming::~Resuming() { RemoveVectoredExceptionHandler(handle_); }

int Resuming::seen() const { return resumed_count; }

} // namespace host_handlers
