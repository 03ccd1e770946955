/* The parent project's plug-in, built with tavrel_add_plugin(). */
#include <string.h>

#include "TavrelPlugin.h"

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetPluginInfo(PluginInfo *info) {
  strcpy(info->szKeyList, "parent.example");
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL ReFresh(const char *url) {
  return url ? 0x7A7 : E_POINTER;
}
