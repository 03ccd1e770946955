// The thread mark on 32-bit Windows: a TLS slot, allocated once, which never
// allocates on use. A structured exception that a handler further out takes
// unwinds past the marked call without running C++ destructors, so the call
// also registers an exception frame whose handler puts the old value back
// during that unwinding.
#include <cstdint>

#include "platform.h"
#include "seh.h"

namespace tavrel::platform {
namespace {

// Without a slot (TlsAlloc failed) every mark reads 0: calls back into the
// library are then taken as the host's.
DWORD slot() {
  static const DWORD index = TlsAlloc();
  return index;
}

void store(unsigned value) {
  TlsSetValue(slot(),
              reinterpret_cast<void *>(static_cast<std::uintptr_t>(value)));
}

// The registration record comes first, so that the handler finds the value
// to put back from the establisher frame it is given. The destructor covers
// a normal return and a C++ exception, whose unwinding leaves the handler
// chain alone.
struct MarkedFrame {
  EXCEPTION_REGISTRATION_RECORD registration;
  unsigned previous;
  ~MarkedFrame() {
    store(previous);
    seh::pop(registration);
  }
};

EXCEPTION_DISPOSITION NTAPI restore_on_unwind(EXCEPTION_RECORD *exception,
                                              void *establisher, CONTEXT *,
                                              void *) {
  if (seh::unwinding(exception))
    store(static_cast<MarkedFrame *>(establisher)->previous);
  return ExceptionContinueSearch;
}

} // namespace

unsigned thread_mark() {
  return static_cast<unsigned>(
      reinterpret_cast<std::uintptr_t>(TlsGetValue(slot())));
}

void run_marked(unsigned value, void (*body)(void *), void *context) {
  MarkedFrame frame;
  frame.previous = thread_mark();
  seh::push(frame.registration, restore_on_unwind);
  store(value);
  body(context);
}

} // namespace tavrel::platform
