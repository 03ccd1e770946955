#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform.h"
#include "probe.h"
#include "registry.h"

namespace probe {
namespace {

// The suffix of the other system's libraries, which look meant as plug-ins.
#if defined(_WIN32)
constexpr char kOtherSuffix[] = ".so";
#else
constexpr char kOtherSuffix[] = ".dll";
#endif

bool ends_with(const std::string &name, const std::string &end) {
  return name.size() >= end.size() &&
         name.compare(name.size() - end.size(), end.size(), end) == 0;
}

std::string lower(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Why a file that looks meant as a plug-in is not one the scan takes, or
// empty when it does not look meant as one.
std::string near_miss(const std::string &name) {
  const std::string suffix = tavrel::platform::kLibrarySuffix;
  if (ends_with(name, suffix))
    return "";
  const std::string lowered = lower(name);
  if (ends_with(lowered, suffix))
    return "the suffix's case differs: only names ending in \"" + suffix +
           "\" are loaded";
  const std::size_t versioned = name.rfind(suffix + ".");
  if (versioned != std::string::npos &&
      name.find_first_not_of("0123456789.", versioned + suffix.size()) ==
          std::string::npos)
    return "a versioned name: only names ending in \"" + suffix +
           "\" are loaded (name the plug-in " + name.substr(0, versioned) +
           suffix + ")";
  if (ends_with(lowered, kOtherSuffix))
    return std::string("a library for the other system: only \"") + suffix +
           "\" files are loaded here";
  return "";
}

// The files of the scanned folder that look meant as plug-ins but are no
// candidates, in name order, with why.
Node near_misses(const Inventory &inventory) {
  std::set<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator
           entry(file_path(inventory.folder), error),
       end;
       !error && entry != end; entry.increment(error))
    names.insert(entry->path().filename().u8string());
  for (const FileReport &file : inventory.files)
    names.erase(file.name); // the search took it (Windows ignores case)
  for (const FileReport &file : inventory.files)
    for (const std::string &library : file.libraries)
      names.erase(library); // a plug-in's own, with a name of its own
  Node misses = Node::list();
  for (const std::string &name : names) {
    const std::string why = near_miss(name);
    if (!why.empty())
      misses.push(Node::object().add("file", name).add("why", why));
  }
  return misses;
}

// Why a scan found nothing to load, in words.
std::string why_none(const std::string &folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(file_path(folder), error))
    return "the folder " + folder + " does not exist";
  return "the folder " + folder + " holds no plug-in file";
}

} // namespace

bool parse_int32(const std::string &text, int32_t &value) {
  char *end = nullptr;
  errno = 0;
  long long number = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || number < INT32_MIN ||
      number > INT32_MAX)
    return false;
  value = static_cast<int32_t>(number);
  return true;
}

std::string result_name(TavrelResult result) {
  static const std::pair<TavrelResult, const char *> kNames[] = {
      {S_OK, "S_OK"},
      {S_PLUGIN_NONE, "S_PLUGIN_NONE"},
      {E_FAIL, "E_FAIL"},
      {E_POINTER, "E_POINTER"},
      {E_ILLEGAL_METHOD_CALL, "E_ILLEGAL_METHOD_CALL"},
      {E_PLUGIN_NOTIMPL, "E_PLUGIN_NOTIMPL"},
      {E_PLUGIN_NOTFOUND, "E_PLUGIN_NOTFOUND"}};
  for (const auto &[value, name] : kNames)
    if (value == result)
      return name;
  return hex(static_cast<std::uint32_t>(result));
}

bool is_library_of_plugin(const Inventory &inventory, const std::string &name) {
  for (const FileReport &file : inventory.files)
    for (const std::string &library : file.libraries)
      // The Windows loader matches names in any case.
      if (library == name || (tavrel::platform::kPathSeparator == '\\' &&
                              lower(library) == lower(name)))
        return true;
  return false;
}

std::string file_of(const Inventory &inventory,
                    const tavrel::PluginRecord *record) {
  const std::vector<FileReport> &files = inventory.files;
  for (const FileReport &file : files)
    if (file.record == record)
      return file.name;
  // Only the load an exception cut short, which ended the scan, leaves keys
  // without a listed record.
  if (!files.empty() && files.back().fate == Fate::load_cut_short)
    return files.back().name + " (load cut short)";
  return "(unknown)";
}

Outcome show_scan(const Inventory &inventory) {
  const tavrel::Registry &registry = tavrel::global_registry();
  Node plugins = Node::list();
  Node skipped = Node::list();
  bool troubled = false;
  for (const FileReport &file : inventory.files) {
    if (file.fate == Fate::accepted) {
      plugins.push(Node::object()
                       .add("file", file.name)
                       .add("identifier", hex(file.identifier))
                       .add("keys", Node::texts(file.keys()))
                       .add("key_list_terminated",
                            Node::boolean(file.key_list_terminated))
                       .add("entry_points", Node::texts(file.entry_points))
                       .add("libraries", Node::texts(file.libraries)));
      continue;
    }
    if (file.fate == Fate::dependency)
      continue; // listed with the plug-in that imports it
    // A directory and a plug-in's own refusal are no fault of the folder.
    troubled |= file.fate != Fate::directory && file.fate != Fate::rejected;
    skipped.push(Node::object()
                     .add("file", file.name)
                     .add("reason", fate_name(file.fate))
                     .add("detail", file.detail));
  }
  Node routes = Node::list();
  const tavrel::RouteTable &table = registry.routes();
  for (std::size_t rank = 0; rank < table.size(); ++rank) {
    routes.push(Node::object()
                    .add("key", std::string(table.key(rank)))
                    .add("plugin", file_of(inventory, table.record(rank))));
  }
  Node document = Node::object()
                      .add("folder", inventory.folder)
                      .add("result", result_name(inventory.result));
  if (inventory.result == S_PLUGIN_NONE)
    document.add("note", why_none(inventory.folder));
  document.add("identifier_word", hex(registry.identifier_word()))
      .add("plugins", std::move(plugins))
      .add("skipped", std::move(skipped))
      .add("not_candidates", near_misses(inventory))
      .add("routes", std::move(routes));
  bool found = inventory.result == S_OK && registry.plugin_count() > 0;
  return {std::move(document), found && !troubled ? 0 : 1};
}

} // namespace probe
