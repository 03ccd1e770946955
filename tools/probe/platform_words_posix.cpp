/*
 * Puts load errors and fault signals into words on POSIX systems. The signal's name and
 * description come from sigabbrev_np and sigdescr_np, with "?" and "unknown" when either returns
 * null.
 */
#include <cstring>

#include "platform_words.h"

namespace probe {

std::string describe(const tavrel::platform::LoadError &error) {
  return error.text ? error.text : "unknown dlopen failure";
}

std::string describe_fault(unsigned long code) {
  const int signal = static_cast<int>(code);
  const char *abbreviation = sigabbrev_np(signal);
  const char *description = sigdescr_np(signal);
  return "signal " + std::to_string(signal) + " (SIG" +
         (abbreviation ? abbreviation : "?") + ": " +
         (description ? description : "unknown") + ")";
}

} // namespace probe
