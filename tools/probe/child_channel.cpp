// The channel between the probe and its child, the same on every platform
// once the platform file has opened it.
#include <cstdio>

#include "child_process.h"

namespace probe {

std::FILE *child_channel = nullptr;

void tell_parent(const char *name, const std::string &value) {
  if (!child_channel)
    return;
  // The value, which comes from C strings, never holds the NUL that ends it.
  const std::string fact = std::string(name) + '\t' + value + '\0';
  std::fwrite(fact.data(), 1, fact.size(), child_channel);
  std::fflush(child_channel);
}

std::map<std::string, std::string> read_facts(const std::string &channel) {
  std::map<std::string, std::string> facts;
  for (std::size_t at = 0, end;
       (end = channel.find('\0', at)) != std::string::npos; at = end + 1) {
    const std::size_t tab = channel.find('\t', at);
    if (tab < end)
      facts[channel.substr(at, tab - at)] =
          channel.substr(tab + 1, end - tab - 1);
  }
  return facts;
}

void send_document(const std::string &document, int exit_status) {
  tell_parent("document", document);
  tell_parent("exit", std::to_string(exit_status));
}

} // namespace probe
