// A path as the system takes it at any length.
#ifndef TAVREL_WIN_SYSTEM_PATH_H
#define TAVREL_WIN_SYSTEM_PATH_H

#include <windows.h>

#include <string>

namespace tavrel::platform {

// The longest path the system takes, in UTF-16 units.
constexpr std::size_t kLongestPath = 32767;

// Converts a path (UTF-8, see wide_text.h) to the UTF-16 the wide calls take.
// A path that does not fit MAX_PATH with its terminating NUL, 260 units and
// longer, gets the \\?\ prefix (\\?\UNC\ for network paths), which lifts the
// limit but also turns off the system's tidying of the path, so it is made
// full first. Returns a system error code, 0 on success.
DWORD to_system_path(const std::string &path, std::wstring &wide);

} // namespace tavrel::platform

#endif
