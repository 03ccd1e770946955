/*
 * TavrelPlugin.h - the contract between Tavrel and its feed plug-ins.
 *
 * A plug-in is a shared library in the "WebPlugins" folder beside the host's
 * executable. Tavrel binds it by the plain names of the entry points below and
 * nothing else. Only GetPluginInfo is required; every other entry point may be
 * left out, and Tavrel then passes the plug-in over (broadcasts) or answers
 * E_PLUGIN_NOTIMPL for it (routed calls).
 *
 * Each entry point a plug-in defines is written with the two macros of this
 * header, and must match its declaration below, or the plug-in does not
 * compile:
 *
 *     TAVREL_PLUGIN_API TavrelResult TAVREL_CALL
 *     GetPluginInfo(PluginInfo *info)
 *     {
 *         info->dwIdentifier = 0x10;
 *         strcpy(info->szKeyList, "example.com;example.org");
 *         return 0;
 *     }
 *
 * Threads. Tavrel starts no thread: each entry point runs on the host thread
 * that made the matching Tavrel call. Each entry point below carries one of
 * two tags:
 *   [exclusive]   inside InitializeTavrel (GetPluginInfo) or
 *                 UninitializeTavrel (StopPlugin): no other Tavrel call runs;
 *   [concurrent]  several may run at once on different host threads, on the
 *                 same plug-in too: guard state of your own.
 * Pointers handed to a plug-in stay the host's and are valid for
 * the call only, but for the host's callback object (below). An entry point
 * may call Tavrel's exports (see Tavrel.h for the lifecycle calls it
 * refuses), through a pointer it looked up at run time: this header does not
 * declare them.
 *
 * Threads of the plug-in's own. A plug-in may start threads, to fetch in the
 * background say, and call the host's callback object from them. Then:
 *  - StopPlugin ends and joins every thread the plug-in started, and returns
 *    only once the last has ended: Tavrel unloads the library right after,
 *    and a thread still running its code would crash the host. Telling a
 *    thread to stop is not enough.
 *  - StopPlugin cancels what would keep it waiting (a transfer in flight),
 *    so that it returns promptly: the host waits inside UninitializeTavrel.
 *    It does not wait for the host's threads either: one of them is there.
 *  - The callback object given to SetCallbackInterface may be called from
 *    any thread until StopPlugin returns, never after.
 *
 * Staying loaded. Some libraries stay in memory after Tavrel unloads them:
 * Go c-shared libraries (marked NODELETE); C++ libraries once a host thread
 * ran code that created a thread_local with a destructor in them (glibc
 * keeps them until that thread ends); any library that something else in
 * the process loaded too. A later InitializeTavrel then meets the plug-in
 * with its state as StopPlugin left it, and its constructors do not run
 * again. So put state back to its start in StopPlugin, or set it up in
 * LoadConfigInfo, not in constructors or static initialisers.
 *
 * Keys. Of the keys that occur in an address, the one that sorts first
 * byte-wise wins, whichever plug-in it belongs to. A key that occurs in many
 * addresses therefore takes them from every plug-in whose keys sort after
 * it: a generic feed plug-in keyed on "http://" or "/feeds/" would take
 * every such address from site plug-ins keyed on host names, as "h" and "/"
 * sort before most letters. Key a generic plug-in on the sites it serves,
 * in a form that occurs only where an address names the site: the example
 * feed plug-in claims "//HOST/" for each site its configuration lists.
 *
 * Addresses. url is the host's bytes, passed on unchanged: Tavrel neither
 * reads nor converts its encoding, and matches keys byte for byte. The
 * example host and plug-ins take addresses as UTF-8, as a feed list gives
 * them.
 *
 * Results. A routed call's result reaches the host unchanged, in the space
 * of Tavrel's own codes and the system's. Make failures of the plug-in's own
 * with TAVREL_PLUGIN_FAILURE (Tavrel.h), in a facility of its own.
 *
 * Exceptions. A C++ exception that leaves GetPluginInfo ends the scan with
 * E_FAIL; out of any other entry point it reaches the host: on Linux as
 * itself; on Windows as the structured exception TAVREL_CXX_EXCEPTION (its
 * one argument: the what() text). On 64-bit Windows Tavrel makes that of any
 * MinGW plug-in's C++ exception, once the plug-in's frames have unwound; on
 * 32-bit Windows no C++ exception can cross from a MinGW plug-in's run-time
 * into another module, and only a plug-in built with C++ sources by
 * tavrel_add_plugin() raises it, from a terminate handler (a plug-in built
 * otherwise ends the host through std::terminate there).
 *
 * Crashes. A processor fault or stack overflow in GetPluginInfo ends the scan
 * with E_FAIL on both platforms (on Linux: SIGSEGV, SIGBUS, SIGFPE, SIGILL
 * and SIGTRAP raised by the kernel on the scanning thread), and the plug-in
 * stays loaded, never called again. A crash in any other entry point is not
 * caught: it reaches the host. One in the library's own start-up code
 * (constructors, DllMain) happens inside the system's loader and is not the
 * scan's either: Windows' loader fails that load, on Linux it reaches the host.
 *
 * This header includes Tavrel.h for the result codes and the types host and
 * plug-ins share, without the host's exports; a translation unit includes
 * one of the two headers, never both. It is plain C and compiles as C99 and
 * as C++.
 */
#ifndef TAVREL_PLUGIN_H
#define TAVREL_PLUGIN_H

#if defined(TAVREL_H) && !defined(TAVREL_BUILD)
#error "TavrelPlugin.h is the plug-ins' header: do not include Tavrel.h too"
#endif
#include "Tavrel.h"

