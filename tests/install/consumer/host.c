/* A host: loads the plug-ins beside it and checks what a host relies on,
 * one line of output per check. */
#include <stdio.h>

#include "Tavrel.h"

#if defined(_WIN32) && defined(__i386__)
/* A C host on 32-bit Windows takes a plug-in's structured exception with a
 * handler of its own (an MSVC host would write __try/__except). */
struct Catcher {
  EXCEPTION_REGISTRATION_RECORD record; /* first: the handler's frame */
  void *resume[5];
  DWORD code;
  const char *what;
};

static EXCEPTION_DISPOSITION NTAPI take(EXCEPTION_RECORD *exception,
                                        void *frame, CONTEXT *context,
                                        void *dispatch) {
  struct Catcher *catcher = (struct Catcher *)frame;
  (void)context;
  (void)dispatch;
  if (exception->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
    return ExceptionContinueSearch;
  catcher->code = exception->ExceptionCode;
  catcher->what = exception->NumberParameters
                      ? (const char *)exception->ExceptionInformation[0]
                      : "";
  RtlUnwind(frame, NULL, exception, NULL);
  __builtin_longjmp(catcher->resume, 1);
}

/* ReFresh(url), or the code of the structured exception it raised. The
 * registration record must lie on the thread's stack, or Windows refuses to
 * dispatch to it. */
static DWORD refresh_catching(const char *url, const char **what) {
  struct Catcher catcher;
  NT_TIB *volatile thread = (NT_TIB *)NtCurrentTeb();
  catcher.code = 0;
  catcher.what = "";
  catcher.record.Handler = take;
  catcher.record.Next = thread->ExceptionList;
  if (__builtin_setjmp(catcher.resume) == 0) {
    thread->ExceptionList = &catcher.record;
    ReFresh(url);
  }
  thread->ExceptionList = catcher.record.Next;
  *what = catcher.what;
  return catcher.code;
}
#endif

static int failures;

static void check(int holds, const char *what) {
  printf("%s: %s\n", holds ? "ok" : "FAILED", what);
  failures += !holds;
}

int main(void) {
  check(InitializeTavrel() == E_FAIL,
        "a C++ exception out of GetPluginInfo ends the scan with E_FAIL");
  check(GetRSSContent("https://selfcall.example/feed") == 0x5E1F,
        "the plug-in loaded before it works, and calls its own ReFresh");
  check(ReFresh("https://late.example/") == E_PLUGIN_NOTFOUND,
        "the plug-in after it was not loaded");
#if defined(_WIN32) && defined(__i386__)
  {
    const char *what = "";
    DWORD code = refresh_catching("https://throw.example/", &what);
    check(code == TAVREL_CXX_EXCEPTION,
          "a C++ exception out of ReFresh reaches the host as "
          "TAVREL_CXX_EXCEPTION");
    printf("   (its text: \"%s\")\n", what);
  }
#endif
  check(UninitializeTavrel() == S_OK, "UninitializeTavrel, the host alive");
  if (failures)
    return 1;
  puts("host reached the plug-in through Tavrel");
  return 0;
}
