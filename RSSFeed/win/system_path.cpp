/*
 * Turns a UTF-8 path into the UTF-16 form the wide calls take; a path of MAX_PATH units or more is
 * first made full, then gets the long-path prefix.
 */
#include "system_path.h"

#include "wide_text.h"

namespace tavrel::platform {
namespace {

bool starts_with(const std::wstring &text, const wchar_t *prefix) {
  return text.rfind(prefix, 0) == 0;
}

} // namespace

DWORD to_system_path(const std::string &path, std::wstring &wide) {
  if (!widen(path, wide))
    return ERROR_NO_UNICODE_TRANSLATION;
  if (wide.size() < MAX_PATH || starts_with(wide, L"\\\\?\\"))
    return wide.size() <= kLongestPath ? 0 : ERROR_FILENAME_EXCED_RANGE;
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(length, L'\0');
  // The sizing call counts the terminating NUL and this one does not, so a length as large as the
  // buffer is refused.
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size())
    return ERROR_INVALID_NAME;
  full.resize(length);
  if (starts_with(full, L"\\\\?\\") || starts_with(full, L"\\\\.\\"))
    wide = full;
  else if (starts_with(full, L"\\\\"))
    wide = L"\\\\?\\UNC\\" + full.substr(2);
  else
    wide = L"\\\\?\\" + full;
  return wide.size() <= kLongestPath ? 0 : ERROR_FILENAME_EXCED_RANGE;
}

} // namespace tavrel::platform
