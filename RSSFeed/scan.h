// Finding, loading and registering the plug-ins of a plug-in folder.
#ifndef TAVREL_SCAN_H
#define TAVREL_SCAN_H

#include <string>

#include "Tavrel.h"
#include "registry.h"
#include "scan_observer.h"

namespace tavrel {

// Name of the plug-in folder beside the host's executable.
constexpr char kPluginFolderName[] = "WebPlugins";

// Sets folder to the path of the WebPlugins folder beside the host's
// executable, with a trailing separator. False when the executable's path
// cannot be had or holds no separator, or the result is longer than the
// platform takes.
bool compose_plugin_folder(std::string &folder);

// Loads one library and registers it when its GetPluginInfo accepts; a
// library that is rejected or lacks GetPluginInfo is unloaded again. Tells
// observer when the library is bound.
LoadResult load_plugin_library(Registry &registry, const char *path,
                               ScanObserver &observer);

// Scans folder (a path ending in a separator) into registry under the
// platform's guard, telling observer what becomes of each entry. Returns S_OK
// after a completed scan, S_PLUGIN_NONE when the search cannot start, and
// E_FAIL when the folder cannot be searched, a path is longer than the
// platform takes, or an exception cut the scan short. A file whose full path
// is too long is skipped.
TavrelResult scan_folder(Registry &registry, const char *folder,
                         ScanObserver &observer);

} // namespace tavrel

#endif
