/* The parent project's host: loads its plug-in and routes one address. */
#include <stdio.h>

#include "Tavrel.h"

int main(void) {
  TavrelResult loaded = InitializeTavrel();
  TavrelResult routed = ReFresh("https://feeds.parent.example/");
  UninitializeTavrel();
  if (loaded != S_OK || routed != 0x7A7) {
    printf("InitializeTavrel 0x%08lx, ReFresh 0x%08lx\n",
           (unsigned long)(uint32_t)loaded, (unsigned long)(uint32_t)routed);
    return 1;
  }
  puts("the parent's host reached its plug-in");
  return 0;
}
