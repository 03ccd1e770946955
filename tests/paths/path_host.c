/* A host that says what InitializeTavrel found beside it: the scan's result,
 * the identifier word and the fixture log of the loads. The paths test lays
 * it out in folders named as users name them. */
#include <stdio.h>

#if defined(_WIN32)
#include <windows.h>

#include <prsht.h>
#endif

#include "Tavrel.h"
#include "fixture_log.h"

int main(void) {
  TavrelResult result = InitializeTavrel();
  printf("InitializeTavrel %08lx\n", (unsigned long)result);
  printf("identifier %08lx\n", (unsigned long)GetPluginIdentifier());
  fputs(fixture_log_text(), stdout);
  UninitializeTavrel();
  return 0;
}
