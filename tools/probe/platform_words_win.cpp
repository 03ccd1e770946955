/*
 * Puts Windows load errors and fault codes into words. A load error's code goes through
 * FormatMessageW, which allocates the text that LocalFree releases, and a fault code prints as
 * eight hex digits.
 */
#include <windows.h>

#include <cstdio>

#include "platform_words.h"
#include "win/wide_text.h"

namespace probe {

std::string describe(const tavrel::platform::LoadError &error) {
  DWORD code = static_cast<DWORD>(error.code);
  wchar_t *text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
  // A zero length means the system has no message, so the bare code is shown.
  std::string message =
      length ? tavrel::platform::narrow(std::wstring_view(text, length))
             : "error " + std::to_string(code);
  LocalFree(text);
  // Trailing CR and LF are stripped, so the message ends where its text does.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
    message.pop_back();
  return message;
}

std::string describe_fault(unsigned long code) {
  char text[32];
  std::snprintf(text, sizeof text, "exception 0x%08lx", code);
  return text;
}

} // namespace probe
