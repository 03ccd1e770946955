// The platform's reasons, as the probe puts them into words: the library
// only keeps them (platform.h).
#ifndef TAVREL_PROBE_PLATFORM_WORDS_H
#define TAVREL_PROBE_PLATFORM_WORDS_H

#include <string>

#include "platform.h"

namespace probe {

// dlerror()'s text, or the system's message for the error code.
std::string describe(const tavrel::platform::LoadError &error);

// "a C++ exception (its what() text)", "signal 11 (SIGSEGV: Segmentation
// fault)", "exception 0xc0000005", ...
std::string describe(const tavrel::platform::Interruption &interruption);

// A fault's signal number or exception code in words (one file a platform).
std::string describe_fault(unsigned long code);

} // namespace probe

#endif
