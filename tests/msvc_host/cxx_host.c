/* A 64-bit MSVC-ABI host (clang, lld-link, no C run-time) that meets a C++
 * exception of MinGW-built plug-ins through Tavrel, out of a routed call and
 * out of a broadcast, with an __except whose filter takes only
 * TAVREL_CXX_EXCEPTION and with one that takes every code. Each time it
 * must get TAVREL_CXX_EXCEPTION with the exception's text, and live on:
 * later calls, teardown and a new scan work. */
#include "Tavrel.h"
#include "say.h"

static DWORD seen_code;
static char seen_text[64];

/* What the filters saw; the text lives only while the filter runs. */
static void keep(const EXCEPTION_POINTERS *pointers) {
  const EXCEPTION_RECORD *exception = pointers->ExceptionRecord;
  unsigned i = 0;
  seen_code = exception->ExceptionCode;
  if (seen_code == TAVREL_CXX_EXCEPTION && exception->NumberParameters >= 1) {
    const char *text = (const char *)exception->ExceptionInformation[0];
    for (; text[i] && i + 1 < sizeof seen_text; ++i)
      seen_text[i] = text[i];
  }
  seen_text[i] = '\0';
}

static int ours_only(const EXCEPTION_POINTERS *pointers) {
  keep(pointers);
  return seen_code == TAVREL_CXX_EXCEPTION ? EXCEPTION_EXECUTE_HANDLER
                                           : EXCEPTION_CONTINUE_SEARCH;
}

static int every_code(const EXCEPTION_POINTERS *pointers) {
  keep(pointers);
  return EXCEPTION_EXECUTE_HANDLER;
}

typedef int (*Filter)(const EXCEPTION_POINTERS *);

static int same_text(const char *a, const char *b) {
  while (*a && *a == *b)
    ++a, ++b;
  return *a == *b;
}

/* Whether call(address) ended in TAVREL_CXX_EXCEPTION with text. */
static int caught(void (*call)(const char *), const char *address,
                  Filter filter, const char *text) {
  int taken = 0;
  seen_code = 0;
  __try {
    call(address);
  } __except (filter(GetExceptionInformation())) {
    taken = 1;
  }
  return taken && seen_code == TAVREL_CXX_EXCEPTION &&
         same_text(seen_text, text);
}

static void refresh(const char *address) { ReFresh(address); }
static void start(const char *unused) {
  (void)unused;
  StartTavrel();
}

void entry(void) {
  static const char *const throwers[] = {"kit_call_thrower", "call_thrower"};
  unsigned failures = 0, i;
  failures += check(InitializeTavrel() == S_OK, "InitializeTavrel is S_OK");
  for (i = 0; i < 2; ++i) {
    say(throwers[i]);
    say(":\n");
    failures += check(caught(refresh, throwers[i], ours_only, "ReFresh failed"),
                      "a routed call's C++ exception, filter for ours");
    failures +=
        check(caught(refresh, throwers[i], every_code, "ReFresh failed"),
              "a routed call's C++ exception, filter for every code");
  }
  failures += check(caught(start, "", ours_only, "LoadConfigInfo failed"),
                    "a broadcast's C++ exception, filter for ours");
  failures += check(caught(start, "", every_code, "LoadConfigInfo failed"),
                    "a broadcast's C++ exception, filter for every code");
  failures += check(ReFresh("blog") == 0x10A, "a later call works");
  failures += check(UninitializeTavrel() == S_OK, "teardown works");
  failures += check(InitializeTavrel() == S_OK, "a new scan works");
  failures += check(ReFresh("blog") == 0x10A, "and routes");
  failures += check(UninitializeTavrel() == S_OK, "UninitializeTavrel");
  finish("msvc C++ exception host", failures);
}
