#include "host_handlers.h"

#include "win/seh.h"

namespace seh = tavrel::platform::seh;

namespace host_handlers {
namespace {

struct CatchFrame {
  EXCEPTION_REGISTRATION_RECORD registration; // the establisher frame
  void *resume[5];                            // __builtin_setjmp buffer
  DWORD code;
};

EXCEPTION_DISPOSITION NTAPI take(EXCEPTION_RECORD *exception, void *establisher,
                                 CONTEXT *, void *) {
  if (seh::unwinding(exception))
    return ExceptionContinueSearch;
  auto *frame = static_cast<CatchFrame *>(establisher);
  frame->code = exception->ExceptionCode;
  RtlUnwind(establisher, nullptr, exception, nullptr);
  __builtin_longjmp(frame->resume, 1);
}

DWORD resumed_code;
int resumed_count;

LONG NTAPI resume(EXCEPTION_POINTERS *pointers) {
  const EXCEPTION_RECORD &exception = *pointers->ExceptionRecord;
  if (exception.ExceptionCode != resumed_code ||
      exception.ExceptionFlags & EXCEPTION_NONCONTINUABLE)
    return EXCEPTION_CONTINUE_SEARCH;
  ++resumed_count;
  return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

DWORD catching(void (*call)()) {
  CatchFrame frame{};
  if (__builtin_setjmp(frame.resume)) {
    seh::pop(frame.registration);
    return frame.code;
  }
  seh::push(frame.registration, take);
  call();
  seh::pop(frame.registration);
  return 0;
}

Resuming::Resuming(DWORD code) {
  resumed_code = code;
  resumed_count = 0;
  handle_ = AddVectoredExceptionHandler(1, resume);
}

Resuming::~Resuming() { RemoveVectoredExceptionHandler(handle_); }

int Resuming::seen() const { return resumed_count; }

} // namespace host_handlers
