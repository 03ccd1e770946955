// The channel between the probe and its child, the same on every platform
// once the platform file has opened it.
#include <cstdio>

#include "child_process.h"

namespace probe {

std::FILE *child_channel = nullptr;

void tell_parent(const char *name, const std::string &value) {
  if (!child_channel)
    return;
  std::string line = std::string(name) + '\t';
  for (char c : value) {
    if (c == '\\' || c == '\n' || c == '\r')
      line += '\\';
    line += c == '\n' ? 'n' : c == '\r' ? 'r' : c;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), child_channel);
  std::fflush(child_channel);
}

std::map<std::string, std::string> read_facts(const std::string &channel) {
  std::map<std::string, std::string> facts;
  std::size_t at = 0;
  for (std::size_t end; (end = channel.find('\n', at)) != std::string::npos;
       at = end + 1) {
    const std::size_t tab = channel.find('\t', at);
    if (tab >= end)
      continue;
    std::string &value = facts[channel.substr(at, tab - at)];
    value.clear();
    for (std::size_t i = tab + 1; i < end; ++i) {
      char c = channel[i];
      if (c == '\\' && i + 1 < end) {
        c = channel[++i];
        c = c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      }
      value += c;
    }
  }
  return facts;
}

void send_document(const std::string &document, int exit_status) {
  tell_parent("document", document);
  tell_parent("exit", std::to_string(exit_status));
}

} // namespace probe
