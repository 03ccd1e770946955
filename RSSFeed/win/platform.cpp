// Win32 platform layer: the executable's path, the directory search and the
// loader, all through the wide-character calls (see wide_text.h), at any
// path length the system allows.
#include <windows.h>

#include <memory>

#include "platform.h"
#include "system_path.h"
#include "wide_text.h"

namespace tavrel::platform {

const char kPathSeparator = '\\';
const char kLibrarySuffix[] = ".dll";
// The system's longest path is 32,767 UTF-16 units, each of which takes at
// most three bytes of UTF-8.
const std::size_t kPathCapacity = 3 * 32767 + 1;

bool executable_path(std::string &path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(),
                                      static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return false;
    // A result that fills the buffer may have been cut short.
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    if (buffer.size() > kLongestPath)
      return false;
    buffer.resize(2 * buffer.size());
  }
  path = narrow(buffer);
  return path.size() < kPathCapacity;
}

struct Search {
  HANDLE handle;
  WIN32_FIND_DATAW data;
  bool data_pending;
  std::string name;
};

namespace {

bool is_folder(const char *path) {
  std::wstring wide;
  if (to_system_path(path, wide) != 0)
    return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

SearchStart open_search(const char *folder, Search *&found) {
  std::wstring pattern;
  if (to_system_path(std::string(folder) + '*' + kLibrarySuffix, pattern) != 0)
    return SearchStart::failed;
  auto search = std::make_unique<Search>();
  search->handle = FindFirstFileW(pattern.c_str(), &search->data);
  if (search->handle == INVALID_HANDLE_VALUE) {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_DIRECTORY:
      return SearchStart::nothing;
    default:
      // Systems differ in what they answer for a folder that is a file
      // (Wine: ERROR_INVALID_NAME): whatever it was, only a search of a
      // folder that is there has failed.
      return is_folder(folder) ? SearchStart::failed : SearchStart::nothing;
    }
  }
  search->data_pending = true;
  found = search.release();
  return SearchStart::opened;
}

bool next_entry(Search *search, DirectoryEntry &entry) {
  if (!search->data_pending && !FindNextFileW(search->handle, &search->data))
    return false;
  search->data_pending = false;
  search->name = narrow(search->data.cFileName);
  entry.name = search->name.c_str();
  const DWORD attributes = search->data.dwFileAttributes;
  entry.kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? EntryKind::directory
               : attributes & FILE_ATTRIBUTE_DEVICE  ? EntryKind::other
                                                     : EntryKind::file;
  return true;
}

void close_search(Search *search) {
  FindClose(search->handle);
  delete search;
}

LibraryHandle load_library(const char *path, LoadError &error) {
  std::wstring wide;
  if (DWORD code = to_system_path(path, wide)) {
    error.code = code;
    return nullptr;
  }
  // A plug-in's own DLLs are looked for beside it first, then beside the
  // executable and in the system folders; never in the current folder or
  // along PATH, where anyone could plant a DLL of that name.
  HMODULE library = LoadLibraryExW(wide.c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR |
                                       LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  // Windows before 8 without update KB2533623 knows neither flag; the older
  // form also looks beside the plug-in first.
  if (!library && GetLastError() == ERROR_INVALID_PARAMETER)
    library =
        LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library)
    error.code = GetLastError();
  return library;
}

Proc find_symbol(LibraryHandle library, const char *name) {
  return reinterpret_cast<Proc>(
      GetProcAddress(static_cast<HMODULE>(library), name));
}

void unload_library(LibraryHandle library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace tavrel::platform
