/*
 * Stands in for the platform layer in core tests with one in-memory World: a folder of files,
 * plug-in slots, load counts and an event log. load_library returns the address of a slot as the
 * handle. find_symbol maps an entry name to the static members of Entries<N> for that slot. Each
 * entry point appends its call to events, runs any hook the test set and returns the result the
 * test chose. The fake's own bookkeeping runs inside an InjectionPause, so injected allocation
 * failures land only in the code under test.
 */
#include "fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "allocation_failure.h"
#include "platform.h"
#include "plugin_record.h"

namespace fake {
namespace {

World the_world;

// The event is built with call() inside a pause, so these string and vector allocations never
// count as injected failures.
template <typename... Args>
void log_call(int slot, const char *entry, Args... args) {
  InjectionPause pause;
  Plugin &plugin = the_world.plugins[slot];
  the_world.events.push_back(call(plugin.name, entry, args...));
}

// Whatever the test asked the entry point to do while it runs.
void run_hook(int slot, const char *entry) {
  // Hooks are keyed by entry name; an empty function counts as no hook.
  auto &during = the_world.plugins[slot].during;
  auto hook = during.find(entry);
  if (hook != during.end() && hook->second)
    hook->second();
}

// The order is log, then hook, then read the result, so a hook can change the result of this very
// call.
template <typename... Args>
TavrelResult record(int slot, const char *entry, Args... args) {
  log_call(slot, entry, args...);
  run_hook(slot, entry);
  return the_world.plugins[slot].result;
}

// Entry points of plug-in slot N. Each records its call with its arguments.
template <int N> struct Entries {
  // Read on each use rather than cached, since reset assigns a new World in place.
  static Plugin &plugin() { return the_world.plugins[N]; }

  static TavrelResult TAVREL_CALL GetPluginInfo(PluginInfo *info) {
    // zeroed records whether the record arrived cleared: identifier 0 and every key byte 0.
    const bool zeroed =
        info->dwIdentifier == 0 &&
        std::all_of(std::begin(info->szKeyList), std::end(info->szKeyList),
                    [](char c) { return c == 0; });
    log_call(N, "GetPluginInfo", info->cbSize, zeroed ? "zeroed" : "dirty");
    run_hook(N, "GetPluginInfo");
    info->dwIdentifier = plugin().identifier;
    const std::string &keys = plugin().keys;
    // The key bytes are repeated to fill every byte of szKeyList with no terminator; e.g. keys
    // "ab" in 5 bytes gives ababa.
    if (plugin().keys_fill_record) {
      for (std::size_t i = 0; i < sizeof info->szKeyList; ++i)
        info->szKeyList[i] = keys[i % keys.size()];
    } else {
      // Copies at most one byte less than the buffer, leaving the last byte as it was.
      std::strncpy(info->szKeyList, keys.c_str(), sizeof info->szKeyList - 1);
    }
    // info_result is separate from result, so GetPluginInfo can fail while the other entries
    // succeed, or the reverse.
    return plugin().info_result;
  }
  static TavrelResult TAVREL_CALL GetLoginInfo(LoginInfo *login) {
    return record(N, "GetLoginInfo", login);
  }
  static TavrelResult TAVREL_CALL SetLoginInfo(const LoginInfo *login) {
    return record(N, "SetLoginInfo", login);
  }
  static TavrelResult TAVREL_CALL SetRSSFeedInfo(const char *url,
                                                 const RSSFeedInfo *feed) {
    return record(N, "SetRSSFeedInfo", url, feed);
  }
  static TavrelResult TAVREL_CALL GetRSSFeedInfo(const char *url,
                                                 RSSFeedInfo *feed) {
    return record(N, "GetRSSFeedInfo", url, feed);
  }
  static TavrelResult TAVREL_CALL LoadConfigInfo() {
    return record(N, "LoadConfigInfo");
  }
  static TavrelResult TAVREL_CALL ReFresh(const char *url) {
    return record(N, "ReFresh", url);
  }
  static TavrelResult TAVREL_CALL GetRSSContent(const char *url) {
    return record(N, "GetRSSContent", url);
  }
  static TavrelResult TAVREL_CALL
  SetCallbackInterface(IRSSFeedCallback *callback) {
    return record(N, "SetCallbackInterface", callback);
  }
  static TavrelResult TAVREL_CALL ParseFinalURL(const char *url, char *buffer,
                                                int32_t value) {
    return record(N, "ParseFinalURL", url, static_cast<void *>(buffer), value);
  }
  static TavrelResult TAVREL_CALL StopPlugin() {
    return record(N, "StopPlugin");
  }
  static TavrelResult TAVREL_CALL DeleteRSSFeed(const char *url,
                                                const char *second,
                                                const char *third) {
    return record(N, "DeleteRSSFeed", url, second, third);
  }
  static TavrelResult TAVREL_CALL CallPropertyPage(HPROPSHEETPAGE *page,
                                                   LanguageSetting language) {
    // The variable's value on entry shows whether Tavrel set it first.
    log_call(N, "CallPropertyPage", language, *page ? "preset" : "null");
    run_hook(N, "CallPropertyPage");
    // When writes_page is false, the variable is left exactly as Tavrel passed it.
    if (plugin().writes_page)
      *page = plugin().page;
    return plugin().result;
  }

  // missing hides any entry point; otherwise TAVREL_ENTRY_POINTS expands to one strcmp per entry
  // name, returning the matching static member.
  static tavrel::platform::Proc find(const char *name) {
    if (plugin().missing.count(name))
      return nullptr;
#define FAKE_FIND_ENTRY(entry)                                                 \
  if (std::strcmp(name, #entry) == 0)                                          \
    return reinterpret_cast<tavrel::platform::Proc>(&entry);
    TAVREL_ENTRY_POINTS(FAKE_FIND_ENTRY)
#undef FAKE_FIND_ENTRY
    return nullptr;
  }
};

// The fold checks each slot number from 0 to kPluginSlots - 1, and only Entries<slot>::find is
// called, so a runtime slot reaches a template member; a slot outside that range finds nothing.
template <int... N>
tavrel::platform::Proc find_in_slot(int slot, const char *name,
                                    std::integer_sequence<int, N...>) {
  tavrel::platform::Proc found = nullptr;
  ((slot == N ? (found = Entries<N>::find(name)) : nullptr), ...);
  return found;
}

// Library handles are the address of the plug-in's slot.
int slot_of(tavrel::platform::LibraryHandle library) {
  // The difference from the start of the array; e.g. a handle equal to &plugins[2] gives 2.
  return static_cast<int>(static_cast<Plugin *>(library) - the_world.plugins);
}

} // namespace

InjectionPause::InjectionPause() { pause_allocation_failure(true); }
InjectionPause::~InjectionPause() { pause_allocation_failure(false); }

World &world() { return the_world; }

World &reset() {
  InjectionPause pause;
  // Assigning a default World replaces all of the world's state in one step.
  the_world = World();
  return the_world;
}

Plugin &add_plugin(const std::string &name, const std::string &keys) {
  InjectionPause pause;
  // A slot is free while its name is empty, so each plug-in needs a non-empty name.
  int slot = 0;
  while (slot < kPluginSlots && !the_world.plugins[slot].name.empty())
    ++slot;
  if (slot == kPluginSlots) {
    std::fprintf(stderr, "fake::add_plugin: all %d slots are taken\n",
                 kPluginSlots);
    std::abort();
  }
  the_world.plugins[slot].name = name;
  the_world.plugins[slot].keys = keys;
  // The library is listed as name.so, pointing at this slot, after the files already in the
  // folder.
  the_world.folder.push_back({name + ".so", slot});
  return the_world.plugins[slot];
}

} // namespace fake

namespace tavrel::platform {

using fake::slot_of;
using fake::the_world;

const char kPathSeparator = '/';
const char kLibrarySuffix[] = ".so";
// Small, so that the tests reach it with ordinary paths.
const std::size_t kPathCapacity = 1024;

// Fails when the test set no executable, or when its path would not fit under kPathCapacity; e.g.
// a 1024-character path fails.
bool executable_path(std::string &path) {
  if (!the_world.has_executable ||
      the_world.executable_path.size() >= kPathCapacity)
    return false;
  path = the_world.executable_path;
  return true;
}

struct Search {
  std::size_t next = 0;
};

// Every attempt is logged first. The result is failed, or nothing for a missing folder, an empty
// folder or another path, or opened with a new Search that close_search deletes; searches_open
// counts those not yet closed.
SearchStart open_search(const char *folder, Search *&search) {
  fake::InjectionPause pause;
  the_world.events.push_back(std::string("search ") + folder);
  if (the_world.folder_unsearchable)
    return SearchStart::failed;
  if (!the_world.folder_exists || the_world.folder.empty() ||
      the_world.folder_path != folder)
    return SearchStart::nothing;
  ++the_world.searches_open;
  search = new Search;
  return SearchStart::opened;
}

// Hands out folder entries in order; the name points into the World's own string.
bool next_entry(Search *search, DirectoryEntry &entry) {
  if (search->next == the_world.folder.size())
    return false;
  const fake::File &file = the_world.folder[search->next++];
  entry.name = file.name.c_str();
  entry.kind = file.kind;
  return true;
}

void close_search(Search *search) {
  fake::InjectionPause pause;
  --the_world.searches_open;
  delete search;
}

// Matches folder_path plus the file name exactly; a file whose plugin is below 0 is listed but
// never loads. Each load raises that slot's count, and unload_library lowers it.
LibraryHandle load_library(const char *path, LoadError &error) {
  fake::InjectionPause pause;
  the_world.events.push_back(std::string("load ") + path);
  for (const fake::File &file : the_world.folder) {
    if (the_world.folder_path + file.name != path || file.plugin < 0)
      continue;
    ++the_world.loads[file.plugin];
    return &the_world.plugins[file.plugin];
  }
  error.text = "not a library";
  return nullptr;
}

Proc find_symbol(LibraryHandle library, const char *name) {
  return fake::find_in_slot(
      slot_of(library), name,
      std::make_integer_sequence<int, fake::kPluginSlots>());
}

void unload_library(LibraryHandle library) {
  fake::InjectionPause pause;
  int slot = slot_of(library);
  --the_world.loads[slot];
  the_world.events.push_back("unload " + the_world.plugins[slot].name);
}

// Runs body directly, with nothing around it.
void run_plugin_code(void (*body)(void *), void *context) { body(context); }

// Reports false when body throws any C++ exception; the Interruption is left untouched.
bool run_guarded(void (*body)(void *), void *context, Interruption &) {
  try {
    body(context);
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace tavrel::platform
