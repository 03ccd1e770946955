// An example feed plug-in in C++: podcast hosts.
//
// - GetPluginInfo claims one address key and one identifier bit.
// - LoadConfigInfo sets up the plug-in's state; StopPlugin tears it down.
// - SetCallbackInterface keeps the host's callback object, through which it
//   hands the host a feed's episodes. The host may hand it over before or
//   after StartTavrel, so it is kept apart from the state.
// - SetRSSFeedInfo, GetRSSContent and DeleteRSSFeed are the routed calls it
//   serves; it remembers which feeds the host asked about.
// - CallPropertyPage offers a settings page: a Windows property sheet page,
//   or elsewhere a page of the host's kind (example_types.h).
//
// Build it with tavrel_add_plugin(podcast podcast_plugin.cpp).
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "TavrelPlugin.h"
#include "example_types.h"

#if defined(_WIN32)
#include <commctrl.h>
#endif

namespace {

struct PodcastState {
  std::set<std::string> feeds;
};

std::unique_ptr<PodcastState> state;
IRSSFeedCallback *host;

} // namespace

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetPluginInfo(PluginInfo *info) {
  if (info->cbSize < sizeof(PluginInfo))
    return E_FAIL;
  info->dwIdentifier = 0x0002;
  std::strcpy(info->szKeyList, "podcasts.example.net");
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL LoadConfigInfo(void) {
  state = std::make_unique<PodcastState>();
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL
SetCallbackInterface(IRSSFeedCallback *callback) {
  host = callback;
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL
SetRSSFeedInfo(const char *url, const RSSFeedInfo *feed) {
  if (!state)
    return E_FAIL; // StartTavrel has not run
  if (!feed)
    return E_POINTER;
  state->feeds.insert(url);
  std::printf("podcast: %s is \"%s\"\n", url, feed->title);
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetRSSContent(const char *url) {
  if (!state)
    return E_FAIL;
  state->feeds.insert(url);
  // A real plug-in fetches the episode list here (see feed/); this one
  // makes up one episode per feed it knows.
  const std::string title = "Episode " + std::to_string(state->feeds.size());
  const std::string link = std::string(url) + "#" + title.substr(8);
  const FeedItem episode = {sizeof(FeedItem), title.c_str(), link.c_str()};
  if (FEED_CALLBACK_HAS(host, feed_item))
    host->feed_item(host, url, &episode);
  if (FEED_CALLBACK_HAS(host, feed_done))
    host->feed_done(host, url, S_OK, 1, "");
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL DeleteRSSFeed(const char *url,
                                                         const char *,
                                                         const char *) {
  if (!state)
    return E_FAIL;
  state->feeds.erase(url);
  return S_OK;
}

#if defined(_WIN32)
namespace {

// An empty dialog, built in memory, for the page to show.
struct PageTemplate {
  DLGTEMPLATE dialog;
  WORD menu, window_class, title;
};

} // namespace

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL
CallPropertyPage(HPROPSHEETPAGE *page, LanguageSetting) {
  static PageTemplate page_template = {
      {WS_CHILD | DS_CONTROL, 0, 0, 0, 0, 200, 100}, 0, 0, 0};
  PROPSHEETPAGEA sheet = {};
  sheet.dwSize = sizeof sheet;
  sheet.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  sheet.pResource = &page_template.dialog;
  sheet.pszTitle = "Podcasts";
  *page = CreatePropertySheetPageA(&sheet);
  return *page ? S_OK : E_FAIL;
}
#else
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL
CallPropertyPage(HPROPSHEETPAGE *page, LanguageSetting) {
  static TavrelPropSheetPage settings = {"Podcasts"};
  *page = &settings;
  return S_OK;
}
#endif

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL StopPlugin(void) {
  state.reset();
  host = nullptr;
  return S_OK;
}
