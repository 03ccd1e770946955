// The thread mark on 32-bit Windows (see mark_slot.h). A structured exception
// that a handler further out takes unwinds past the marked call without running
// C++ destructors, so the call also registers an exception frame whose handler
// puts the old value back during that unwinding.
#include "platform.h"
#include "seh.h"
#include "structured_exceptions.h"
#include "win/mark_slot.h"

namespace tavrel::platform {
namespace {

// The registration record comes first, so that the handler finds the value
// to put back from the establisher frame it is given. The destructor covers
// a normal return and a C++ exception, whose unwinding leaves the handler
// chain alone.
struct MarkedFrame {
  EXCEPTION_REGISTRATION_RECORD registration;
  unsigned previous;
  ~MarkedFrame() {
    mark_slot::store(previous);
    seh::pop(registration);
  }
};

EXCEPTION_DISPOSITION NTAPI restore_on_unwind(EXCEPTION_RECORD *exception,
                                              void *establisher, CONTEXT *,
                                              void *) {
  if (unwinding(exception))
    mark_slot::store(static_cast<MarkedFrame *>(establisher)->previous);
  return ExceptionContinueSearch;
}

} // namespace

unsigned thread_mark() { return mark_slot::load(); }

// The C run-time's longjmp unwinds the frames it skips, and theirs put the
// mark back.
void forget_marks_below(const void *) {}

void run_marked(unsigned value, void (*body)(void *), void *context) {
  MarkedFrame frame;
  frame.previous = thread_mark();
  seh::push(frame.registration, restore_on_unwind);
  mark_slot::store(value);
  body(context);
}

} // namespace tavrel::platform
