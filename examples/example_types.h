/*
 * example_types.h - what the example hosts and the example plug-ins agree on.
 *
 * Tavrel passes these types between host and plug-ins without looking inside;
 * their layouts are the host's to define. A real host publishes a header like
 * this one for the authors of its plug-ins. Include it after Tavrel.h (hosts)
 * or TavrelPlugin.h (plug-ins).
 */
#ifndef TAVREL_EXAMPLE_TYPES_H
#define TAVREL_EXAMPLE_TYPES_H

#if !defined(TAVREL_H)
#error "include Tavrel.h or TavrelPlugin.h before example_types.h"
#endif

#include <stddef.h>
#include <stdint.h>

/* What the host knows of a feed, handed to SetRSSFeedInfo. */
struct RSSFeedInfo {
  char title[128];
};

/* One item of a feed, as a plug-in hands it to the host. Texts are UTF-8, ""
 * when the feed gives none, and valid for the call only. */
typedef struct FeedItem {
  uint32_t cbSize; /* sizeof(FeedItem) as the plug-in built it */
  const char *title;
  const char *link;
} FeedItem;

/*
 * The host's callback object, handed to every plug-in by SetCallbackInterface.
 *
 * Threads: a plug-in may call it from any thread of its own, until its
 * StopPlugin returns; the object stays valid until then. A member must not
 * call Tavrel (a callback may arrive while the host is inside
 * UninitializeTavrel), and should not block on a lock the host holds across
 * a Tavrel call: the example hosts queue what arrives and act on it on their
 * own thread.
 *
 * Growing: members are only ever added at the end. The host sets cbSize to
 * sizeof(IRSSFeedCallback) as it knows it; a plug-in calls a member only when
 * FEED_CALLBACK_HAS says the host's object has it.
 */
struct IRSSFeedCallback {
  uint32_t cbSize;
  /* An item of the feed at url. */
  void(TAVREL_CALL *feed_item)(struct IRSSFeedCallback *self, const char *url,
                               const FeedItem *item);
  /* The end of one delivery for url: its result (S_OK, or a failure code with
   * text saying why) and the number of items delivered. */
  void(TAVREL_CALL *feed_done)(struct IRSSFeedCallback *self, const char *url,
                               TavrelResult result, uint32_t items,
                               const char *text);
  /* Something the plug-in tells the host that concerns no one feed, such as a
   * problem with its configuration. */
  void(TAVREL_CALL *plugin_notice)(struct IRSSFeedCallback *self,
                                   TavrelResult result, const char *text);
};

/* Whether the host's callback object has member (a name above). */
#define FEED_CALLBACK_HAS(callback, member)                                    \
  ((callback) != NULL &&                                                       \
   (callback)->cbSize >= offsetof(struct IRSSFeedCallback, member) +           \
                             sizeof((callback)->member) &&                     \
   (callback)->member != NULL)

/* The failures of the example feed plug-in, in a facility of its own. */
#define FEED_FACILITY 0x0F5
#define FEED_E_ADDRESS TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 1)
#define FEED_E_CONNECT TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 2)
#define FEED_E_HTTP_STATUS TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 3)
#define FEED_E_TRANSFER TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 4)
#define FEED_E_TOO_LARGE TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 5)
#define FEED_E_ENCODING TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 6)
#define FEED_E_MALFORMED TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 7)
#define FEED_E_NOT_A_FEED TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 8)
#define FEED_E_CANCELLED TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 9)
#define FEED_E_NO_CALLBACK TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 10)
#define FEED_E_CONFIG TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 11)
#define FEED_E_SYSTEM TAVREL_PLUGIN_FAILURE(FEED_FACILITY, 12)

#if !defined(_WIN32)
/* Outside Windows a property page is an object of the host's kind too: here,
 * a title the host lists in its settings dialog. */
struct TavrelPropSheetPage {
  const char *title;
};
#endif

#endif
