// The thread mark on Linux: a thread-local word. Initial-exec TLS lives in
// the thread's static block, so reading and writing it never allocates, even
// in a thread that starts after the library was loaded, and a signal handler
// may read it. C++ unwinding runs the restoring destructor, so no further
// registration is needed.
#include "platform.h"

namespace tavrel::platform {
namespace {

__attribute__((tls_model("initial-exec"))) thread_local unsigned mark = 0;

struct Restorer {
  unsigned previous;
  ~Restorer() { mark = previous; }
};

} // namespace

unsigned thread_mark() { return mark; }

void run_marked(unsigned value, void (*body)(void *), void *context) {
  Restorer restorer{mark};
  mark = value;
  body(context);
}

} // namespace tavrel::platform
