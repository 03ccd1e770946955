// The child's end of the channel, the same on every platform once the
// platform file has opened it.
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

void send_document(const std::string &document, int exit_status) {
  tell_parent("document", document);
  tell_parent("exit", std::to_string(exit_status));
}

} // namespace probe
