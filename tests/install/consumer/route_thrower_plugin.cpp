// A C++ plug-in whose ReFresh lets an exception out.
#include <cstring>
#include <stdexcept>

#include "TavrelPlugin.h"

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetPluginInfo(PluginInfo *info) {
  std::strcpy(info->szKeyList, "throw.example");
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL ReFresh(const char *) {
  throw std::runtime_error("ReFresh failed");
}
