/*
 * Words for an interruption: a fault goes to the platform's describe_fault, and an exception adds
 * its what() text when it has one.
 */
#include "platform_words.h"

namespace probe {

std::string describe(const tavrel::platform::Interruption &interruption) {
  if (interruption.kind == tavrel::platform::Interruption::fault)
    return describe_fault(interruption.code);
  if (interruption.what.empty())
    return "a C++ exception";
  return "a C++ exception (" + interruption.what + ")";
}

} // namespace probe
