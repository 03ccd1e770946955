#include "scan.h"

#include <cstring>
#include <string>
#include <string_view>

#include "key_list.h"
#include "plugin_call.h"

namespace tavrel {
namespace {

// Everything the scan needs outside the guarded frames, so that nothing is
// lost when an exception ends the scan early: the search is closed and the
// paths are released after the guard returns.
struct ScanState {
  Registry *registry;
  ScanObserver *observer;
  const char *folder_given;
  std::string folder;
  std::string path;
  platform::Search *search;
  TavrelResult result;
};

// Closes the search on every way out of the scan, a cancelled thread's
// unwinding included.
struct SearchCloser {
  ScanState &state;
  ~SearchCloser() {
    if (state.search)
      platform::close_search(state.search);
  }
};

// Sets path to folder followed by name. Returns false when the result would
// be longer than the platform takes.
bool join(std::string &path, std::string_view folder, const char *name) {
  std::size_t length = folder.size() + std::strlen(name);
  if (length >= platform::kPathCapacity)
    return false;
  path.assign(folder).append(name);
  return true;
}

// No platform lists "." or ".." today (neither matches the library suffix),
// but a search may yield them, and loading one would load a folder.
bool is_dot_entry(const char *name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

void scan(void *context) {
  ScanState &state = *static_cast<ScanState *>(context);
  if (!join(state.folder, state.folder_given, "")) {
    state.result = E_FAIL;
    return;
  }
  state.observer->searching(state.folder.c_str());
  switch (platform::open_search(state.folder.c_str(), state.search)) {
  case platform::SearchStart::opened:
    break;
  case platform::SearchStart::nothing:
    state.result = S_PLUGIN_NONE;
    return;
  case platform::SearchStart::failed:
    state.result = E_FAIL;
    return;
  }
  platform::DirectoryEntry entry;
  while (platform::next_entry(state.search, entry)) {
    if (is_dot_entry(entry.name))
      continue;
    if (entry.kind != platform::EntryKind::file) {
      state.observer->skipped(entry.name,
                              entry.kind == platform::EntryKind::directory
                                  ? SkipReason::directory
                                  : SkipReason::not_a_file);
      continue;
    }
    if (!join(state.path, state.folder, entry.name)) {
      state.observer->skipped(entry.name, SkipReason::path_too_long);
      continue;
    }
    state.observer->loading(entry.name);
    LoadResult result = load_plugin_library(*state.registry, state.path.c_str(),
                                            *state.observer);
    state.observer->loaded(entry.name, result);
  }
  state.result = S_OK;
}

LoadResult unload_rejected(Registry &registry, PluginRecord &record,
                           LoadResult result, LoadOutcome outcome) {
  call_plugin(kReshaping, [&] { platform::unload_library(record.module); });
  registry.discard_load();
  result.outcome = outcome;
  return result;
}

} // namespace

bool compose_plugin_folder(std::string &folder) {
  try {
    std::string executable;
    if (!platform::executable_path(executable))
      return false;
    // On Windows the path is UTF-8, in which no byte of a multi-byte
    // character can be taken for the separator.
    std::size_t last_separator = executable.rfind(platform::kPathSeparator);
    if (last_separator == std::string::npos)
      return false;
    executable.resize(last_separator + 1);
    const char name[] = {platform::kPathSeparator, '\0'};
    return join(folder, executable + kPluginFolderName, name);
  } catch (const std::bad_alloc &) {
    return false;
  }
}

LoadResult load_plugin_library(Registry &registry, const char *path,
                               ScanObserver &observer) {
  LoadResult result;
  PluginRecord &record = registry.begin_load();
  record.module = call_plugin(
      kReshaping, [&] { return platform::load_library(path, result.error); });
  if (!record.module) {
    registry.discard_load();
    return result;
  }
  bind_entry_points(record);
  observer.bound(record);
  if (!record.GetPluginInfo)
    return unload_rejected(registry, record, result,
                           LoadOutcome::no_get_plugin_info);

  result.info.cbSize = sizeof result.info;
  result.verdict = call_plugin(
      kReshaping, [&] { return record.GetPluginInfo(&result.info); });
  if (result.verdict != 0)
    return unload_rejected(registry, record, result, LoadOutcome::rejected);

  registry.merge_identifier(result.info.dwIdentifier);
  registry.register_key_list(key_list_of(result.info), &record);
  registry.accept_load();
  result.outcome = LoadOutcome::accepted;
  result.record = &record;
  return result;
}

TavrelResult scan_folder(Registry &registry, const char *folder,
                         ScanObserver &observer) {
  // A scan from inside another scan's or a teardown's plug-in call would
  // load that very plug-in again, or change the list under the teardown.
  if (current_activity() == kReshaping)
    return E_ILLEGAL_METHOD_CALL;
  ScanState state{};
  state.registry = &registry;
  state.observer = &observer;
  state.folder_given = folder;
  bool completed;
  platform::Interruption interruption;
  {
    SearchCloser closer{state};
    completed = platform::run_guarded(scan, &state, interruption);
  }
  if (!completed)
    observer.interrupted(interruption);
  // Whatever the scan returned, the keys registered so far route.
  registry.settle();
  return completed ? state.result : E_FAIL;
}

} // namespace tavrel
