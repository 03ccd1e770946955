// The C++ half of the scan guards on Linux and 32-bit Windows, whose
// processor-fault half jumps past it.
#ifndef TAVREL_RUN_CATCHING_H
#define TAVREL_RUN_CATCHING_H

#include "platform.h"

namespace tavrel::platform {

// Runs body(context); false when a C++ exception ended it, with its what()
// text in interruption. A thread's cancellation, which glibc unwinds as an
// exception, is let through.
bool run_catching(void (*body)(void *), void *context,
                  Interruption &interruption);

} // namespace tavrel::platform

#endif
