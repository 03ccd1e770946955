// The thread mark on 64-bit Windows (see mark_slot.h). Unwinding is
// table-driven there, and a structured exception that a handler further out
// takes unwinds past the marked call without running C++ destructors; so the
// call runs in a frame of its own (mark_call_x64.S) whose unwind handler puts
// the old value back.
#include <windows.h>

#include <cstdint>

#include "platform.h"
#include "win/mark_slot.h"
#include "win/structured_exceptions.h"

namespace tavrel::platform {

unsigned thread_mark() { return mark_slot::load(); }

// The C run-time's longjmp unwinds the frames it skips, and theirs put the
// mark back.
void forget_marks_below(const void *) {}

} // namespace tavrel::platform

extern "C" {
// Calls body(context); previous lies in the frame, where the unwind handler
// finds it, just below the saved frame pointer.
void tavrel_marked_call(void (*body)(void *), void *context,
                        std::uintptr_t previous);

EXCEPTION_DISPOSITION tavrel_mark_unwind_handler(EXCEPTION_RECORD *exception,
                                                 void *establisher, CONTEXT *,
                                                 DISPATCHER_CONTEXT *) {
  if (tavrel::platform::unwinding(exception))
    tavrel::platform::mark_slot::store(
        static_cast<unsigned>(static_cast<std::uintptr_t *>(establisher)[-1]));
  return ExceptionContinueSearch;
}
}

namespace tavrel::platform {

void run_marked(unsigned value, void (*body)(void *), void *context) {
  // A C++ exception from body unwinds through this frame too: its
  // destructor puts the value back then, and on a normal return.
  struct Restorer {
    unsigned previous;
    ~Restorer() { mark_slot::store(previous); }
  } restorer{thread_mark()};
  mark_slot::store(value);
  tavrel_marked_call(body, context, restorer.previous);
}

} // namespace tavrel::platform
