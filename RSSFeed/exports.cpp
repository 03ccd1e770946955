// The fourteen exports: thin doors into the core, all working on the one
// library-wide registry.
#include "Tavrel.h"
#include "broadcast.h"
#include "lifecycle.h"
#include "routing.h"

using tavrel::global_registry;
using tavrel::PluginRecord;

// What every export that may reach plug-in code does first: a host that
// jumped out of an earlier plug-in call left its mark behind, below this
// frame (see platform::forget_marks_below).
#define TAVREL_EXPORT_BEGINS()                                                 \
  tavrel::platform::forget_marks_below(__builtin_frame_address(0))

namespace {

// Shared body of the eight per-feed exports: slot picks the entry point in the claiming plug-in's
// record, and args are passed on as given, so each export decides whether the plug-in also sees
// url.
template <typename Entry, typename... Args>
TavrelResult route_call(const char *url, Entry PluginRecord::*slot,
                        Args... args) {
  // A null url is refused before the registry is searched, so routing never reads a null address.
  if (!url)
    return E_POINTER;
  return tavrel::route(global_registry(), url, slot, args...);
}

} // namespace

TAVREL_API TavrelResult TAVREL_CALL InitializeTavrel(void) {
  TAVREL_EXPORT_BEGINS();
  // Appends to the plug-ins already listed; the result is E_FAIL when the plug-in folder's path
  // cannot be composed, and otherwise the scan's own result.
  return tavrel::load_plugins(global_registry());
}

TAVREL_API TavrelResult TAVREL_CALL StartTavrel(void) {
  TAVREL_EXPORT_BEGINS();
  return tavrel::start_plugins(global_registry());
}

TAVREL_API TavrelResult TAVREL_CALL UninitializeTavrel(void) {
  TAVREL_EXPORT_BEGINS();
  // Refused with E_ILLEGAL_METHOD_CALL when reached from inside a call into a plug-in; otherwise
  // it stops and unloads the plug-ins one at a time from the front.
  return tavrel::tear_down(global_registry());
}

TAVREL_API TavrelResult TAVREL_CALL GetLoginInfo(const char *url,
                                                 LoginInfo *login) {
  TAVREL_EXPORT_BEGINS();
  // Here url only chooses the plug-in; the plug-in gets login alone, as its entry point type takes
  // it.
  return route_call(url, &PluginRecord::GetLoginInfo, login);
}

TAVREL_API TavrelResult TAVREL_CALL SetLoginInfo(const char *url,
                                                 const LoginInfo *login) {
  TAVREL_EXPORT_BEGINS();
  return route_call(url, &PluginRecord::SetLoginInfo, login);
}

TAVREL_API TavrelResult TAVREL_CALL SetRSSFeedInfo(const char *url,
                                                   const RSSFeedInfo *feed) {
  TAVREL_EXPORT_BEGINS();
  // url goes in twice: once to pick the plug-in, and once as the plug-in's own first argument.
  return route_call(url, &PluginRecord::SetRSSFeedInfo, url, feed);
}

TAVREL_API TavrelResult TAVREL_CALL GetRSSFeedInfo(const char *url,
                                                   RSSFeedInfo *feed) {
  TAVREL_EXPORT_BEGINS();
  return route_call(url, &PluginRecord::GetRSSFeedInfo, url, feed);
}

TAVREL_API TavrelResult TAVREL_CALL ReFresh(const char *url) {
  TAVREL_EXPORT_BEGINS();
  return route_call(url, &PluginRecord::ReFresh, url);
}

TAVREL_API TavrelResult TAVREL_CALL GetRSSContent(const char *url) {
  TAVREL_EXPORT_BEGINS();
  return route_call(url, &PluginRecord::GetRSSContent, url);
}

TAVREL_API TavrelResult TAVREL_CALL ParseFinalURL(const char *url, char *buffer,
                                                  int32_t value) {
  TAVREL_EXPORT_BEGINS();
  return route_call(url, &PluginRecord::ParseFinalURL, url, buffer, value);
}

TAVREL_API TavrelResult TAVREL_CALL DeleteRSSFeed(const char *url,
                                                  const char *second,
                                                  const char *third) {
  TAVREL_EXPORT_BEGINS();
  return route_call(url, &PluginRecord::DeleteRSSFeed, url, second, third);
}

TAVREL_API TavrelResult TAVREL_CALL
SetCallbackInterface(IRSSFeedCallback *callback) {
  TAVREL_EXPORT_BEGINS();
  tavrel::hand_out_callback(global_registry(), callback);
  // The plug-ins' results are not looked at, so this answers S_OK even when no plug-in is loaded.
  return S_OK;
}

TAVREL_API TavrelResult TAVREL_CALL FillSheetPage(HPROPSHEETPAGE *pages,
                                                  int32_t *count,
                                                  LanguageSetting language) {
  TAVREL_EXPORT_BEGINS();
  // pages may be null for a count query, but count must point somewhere, since it carries the
  // capacity in and the number filled out.
  if (!count)
    return E_POINTER;
  tavrel::fill_sheet_pages(global_registry(), pages, *count, language);
  return S_OK;
}

TAVREL_API uint32_t TAVREL_CALL GetPluginIdentifier(void) {
  // No TAVREL_EXPORT_BEGINS here: it only reads the OR-ed identifier word and never reaches
  // plug-in code.
  return global_registry().identifier_word();
}
