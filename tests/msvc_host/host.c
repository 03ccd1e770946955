/* A host built with an MSVC-ABI toolchain and no C run-time: its own entry
 * point, kernel32 only, and the shipped Tavrel.lib. It checks a routed
 * result, E_PLUGIN_NOTFOUND and the identifier word, says so on standard
 * output and exits 0 when all hold. */
#include "Tavrel.h"
#include "say.h"

void start(void) {
  unsigned failures = 0;
  failures += check(InitializeTavrel() == S_OK, "InitializeTavrel is S_OK");
  failures += check(ReFresh("https://feeds.msvc.example/") == 0x4D5643,
                    "ReFresh reaches the plug-in and brings its result");
  failures +=
      check(GetRSSContent("https://elsewhere.example/") == E_PLUGIN_NOTFOUND,
            "an unclaimed address is E_PLUGIN_NOTFOUND");
  failures += check(GetPluginIdentifier() == 0x40u, "the identifier word");
  failures += check(UninitializeTavrel() == S_OK, "UninitializeTavrel");
  failures += check(ReFresh("https://feeds.msvc.example/") == E_PLUGIN_NOTFOUND,
                    "nothing routes after teardown");
  finish("msvc host", failures);
}
