// What a scan does with each entry of the plug-in folder, as the probe
// records it through the library's scan observer.
#include <exception>

#include "child_process.h"
#include "key_list.h"
#include "platform_words.h"
#include "probe.h"
#include "registry.h"
#include "scan.h"

namespace probe {

// Indexed by the enum's value, so the names must stay in the order Fate declares its members. A
// fate added there needs its name added here, in the same place.
const char *fate_name(Fate fate) {
  static const char *const names[] = {
      "accepted",      "directory",      "not_a_file",
      "path_too_long", "not_loaded",     "no_get_plugin_info",
      "rejected",      "load_cut_short", "dependency"};
  return names[static_cast<int>(fate)];
}

const char kUnterminatedKeyList[] =
    "the key list fills all 260 bytes of szKeyList without a terminating NUL";

namespace {

// Turns the library's scan callbacks into FileReports and keeps the parent told what is loading.
// loading adds a report, and bound and loaded fill in the last one, so one file's callbacks must
// finish before the next file's begin. A file that never reaches loaded keeps the default
// load_cut_short fate.
class ReportingObserver final : public tavrel::ScanObserver {
public:
  explicit ReportingObserver(Inventory &inventory) : inventory_(inventory) {}

  void searching(const char *folder) override { inventory_.folder = folder; }

  // Skipped entries get a finished report at once, and the parent is told nothing about them.
  void skipped(const char *name, tavrel::SkipReason reason) override {
    FileReport &file = inventory_.files.emplace_back();
    file.name = name;
    switch (reason) {
    case tavrel::SkipReason::directory:
      return file.set_fate(Fate::directory, "a directory");
    case tavrel::SkipReason::not_a_file:
      return file.set_fate(Fate::not_a_file,
                           "not a regular file (a FIFO, socket or "
                           "device), which a load could wait on "
                           "forever");
    case tavrel::SkipReason::path_too_long:
      return file.set_fate(Fate::path_too_long,
                           "its full path is longer than the system takes");
    }
  }

  void loading(const char *name) override {
    inventory_.files.emplace_back().name = name;
    // The file and an empty entry-point list are reported before any of the plug-in's code runs. A
    // crash during this load then names this file, not the previous file's entry points.
    tell_parent("file", name);
    tell_parent("entry_points", "");
    tell_parent("stage", std::string("loading ") + name);
  }

  void bound(const tavrel::PluginRecord &record) override {
    FileReport &file = inventory_.files.back();
    file.bound = true;
    std::string names;
    // Only the entry points the file exports are kept. They go to the parent as one
    // space-separated string, which the parent splits again.
    tavrel::for_each_entry_point(record, [&](const char *name, bool exported) {
      if (exported) {
        file.entry_points.push_back(name);
        names += (names.empty() ? "" : " ") + file.entry_points.back();
      }
    });
    tell_parent("entry_points", names);
    tell_parent("stage", "GetPluginInfo of " + file.name);
  }

  void loaded(const char *, const tavrel::LoadResult &result) override {
    // Clearing the file fact marks the load as finished, so a later crash is not blamed on this
    // file.
    tell_parent("file", "");
    tell_parent("stage", "the scan");
    FileReport &file = inventory_.files.back();
    file.verdict = result.verdict;
    switch (result.outcome) {
    case tavrel::LoadOutcome::not_loaded:
      // A failed load is first checked for a word-size mismatch, which reads the file itself; the
      // stage is set around that check so a hang there is named. The library's own load error is
      // used only when the word sizes give no reason.
      tell_parent("stage", "reading " + file.name + " (the probe's own check)");
      file.load_error = word_size_mismatch(inventory_.folder + file.name);
      tell_parent("stage", "the scan");
      if (file.load_error.empty())
        file.load_error = describe(result.error);
      return file.set_fate(Fate::not_loaded,
                           "could not be loaded: " + file.load_error);
    case tavrel::LoadOutcome::no_get_plugin_info:
      return file.set_fate(Fate::no_get_plugin_info,
                           "does not export GetPluginInfo");
    case tavrel::LoadOutcome::rejected:
      return file.set_fate(Fate::rejected,
                           "GetPluginInfo rejects the plug-in with " +
                               result_name(result.verdict));
    case tavrel::LoadOutcome::accepted:
      break;
    }
    file.set_fate(Fate::accepted, "accepted");
    file.record = result.record;
    file.identifier = result.info.dwIdentifier;
    file.key_list = tavrel::key_list_of(result.info);
    file.key_list_terminated = tavrel::key_list_terminated(result.info);
  }

