/* A plug-in whose GetRSSContent calls its own ReFresh. Should that call bind
 * to Tavrel's export of the same name, it would come back E_PLUGIN_NOTFOUND
 * instead of 0x5E1F. Built with LATE_PLUGIN it claims late.example. */
#include <string.h>

#include "TavrelPlugin.h"

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetPluginInfo(PluginInfo *info) {
#ifdef LATE_PLUGIN
  strcpy(info->szKeyList, "late.example");
#else
  strcpy(info->szKeyList, "selfcall.example");
#endif
  return S_OK;
}

/* A helper with external linkage, as one shared between a plug-in's source
 * files is: the plug-in must not export it. */
TavrelResult selfcall_answer(void);
TavrelResult selfcall_answer(void) { return 0x5E1F; }

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL ReFresh(const char *url) {
  (void)url;
  return selfcall_answer();
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetRSSContent(const char *url) {
  (void)url;
  return ReFresh("an address no plug-in claims");
}
