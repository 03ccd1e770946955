#include "file_tree.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace file_tree {

fs::path path_of(const std::string &text) { return fs::u8path(text); }

#if defined(_WIN32)
namespace {

std::wstring long_form(const fs::path &path) {
  // The prefix lifts Windows' path length limit and turns off its path parsing, so the path must
  // be absolute and use backslashes, which make_preferred supplies.
  return L"\\\\?\\" + fs::absolute(path).make_preferred().wstring();
}

} // namespace

fs::path own_folder() {
  // 32768 wide characters is Windows' longest path. The call returns the count it copied, so
  // resize trims the string to it.
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(),
                                 static_cast<DWORD>(path.size())));
  return fs::path(path).parent_path();
}

bool make_folders(const fs::path &path) {
  fs::path partial;
  for (const auto &part : fs::absolute(path)) {
    partial /= part;
    if (partial.has_relative_path())
      CreateDirectoryW(long_form(partial).c_str(), nullptr);
  }
  DWORD attributes = GetFileAttributesW(long_form(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool copy_whole(const fs::path &from, const fs::path &to) {
  return CopyFileW(long_form(from).c_str(), long_form(to).c_str(), FALSE);
}

void remove_tree(const fs::path &path) {
  const std::wstring folder = long_form(path);
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..")
        continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        remove_tree(path / name);
      else
        DeleteFileW((folder + L"\\" + name).c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  // When path is a file, the search above fails and RemoveDirectoryW fails, so the file is deleted
  // here.
  if (!RemoveDirectoryW(folder.c_str()))
    DeleteFileW(folder.c_str());
}
#else
fs::path own_folder() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

bool make_folders(const fs::path &path) {
  std::error_code error;
  // Failure lands in error; is_directory alone decides the answer.
  fs::create_directories(path, error);
  return fs::is_directory(path, error);
}

bool copy_whole(const fs::path &from, const fs::path &to) {
  std::error_code error;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
}

void remove_tree(const fs::path &path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}
#endif

} // namespace file_tree
