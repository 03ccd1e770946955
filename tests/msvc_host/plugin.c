/* A plug-in built with the same MSVC-ABI toolchain and no C run-time. */
#include "TavrelPlugin.h"

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetPluginInfo(PluginInfo *info) {
  const char keys[] = "msvc.example";
  unsigned i;
  if (info->cbSize != sizeof(PluginInfo))
    return E_FAIL;
  for (i = 0; i < sizeof keys; ++i)
    info->szKeyList[i] = keys[i];
  info->dwIdentifier = 0x40;
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL ReFresh(const char *url) {
  return url ? 0x4D5643 : E_POINTER;
}
