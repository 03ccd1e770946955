/*
 * An example feed plug-in in C that does real work: it fetches RSS 2.0,
 * RSS 1.0 and Atom 1.0 feeds over HTTP and hands their items to the host.
 *
 * - GetPluginInfo claims the sites listed in feed.conf beside the plug-in,
 *   one address key "//HOST[:PORT]/" each (feed_config.h says why that form).
 * - LoadConfigInfo reads feed.conf again and tells the host of every problem
 *   in it through the callback object; the example hosts hand that object
 *   over before StartTavrel for this reason.
 * - GetRSSContent fetches and parses a feed on the caller's thread and
 *   delivers each item, then the result, through the callback object.
 * - ReFresh queues the feed for the plug-in's refresh thread, which does the
 *   same from there: the host's callback runs on that thread.
 * - StopPlugin cancels the transfer in flight, joins the thread and puts the
 *   plug-in's state back to its start.
 *
 * Every failure has a code of the plug-in's own facility (FEED_E_* in
 * example_types.h) and a text, both given to the callback's feed_done and
 * the code returned. Linux: libcurl and expat; Windows: WinHTTP and XmlLite,
 * both part of the system.
 *
 * Build it with tavrel_add_plugin(feed feed_plugin.c ...) as
 * examples/CMakeLists.txt does, and put feed.conf beside it.
 */
#include <string.h>

#include "TavrelPlugin.h"
#include "example_threads.h"
#include "example_types.h"
#include "feed_config.h"
#include "feed_fetch.h"
#include "feed_parse.h"
#include "feed_worker.h"

#define FEED_IDENTIFIER 0x0004u

/* What the host's threads and the refresh thread share. */
static struct {
  ExampleLock lock;
  IRSSFeedCallback *host;
  unsigned timeout_seconds;
  char loaded_keys[TAVREL_KEY_LIST_SIZE]; /* what GetPluginInfo claimed */
} plugin = {.lock = EXAMPLE_LOCK_INITIALIZER,
            .timeout_seconds = FEED_DEFAULT_TIMEOUT};

static IRSSFeedCallback *current_host(void) {
  IRSSFeedCallback *host;
  example_lock(&plugin.lock);
  host = plugin.host;
  example_unlock(&plugin.lock);
  return host;
}

static unsigned current_timeout(void) {
  unsigned seconds;
  example_lock(&plugin.lock);
  seconds = plugin.timeout_seconds;
  example_unlock(&plugin.lock);
  return seconds;
}

static void notify(void *context, const char *text) {
  IRSSFeedCallback *host = (IRSSFeedCallback *)context;
  if (FEED_CALLBACK_HAS(host, plugin_notice))
    host->plugin_notice(host, FEED_E_CONFIG, text);
}

/* One feed's delivery to the host. */
typedef struct Delivery {
  IRSSFeedCallback *host;
  const char *url;
  uint32_t items;
} Delivery;

static void deliver_item(void *context, const char *title, const char *link) {
  Delivery *delivery = (Delivery *)context;
  FeedItem item;
  item.cbSize = sizeof item;
  item.title = title;
  item.link = link;
  ++delivery->items;
  if (FEED_CALLBACK_HAS(delivery->host, feed_item))
    delivery->host->feed_item(delivery->host, delivery->url, &item);
}

/* Fetches and parses url, hands its items and then its result to the host,
 * and returns the result. */
static TavrelResult fetch_and_deliver(const char *url, FeedFetcher *fetcher) {
  Delivery delivery;
  FeedText body = {NULL, 0, 0, 0};
  FeedStatus status;
  delivery.host = current_host();
  delivery.url = url;
  delivery.items = 0;
  if (!fetcher)
    feed_fail(&status, FEED_E_SYSTEM, "out of memory starting a fetch");
  else if (feed_fetch(fetcher, url, current_timeout(), &body, &status) == S_OK)
    feed_parse(feed_text_string(&body), body.length, deliver_item, &delivery,
               &status);
  feed_text_free(&body);
  if (FEED_CALLBACK_HAS(delivery.host, feed_done))
    delivery.host->feed_done(delivery.host, url, status.result, delivery.items,
                             status.text);
  return status.result;
}

static void refresh_on_thread(const char *url, FeedFetcher *fetcher) {
  fetch_and_deliver(url, fetcher);
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetPluginInfo(PluginInfo *info) {
  FeedConfig config;
  if (info->cbSize < sizeof(PluginInfo))
    return E_FAIL;
  if (!feed_fetch_startup())
    return FEED_E_SYSTEM;
  feed_read_config(&config, NULL, NULL);
  info->dwIdentifier = FEED_IDENTIFIER;
  strcpy(info->szKeyList, config.key_list);
  example_lock(&plugin.lock);
  strcpy(plugin.loaded_keys, config.key_list);
  example_unlock(&plugin.lock);
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL LoadConfigInfo(void) {
  IRSSFeedCallback *host = current_host();
  FeedConfig config;
  unsigned problems = feed_read_config(&config, notify, host);
  int sites_changed;
  example_lock(&plugin.lock);
  plugin.timeout_seconds = config.timeout_seconds;
  sites_changed = strcmp(config.key_list, plugin.loaded_keys) != 0;
  example_unlock(&plugin.lock);
  if (sites_changed)
    notify(host, "the sites in feed.conf changed since the plug-in was "
                 "loaded: they take effect at the next InitializeTavrel");
  return problems ? FEED_E_CONFIG : S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL
SetCallbackInterface(IRSSFeedCallback *callback) {
  example_lock(&plugin.lock);
  plugin.host = callback;
  example_unlock(&plugin.lock);
  return S_OK;
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL GetRSSContent(const char *url) {
  FeedFetcher *fetcher = feed_fetcher_create();
  TavrelResult result = fetch_and_deliver(url, fetcher);
  feed_fetcher_destroy(fetcher);
  return result;
}

/* Queues the feed and returns: the result comes to the callback's
 * feed_done, from the refresh thread. */
TAVREL_PLUGIN_API TavrelResult TAVREL_CALL ReFresh(const char *url) {
  FeedStatus status;
  if (!FEED_CALLBACK_HAS(current_host(), feed_done))
    return FEED_E_NO_CALLBACK; /* no way to give the answer */
  return feed_worker_queue(url, refresh_on_thread, &status);
}

TAVREL_PLUGIN_API TavrelResult TAVREL_CALL StopPlugin(void) {
  feed_worker_stop();
  example_lock(&plugin.lock);
  plugin.host = NULL;
  plugin.timeout_seconds = FEED_DEFAULT_TIMEOUT;
  example_unlock(&plugin.lock);
  feed_fetch_cleanup();
  return S_OK;
}
