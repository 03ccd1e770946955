/* The plug-in the lifecycle benchmark copies many times: each copy, named
 * pNNNN.so or pNNNN.dll, claims 30 keys made from its name (pNNNN00 to
 * pNNNN29), as a plug-in with many site patterns does. */
#if defined(_WIN32)
#include <windows.h>
#else
#define _GNU_SOURCE /* dladdr */
#include <dlfcn.h>
#endif
#include <stdio.h>
#include <string.h>

#include "TavrelPlugin.h"

/* The path this copy was loaded from, or NULL. */
static const char *own_path(void) {
#if defined(_WIN32)
  static char path[MAX_PATH];
  HMODULE self;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          (LPCSTR)(void *)GetPluginInfo, &self) ||
      !GetModuleFileNameA(self, path, sizeof path))
    return NULL;
  return path;
#else
  Dl_info self;
  return dladdr((void *)GetPluginInfo, &self) ? self.dli_fname : NULL;
#endif
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetPluginInfo(PluginInfo *info) {
  const char *path = own_path(), *name;
  size_t used = 0;
  int key;
  if (!path)
    return E_FAIL;
  name = path + strlen(path);
  while (name > path && name[-1] != '/' && name[-1] != '\\')
    --name;
  for (key = 0; key < 30; ++key)
    used +=
        (size_t)snprintf(info->szKeyList + used, sizeof info->szKeyList - used,
                         "%.5s%02d;", name, key);
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL StopPlugin(void) { return S_OK; }

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL ReFresh(const char *url) {
  return url ? S_OK : E_POINTER;
}
