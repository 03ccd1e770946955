/* How the MSVC-ABI test hosts, which have no C run-time, report. */
#ifndef TAVREL_TESTS_MSVC_SAY_H
#define TAVREL_TESTS_MSVC_SAY_H

#include "Tavrel.h"

static void say(const char *text) {
  DWORD length = 0, written;
  while (text[length])
    ++length;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, 0);
}

/* Says whether what holds; 1 when it does not. */
static unsigned check(int holds, const char *what) {
  say(holds ? "ok: " : "FAILED: ");
  say(what);
  say("\n");
  return holds ? 0u : 1u;
}

/* Ends the host: 0 when every check passed. */
static void finish(const char *host, unsigned failures) {
  if (!failures) {
    say(host);
    say(": every check passed\n");
  }
  ExitProcess(failures);
}

#endif
