// A C++ plug-in whose GetPluginInfo lets an exception out: the scan ends.
#include <stdexcept>

#include "TavrelPlugin.h"

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetPluginInfo(PluginInfo *) {
  throw std::runtime_error("GetPluginInfo failed");
}
