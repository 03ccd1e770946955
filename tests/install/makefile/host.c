/* A host built by make through pkg-config: loads the plug-in beside it and
 * asks for one feed. */
#include <stdio.h>

#include "Tavrel.h"

#if TAVREL_VERSION_NUMBER < 1000000L
#error "this host needs Tavrel 1 or later"
#endif

int main(void) {
  TavrelResult result = InitializeTavrel();
  if (result != S_OK) {
    printf("InitializeTavrel: 0x%08lx\n", (unsigned long)(uint32_t)result);
    return 1;
  }
  /* The plug-in answers with what its own ReFresh returns. */
  result = GetRSSContent("https://selfcall.example/feed");
  UninitializeTavrel();
  if (result != 0x5E1F) {
    printf("GetRSSContent: 0x%08lx\n", (unsigned long)(uint32_t)result);
    return 1;
  }
  printf("host reached the plug-in through Tavrel %s\n", TAVREL_VERSION);
  return 0;
}