/* Marks a plug-in entry point for export under its plain name, with C linkage
 * (so that a C++ definition with other parameters clashes with its declaration
 * instead of overloading it). On ELF the definition is also bound inside the
 * plug-in (protected visibility), so that a plug-in calling its own ReFresh
 * never reaches Tavrel's export of that name. */
#ifndef TAVREL_PLUGIN_API
#ifdef __cplusplus
#define TAVREL_PLUGIN_LINKAGE extern "C"
#else
#define TAVREL_PLUGIN_LINKAGE
#endif
#if defined(_WIN32)
#define TAVREL_PLUGIN_API TAVREL_PLUGIN_LINKAGE __declspec(dllexport)
#elif defined(__GNUC__)
#define TAVREL_PLUGIN_API                                                      \
  TAVREL_PLUGIN_LINKAGE __attribute__((visibility("protected")))
#else
#define TAVREL_PLUGIN_API TAVREL_PLUGIN_LINKAGE
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Size of PluginInfo.szKeyList in bytes, terminating NUL included. */
#define TAVREL_KEY_LIST_SIZE 260

/* What a plug-in tells Tavrel about itself when it is loaded. Tavrel zero-fills
 * the record and sets cbSize before it calls GetPluginInfo. */
typedef struct PluginInfo {
  uint32_t cbSize;       /* 268, set by Tavrel */
  uint32_t dwIdentifier; /* the plug-in's identifier bits, OR-ed into
                            GetPluginIdentifier() */
  char szKeyList[TAVREL_KEY_LIST_SIZE]; /* address keys separated by ";" and
                                           ended by a NUL byte */
} PluginInfo;

/* The record's layout is part of the ABI: offsets 0, 4 and 8, 268 bytes. */
typedef char tavrel_plugin_info_size_check[sizeof(PluginInfo) == 268 ? 1 : -1];

/* The entry points, each as the type Tavrel calls it through. */

/* Required. Called once per load with a zero-filled record whose cbSize is 268.
 * Return 0 to accept the plug-in, after filling dwIdentifier and szKeyList
 * (keys separated by ";", matched byte for byte; an empty key claims every
 * address); any other value rejects it, and Tavrel unloads the library again.
 * [exclusive] */
typedef TavrelResult(TAVREL_CALL *TavrelGetPluginInfoFn)(PluginInfo *info);

/* StartTavrel: load the plug-in's configuration. The results of all plug-ins
 * are OR-ed into StartTavrel's result.
 * [concurrent] */
typedef TavrelResult(TAVREL_CALL *TavrelLoadConfigInfoFn)(void);

/* SetCallbackInterface: the host's callback object, possibly null, valid until
 * StopPlugin returns. Tavrel does not keep it; the result is ignored.
 * [concurrent] */
typedef TavrelResult(TAVREL_CALL *TavrelSetCallbackInterfaceFn)(
    IRSSFeedCallback *callback);

/* FillSheetPage: write one property sheet page handle through *page (Tavrel
 * sets it to null first); the result is ignored.
 * [concurrent] */
typedef TavrelResult(TAVREL_CALL *TavrelCallPropertyPageFn)(
    HPROPSHEETPAGE *page, LanguageSetting language);

/* UninitializeTavrel: stop all work, ending and joining every thread the
 * plug-in started (see "Threads of the plug-in's own" above), and put the
 * plug-in's state back to its start; the library is unloaded right after.
 * The result is ignored.
 * [exclusive] */
typedef TavrelResult(TAVREL_CALL *TavrelStopPluginFn)(void);

/* The routed calls. Tavrel picks the plug-in by the feed's address and hands
 * the plug-in's result back to the host unchanged. The two login calls get the
 * record only, not the address.
 * [concurrent], each of them */
typedef TavrelResult(TAVREL_CALL *TavrelGetLoginInfoFn)(LoginInfo *login);
typedef TavrelResult(TAVREL_CALL *TavrelSetLoginInfoFn)(const LoginInfo *login);
typedef TavrelResult(TAVREL_CALL *TavrelSetRSSFeedInfoFn)(
    const char *url, const RSSFeedInfo *feed);
typedef TavrelResult(TAVREL_CALL *TavrelGetRSSFeedInfoFn)(const char *url,
                                                          RSSFeedInfo *feed);
typedef TavrelResult(TAVREL_CALL *TavrelReFreshFn)(const char *url);
typedef TavrelResult(TAVREL_CALL *TavrelGetRSSContentFn)(const char *url);
typedef TavrelResult(TAVREL_CALL *TavrelParseFinalURLFn)(const char *url,
                                                         char *buffer,
                                                         int32_t value);
typedef TavrelResult(TAVREL_CALL *TavrelDeleteRSSFeedFn)(const char *url,
                                                         const char *second,
                                                         const char *third);

/* The entry points as a plug-in defines them. Tavrel itself (TAVREL_BUILD)
 * declares none: it exports host functions of these names. */
#if !defined(TAVREL_BUILD)
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetPluginInfo(PluginInfo *info);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL LoadConfigInfo(void);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL
SetCallbackInterface(IRSSFeedCallback *callback);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL
CallPropertyPage(HPROPSHEETPAGE *page, LanguageSetting language);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL StopPlugin(void);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetLoginInfo(LoginInfo *login);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL SetLoginInfo(const LoginInfo *login);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL
SetRSSFeedInfo(const char *url, const RSSFeedInfo *feed);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetRSSFeedInfo(const char *url,
                                                          RSSFeedInfo *feed);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL ReFresh(const char *url);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetRSSContent(const char *url);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL ParseFinalURL(const char *url,
                                                         char *buffer,
                                                         int32_t value);
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL DeleteRSSFeed(const char *url,
                                                         const char *second,
                                                         const char *third);
#endif

#ifdef __cplusplus
}
#endif

#endif /* TAVREL_PLUGIN_H */
