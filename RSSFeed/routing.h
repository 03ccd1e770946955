// Choosing the plug-in that serves a feed's address.
#ifndef TAVREL_ROUTING_H
#define TAVREL_ROUTING_H

#include <cstddef>

#include "Tavrel.h"
#include "plugin_call.h"
#include "registry.h"

namespace tavrel {

// Whether the walk over keys answers url quicker than the index: for a
// handful of keys and a long address, with a C library whose substring search
// is vectorised. The same answer on every run.
bool walk_is_quicker(std::size_t keys, const char *url);
// From this many keys on the walk is never the quicker.
constexpr std::size_t kMostWalkedKeys = 24;

// The first key in key order that occurs in url decides: on a hit stores its
// record in *record and returns S_OK; otherwise returns E_PLUGIN_NOTFOUND and
// stores nothing. The index answers where one is current, unless
// walk_is_quicker(); the walk answers between a key's registration and the
// next settle.
TavrelResult find_plugin_for_url(const Registry &registry, const char *url,
                                 PluginRecord **record);

// The entry point slot of the plug-in that claims url, called with args. url
// must not be null.
template <typename Entry, typename... Args>
TavrelResult route(const Registry &registry, const char *url,
                   Entry PluginRecord::*slot, Args... args) {
  PluginRecord *record;
  TavrelResult found = find_plugin_for_url(registry, url, &record);
  if (found != S_OK)
    return found;
  Entry entry = record->*slot;
  if (!entry)
    return E_PLUGIN_NOTIMPL;
  return call_plugin(kServing, [&] { return entry(args...); });
}

} // namespace tavrel

#endif
