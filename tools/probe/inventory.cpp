#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "child_process.h"
#include "platform.h"
#include "probe.h"
#include "scan.h"

namespace probe {
namespace {

std::string explain(const FileReport &file) {
  switch (file.fate) {
  case FileFate::directory:
    return "a directory";
  case FileFate::not_a_file:
    return "not a regular file (a FIFO, socket or device), which a load "
           "could wait on forever";
  case FileFate::path_too_long:
    return "its full path is longer than the system takes";
  case FileFate::not_loaded:
    return "could not be loaded: " + file.error;
  case FileFate::no_get_plugin_info:
    return "does not export GetPluginInfo";
  case FileFate::rejected:
    return "GetPluginInfo rejected it with " + result_name(file.verdict);
  case FileFate::load_cut_short:
    return (file.error.empty() ? "an exception" : file.error) +
           " while loading it ended the scan";
  case FileFate::accepted:
    break;
  }
  return "accepted";
}

#if defined(_WIN32)
constexpr char kSuffix[] = ".dll", kOtherSuffix[] = ".so";
#else
constexpr char kSuffix[] = ".so", kOtherSuffix[] = ".dll";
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
  const std::string suffix = kSuffix;
  if (ends_with(name, suffix))
    return "";
  if (ends_with(lower(name), suffix))
    return "the suffix's case differs: only names ending in \"" + suffix +
           "\" are loaded";
  const std::size_t versioned = name.rfind(suffix + ".");
  if (versioned != std::string::npos &&
      name.find_first_not_of("0123456789.", versioned + suffix.size()) ==
          std::string::npos)
    return "a versioned name: only names ending in \"" + suffix +
           "\" are loaded (name the plug-in " + name.substr(0, versioned) +
           suffix + ")";
  if (ends_with(lower(name), kOtherSuffix))
    return std::string("a library for the other system: only \"") + suffix +
           "\" files are loaded here";
  return "";
}

// The files of the scanned folder that look meant as plug-ins but are no
// candidates, in name order, with why.
Node near_misses(const ScanReport &report) {
  std::set<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator
           entry(file_path(report.folder), error),
       end;
       !error && entry != end; entry.increment(error))
    names.insert(entry->path().filename().u8string());
  for (const FileReport &file : report.files)
    names.erase(file.name); // the search took it (Windows ignores case)
  Node misses = Node::list();
  for (const std::string &name : names) {
    const std::string why = near_miss(name);
    if (!why.empty())
      misses.push(Node::object()
                      .add("file", Node::text(name))
                      .add("why", Node::text(why)));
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
  switch (result) {
  case S_OK:
    return "S_OK";
  case S_PLUGIN_NONE:
    return "S_PLUGIN_NONE";
  case E_FAIL:
    return "E_FAIL";
  case E_POINTER:
    return "E_POINTER";
  case E_ILLEGAL_METHOD_CALL:
    return "E_ILLEGAL_METHOD_CALL";
  case E_PLUGIN_NOTIMPL:
    return "E_PLUGIN_NOTIMPL";
  case E_PLUGIN_NOTFOUND:
    return "E_PLUGIN_NOTFOUND";
  }
  return hex(static_cast<std::uint32_t>(result));
}

std::string file_of(const Inventory &inventory,
                    const tavrel::PluginRecord *record) {
  auto file = inventory.file_of.find(record);
  if (file != inventory.file_of.end())
    return file->second;
  // Only the load an exception cut short leaves keys without a listed record.
  for (const FileReport &report : inventory.report.files)
    if (report.fate == FileFate::load_cut_short)
      return report.name + " (load cut short)";
  return "(unknown)";
}

Inventory take_inventory(const std::string &folder) {
  Inventory inventory;
  std::string path = folder;
  if (path.empty()) {
    tavrel::compose_plugin_folder(path);
  } else if (path.back() != '/' &&
             path.back() != tavrel::platform::kPathSeparator) {
    path += tavrel::platform::kPathSeparator;
  }
  tell_parent("stage", "the scan");
  ReportingObserver observer(inventory.report);
  inventory.result =
      tavrel::scan_folder(tavrel::global_registry(), path.c_str(), observer);
  if (inventory.report.folder.empty())
    inventory.report.folder = path;
  for (const FileReport &file : inventory.report.files)
    if (file.record)
      inventory.file_of[file.record] = file.name;
  return inventory;
}

Outcome show_scan(const Inventory &inventory) {
  const tavrel::Registry &registry = tavrel::global_registry();
  Node plugins = Node::list();
  Node skipped = Node::list();
  bool troubled = false;
  for (const FileReport &file : inventory.report.files) {
    if (file.fate == FileFate::accepted) {
      plugins.push(Node::object()
                       .add("file", Node::text(file.name))
                       .add("identifier", Node::text(hex(file.identifier)))
                       .add("keys", Node::texts(file.keys))
                       .add("key_list_terminated",
                            Node::boolean(file.key_list_terminated))
                       .add("entry_points", Node::texts(file.entry_points)));
      continue;
    }
    // A directory and a plug-in's own refusal are no fault of the folder.
    troubled |=
        file.fate != FileFate::directory && file.fate != FileFate::rejected;
    skipped.push(Node::object()
                     .add("file", Node::text(file.name))
                     .add("reason", Node::text(fate_name(file.fate)))
                     .add("detail", Node::text(explain(file))));
  }
  Node routes = Node::list();
  const tavrel::RouteTable &table = registry.routes();
  for (std::size_t rank = 0; rank < table.size(); ++rank) {
    routes.push(
        Node::object()
            .add("key", Node::text(std::string(table.key(rank))))
            .add("plugin", Node::text(file_of(inventory, table.record(rank)))));
  }
  Node document = Node::object()
                      .add("folder", Node::text(inventory.report.folder))
                      .add("result", Node::text(result_name(inventory.result)));
  if (inventory.result == S_PLUGIN_NONE)
    document.add("note", Node::text(why_none(inventory.report.folder)));
  document.add("identifier_word", Node::text(hex(registry.identifier_word())))
      .add("plugins", std::move(plugins))
      .add("skipped", std::move(skipped))
      .add("not_candidates", near_misses(inventory.report))
      .add("routes", std::move(routes));
  bool found = inventory.result == S_OK && registry.plugin_count() > 0;
  return {std::move(document), found && !troubled ? 0 : 1};
}

ChildReport read_child_report(const std::string &channel) {
  ChildReport report;
  std::size_t at = 0;
  for (std::size_t end; (end = channel.find('\n', at)) != std::string::npos;
       at = end + 1) {
    const std::size_t tab = channel.find('\t', at);
    if (tab >= end)
      continue;
    std::string value;
    for (std::size_t i = tab + 1; i < end; ++i) {
      char c = channel[i];
      if (c == '\\' && i + 1 < end) {
        c = channel[++i];
        c = c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      }
      value += c;
    }
    const std::string name = channel.substr(at, tab - at);
    if (name == "exports")
      report.exports.push_back(value);
    else
      report.facts[name] = std::move(value);
  }
  auto document = report.facts.find("document");
  auto exit_status = report.facts.find("exit");
  report.has_document =
      document != report.facts.end() && exit_status != report.facts.end();
  if (report.has_document) {
    report.document = document->second;
    report.exit_status = std::atoi(exit_status->second.c_str());
  }
  return report;
}

} // namespace probe
