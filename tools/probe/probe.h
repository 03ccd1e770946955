// tavrel-probe: a host program that loads plug-ins as Tavrel does and shows
// what the library made of them.
#ifndef TAVREL_PROBE_H
#define TAVREL_PROBE_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TavrelPlugin.h"
#include "document.h"
#include "plugin_record.h"

namespace probe {

// Paths and names are the library's: UTF-8 on Windows, the file system's
// bytes elsewhere.
inline std::filesystem::path file_path(const std::string &text) {
  return std::filesystem::u8path(text);
}

// What a command shows, and the exit status it asks for.
struct Outcome {
  Node document;
  int exit_status;
};

// What became of one entry of a folder in a scan. A load that never ended
// was cut short by an exception, which ended the scan.
enum class Fate {
  accepted,
  directory,
  not_a_file,
  path_too_long,
  not_loaded,
  no_get_plugin_info,
  rejected,
  load_cut_short,
  dependency, // no plug-in, but a library an accepted plug-in imports
};

// The name the output gives a fate: "accepted", "not_loaded", ...
const char *fate_name(Fate fate);

// What a scan, or a check, did with one entry of a folder.
struct FileReport {
  std::string name;
  // What became of it, and the same in words.
  Fate fate = Fate::load_cut_short;
  std::string detail = "an exception while loading it ended the scan";
  void set_fate(Fate how, std::string words) {
    fate = how;
    detail = std::move(words);
  }
  std::string load_error;   // not_loaded: why
  bool bound = false;       // loaded, its entry points bound
  TavrelResult verdict = 0; // GetPluginInfo's result
  std::uint32_t identifier = 0;
  std::string key_list;
  bool key_list_terminated = true;
  std::vector<std::string> entry_points; // the ones it exports
  std::vector<std::string> libraries; // accepted: the folder's files it imports
  const tavrel::PluginRecord *record = nullptr;

  // The keys as the library cuts them from key_list, repeats included.
  std::vector<std::string> keys() const;
};

// "the key list fills all 260 bytes of szKeyList without a terminating NUL"
extern const char kUnterminatedKeyList[];

// The library-wide registry after one scan: what the scan returned, and what
// it did with each entry of the folder, in the order it took them.
struct Inventory {
  TavrelResult result;
  std::string folder;
  std::vector<FileReport> files;
};

// Scans folder, or the WebPlugins folder beside the probe when folder is
// empty, exactly as InitializeTavrel does, telling the probe's parent what
// is loading, so that a crash or a hang there is named.
Inventory take_inventory(const std::string &folder);

// Loads the one file at path as a scan loads each file, telling the parent
// each step likewise, and reports it under name.
FileReport load_one(const std::string &name, const std::string &path);

// Whether name is a file a plug-in of the folder imports.
bool is_library_of_plugin(const Inventory &inventory, const std::string &name);

// The file a record was loaded from.
std::string file_of(const Inventory &inventory,
                    const tavrel::PluginRecord *record);

// Why a library that failed to load cannot be loaded by this program, when
// the reason is its word size: "a 32-bit DLL; this host is 64-bit". Empty
// otherwise.
std::string word_size_mismatch(const std::string &path);

// The libraries a plug-in file imports, by the names the loader looks for
// (PE on Windows, ELF on Linux); empty for another kind of file.
std::vector<std::string> imported_libraries(const std::string &path);

// The entry points an ELF plug-in defines and still reaches through the
// dynamic linker, where a host that links Tavrel binds them to Tavrel's
// exports, each with what to say of it and how to mend it. Empty for a
// plug-in built right, and for other formats.
std::vector<std::string> self_call_problems(const std::string &path);

// Reads a whole decimal number that fits 32 bits; false for anything else.
bool parse_int32(const std::string &text, int32_t &value);

// "S_OK", "E_PLUGIN_NOTFOUND", ... or the value in hex.
std::string result_name(TavrelResult result);

Outcome show_scan(const Inventory &inventory);
Outcome show_route(const Inventory &inventory, const std::string &address);
Outcome show_lint(const Inventory &inventory);
Outcome show_pages(const Inventory &inventory, LanguageSetting language);
// arguments: ENTRYPOINT ADDRESS [ARGS...], checked by check_call_arguments.
Outcome perform_call(const std::vector<std::string> &arguments);
// One plug-in file against the contract, loaded through the library.
Outcome check_file(const std::string &file);

// What is wrong with the arguments of `call`, or empty when they fit.
std::string check_call_arguments(const std::vector<std::string> &arguments);

} // namespace probe

#endif