  void interrupted(const tavrel::platform::Interruption &why) override {
    // Only a report still in load_cut_short gets the reason; reports whose fate was already
    // settled stay as they are.
    FileReport *last =
        inventory_.files.empty() ? nullptr : &inventory_.files.back();
    if (last && last->fate == Fate::load_cut_short)
      last->detail = describe(why) + " while loading it ended the scan";
  }

private:
  Inventory &inventory_;
};

// Which files of the folder each accepted plug-in imports: those are its
// own libraries, which the scan met too (on Windows they end in .dll) and
// passed over, not failed plug-ins.
void find_libraries(Inventory &inventory) {
  for (FileReport &plugin : inventory.files) {
    if (plugin.fate != Fate::accepted)
      continue;
    tell_parent("stage", "reading the imports of " + plugin.name +
                             " (the probe's own check)");
    for (const std::string &name :
         imported_libraries(inventory.folder + plugin.name)) {
      std::error_code error;
      // Only imports present in the folder count, so libraries from elsewhere never appear in a
      // plug-in's list.
      if (std::filesystem::exists(file_path(inventory.folder + name), error))
        plugin.libraries.push_back(name);
    }
  }
  // A second pass is needed because a library can come before the plug-in that imports it in scan
  // order. Only files without GetPluginInfo are reclassed, never rejected or unloadable ones.
  for (FileReport &file : inventory.files) {
    if (file.fate == Fate::no_get_plugin_info &&
        is_library_of_plugin(inventory, file.name))
      file.set_fate(Fate::dependency, "a library of a plug-in's own");
  }
  tell_parent("stage", "the scan");
}

} // namespace

std::vector<std::string> FileReport::keys() const {
  std::vector<std::string> keys;
  tavrel::cut_key_list(key_list,
                       [&](std::string_view key) { keys.emplace_back(key); });
  return keys;
}

Inventory take_inventory(const std::string &folder) {
  Inventory inventory;
  std::string path = folder;
  // An empty folder means the library's own plug-in folder. A given folder gets a trailing
  // separator, so that inventory.folder + name later forms a full path.
  if (path.empty()) {
    tavrel::compose_plugin_folder(path);
  } else if (path.back() != '/' &&
             path.back() != tavrel::platform::kPathSeparator) {
    path += tavrel::platform::kPathSeparator;
  }
  tell_parent("stage", "the scan");
  ReportingObserver observer(inventory);
  inventory.result =
      tavrel::scan_folder(tavrel::global_registry(), path.c_str(), observer);
  // searching normally records the folder the library used; the composed path is kept only when
  // that callback never came.
  if (inventory.folder.empty())
    inventory.folder = path;
  find_libraries(inventory);
  return inventory;
}

// Builds one file's FileReport the way a scan does, but loads into a fresh local Registry, not the
// global one.
FileReport load_one(const std::string &name, const std::string &path) {
  Inventory inventory;
  ReportingObserver observer(inventory);
  std::error_code error;
  // An existing path that is not a regular file is refused, as a scan refuses one. A missing path
  // goes on to the load.
  if (std::filesystem::exists(file_path(path), error) &&
      !std::filesystem::is_regular_file(file_path(path), error)) {
    observer.skipped(name.c_str(), tavrel::SkipReason::not_a_file);
    return inventory.files.back();
  }
  observer.loading(name.c_str());
  tavrel::Registry registry;
  const std::string escaped = "a C++ exception escaped GetPluginInfo";
  // An exception from the load leaves the report in load_cut_short, with the exception's text as
  // its detail.
  try {
    observer.loaded(name.c_str(), tavrel::load_plugin_library(
                                      registry, path.c_str(), observer));
  } catch (const std::exception &exception) {
    inventory.files.back().detail = escaped + ": " + exception.what();
  } catch (...) {
    inventory.files.back().detail = escaped;
  }
  return inventory.files.back();
}

} // namespace probe
