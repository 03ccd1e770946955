// Linux platform layer: /proc/self/exe, a sorted directory listing and
// dlopen. The guard around the scan is in guard.cpp.
#include "platform.h"
#include "linux/guard.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace tavrel::platform {

const char kPathSeparator = '/';
const char kLibrarySuffix[] = ".so";
const std::size_t kPathCapacity = PATH_MAX;

namespace {

bool has_library_suffix(const char *name) {
  std::size_t length = std::strlen(name);
  std::size_t suffix = std::strlen(kLibrarySuffix);
  return length >= suffix &&
         std::memcmp(name + length - suffix, kLibrarySuffix, suffix) == 0;
}

EntryKind kind_of(mode_t mode) {
  if (S_ISREG(mode))
    return EntryKind::file;
  return S_ISDIR(mode) ? EntryKind::directory : EntryKind::other;
}

// Links are followed: a link to a directory is a directory. An entry that
// cannot be examined (a dangling link) is left to the load to report.
EntryKind kind_of(int folder, const dirent &entry) {
  switch (entry.d_type) {
  case DT_REG:
    return EntryKind::file;
  case DT_DIR:
    return EntryKind::directory;
  case DT_LNK:
  case DT_UNKNOWN:
    break;
  default:
    return EntryKind::other;
  }
  struct stat status;
  if (fstatat(folder, entry.d_name, &status, 0) != 0)
    return EntryKind::file;
  return kind_of(status.st_mode);
}

} // namespace

bool executable_path(std::string &path) {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // A result that fills the buffer may have been cut short.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
    return false;
  path.assign(buffer, static_cast<std::size_t>(length));
  return true;
}

// The directory order of Linux file systems is arbitrary; the listing is taken
// whole and sorted by name, so that which plug-in keeps a shared key is the
// same on every machine.
struct Search {
  struct Entry {
    std::string name;
    EntryKind kind;
  };
  std::vector<Entry> entries;
  std::size_t next = 0;
};

SearchStart open_search(const char *folder, Search *&found) {
  std::unique_ptr<DIR, int (*)(DIR *)> directory(opendir(folder), closedir);
  if (!directory)
    return errno == ENOENT || errno == ENOTDIR ? SearchStart::nothing
                                               : SearchStart::failed;
  auto search = std::make_unique<Search>();
  while (const dirent *entry = readdir(directory.get())) {
    if (!has_library_suffix(entry->d_name))
      continue;
    search->entries.push_back(
        {entry->d_name, kind_of(dirfd(directory.get()), *entry)});
  }
  if (search->entries.empty())
    return SearchStart::nothing;
  std::sort(search->entries.begin(), search->entries.end(),
            [](const auto &a, const auto &b) { return a.name < b.name; });
  found = search.release();
  return SearchStart::opened;
}

bool next_entry(Search *search, DirectoryEntry &entry) {
  if (search->next == search->entries.size())
    return false;
  const Search::Entry &next = search->entries[search->next++];
  entry.name = next.name.c_str();
  entry.kind = next.kind;
  return true;
}

void close_search(Search *search) { delete search; }

LibraryHandle load_library(const char *path, LoadError &error) {
  InsideLoader loader;
  void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library)
    error.text = dlerror();
  return library;
}

Proc find_symbol(LibraryHandle library, const char *name) {
  return reinterpret_cast<Proc>(dlsym(library, name));
}

void unload_library(LibraryHandle library) {
  InsideLoader loader;
  dlclose(library);
}

} // namespace tavrel::platform
