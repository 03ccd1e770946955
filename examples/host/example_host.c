/*
 * An example host, in C, that walks through every Tavrel call. It loads the
 * plug-ins from the WebPlugins folder beside it, hands them its callback
 * object, starts them, routes a few feed addresses to them, collects their
 * property pages and tears them down, saying at each step what it did and
 * what came back. feed_host.c is the host that reads real feeds.
 *
 *   tavrel-example-host [ADDRESS...]
 *
 * With addresses, it asks for the content of each; without, of three samples.
 */
#include <stdio.h>
#include <string.h>

#include "Tavrel.h"
#include "example_types.h"
#include "result_names.h"

#if defined(_WIN32)
#include <commctrl.h>
#endif

/* The code's name, or the code in hex when it is a plug-in's own. */
static const char *result_name(TavrelResult result) {
  static char hex[16];
  if (tavrel_result_name(result))
    return tavrel_result_name(result);
  snprintf(hex, sizeof hex, "0x%08lx", (unsigned long)(uint32_t)result);
  return hex;
}

/* What a routed call's result means to the host. */
static const char *routed_meaning(TavrelResult result) {
  if (tavrel_routing_words(result))
    return tavrel_routing_words(result);
  return result < 0 ? "the plug-in reports a failure" : "done by the plug-in";
}

static void routed(const char *call, const char *url, TavrelResult result) {
  printf("  %s(%s): %s, %s\n", call, url, result_name(result),
         routed_meaning(result));
}

/* The callbacks print at once: the toy plug-ins call back only from inside
 * the host's own calls, on its thread (feed_host.c shows the pattern for
 * plug-ins that call back from threads of their own). */
static void TAVREL_CALL feed_item(IRSSFeedCallback *self, const char *url,
                                  const FeedItem *item) {
  (void)self;
  printf("  (host: an item of %s: \"%s\" at %s)\n", url, item->title,
         item->link);
}

static void TAVREL_CALL feed_done(IRSSFeedCallback *self, const char *url,
                                  TavrelResult result, uint32_t items,
                                  const char *text) {
  (void)self;
  printf("  (host: %s delivered, %lu item(s), %s%s%s)\n", url,
         (unsigned long)items, result_name(result), *text ? ": " : "", text);
}

static void TAVREL_CALL plugin_notice(IRSSFeedCallback *self,
                                      TavrelResult result, const char *text) {
  (void)self;
  printf("  (host: a plug-in says %s: %s)\n", result_name(result), text);
}

static IRSSFeedCallback callback = {sizeof(IRSSFeedCallback), feed_item,
                                    feed_done, plugin_notice};

static void collect_pages(void) {
  HPROPSHEETPAGE pages[16];
  int32_t count = 0, i;
  FillSheetPage(NULL, &count, 0);
  printf("  %ld plug-in(s) offer a page\n", (long)count);
  count = (int32_t)(sizeof pages / sizeof pages[0]);
  FillSheetPage(pages, &count, 0);
  for (i = 0; i < count; ++i) {
#if defined(_WIN32)
    /* A real host adds them to its property sheet, which then owns them. */
    printf("  page %ld: %s\n", (long)i + 1,
           pages[i] ? "a property sheet page" : "none");
    if (pages[i])
      DestroyPropertySheetPage(pages[i]);
#else
    printf("  page %ld: \"%s\"\n", (long)i + 1,
           pages[i] ? pages[i]->title : "(none)");
#endif
  }
}

int main(int argc, char **argv) {
  static const char *const samples[] = {"https://news.example.com/world/rss",
                                        "https://podcasts.example.net/show/42",
                                        "https://unknown.example/feed"};
  const char *const *addresses = samples;
  int address_count = (int)(sizeof samples / sizeof samples[0]), i;
  struct RSSFeedInfo feed = {"Forty-two minutes"};
  char final_url[256];
  TavrelResult result;

  if (argc > 1) {
    addresses = (const char *const *)argv + 1;
    address_count = argc - 1;
  }
  printf("Tavrel %s: loading the plug-ins in the WebPlugins folder beside "
         "this program\n",
         TAVREL_VERSION);
  result = InitializeTavrel();
  printf("  InitializeTavrel: %s\n", result_name(result));
  if (result == S_PLUGIN_NONE) {
    printf("  there is nothing to load: no WebPlugins folder, or no plug-in "
           "in it\n");
    return 1;
  }
  if (result == E_FAIL)
    printf("  a plug-in raised an exception while loading: the plug-ins "
           "loaded before it work, later ones were not loaded\n");
  printf("  identifier bits of the plug-ins: 0x%08lx\n",
         (unsigned long)GetPluginIdentifier());

  printf("\nHanding them the host's callback object, first, so that they "
         "can tell of problems with their configuration\n");
  printf("  SetCallbackInterface: %s\n",
         result_name(SetCallbackInterface(&callback)));

  printf("\nStarting them: each loads its configuration\n");
  printf("  StartTavrel: %s\n", result_name(StartTavrel()));

  printf("\nAsking for feed content: each address goes to the plug-in whose "
         "key occurs in it\n");
  for (i = 0; i < address_count; ++i) {
    const char *url = addresses[i];
    routed("GetRSSContent", url, GetRSSContent(url));
  }

  printf("\nOther per-feed calls\n");
  routed("SetRSSFeedInfo", samples[1], SetRSSFeedInfo(samples[1], &feed));
  result = ParseFinalURL("feed://news.example.org/rss", final_url,
                         (int32_t)sizeof final_url);
  routed("ParseFinalURL", "feed://news.example.org/rss", result);
  if (result == S_OK)
    printf("    final address: %s\n", final_url);
  routed("ReFresh", samples[1], ReFresh(samples[1]));

  printf("\nCollecting the plug-ins' property pages\n");
  collect_pages();

  printf("\nTearing down: each plug-in is stopped and unloaded\n");
  printf("  UninitializeTavrel: %s\n", result_name(UninitializeTavrel()));
  routed("GetRSSContent", samples[0], GetRSSContent(samples[0]));
  return 0;
}
