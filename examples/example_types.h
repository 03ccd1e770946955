/*
 * example_types.h - what the example host and the example plug-ins agree on.
 *
 * Tavrel passes these types between host and plug-ins without looking inside;
 * their layouts are the host's to define. A real host publishes a header like
 * this one for the authors of its plug-ins.
 */
#ifndef TAVREL_EXAMPLE_TYPES_H
#define TAVREL_EXAMPLE_TYPES_H

#include <stdint.h>

/* What the host knows of a feed, handed to SetRSSFeedInfo. */
struct RSSFeedInfo {
  char title[128];
};

/* The host's callback object: a plug-in that finds new items in a feed tells
 * the host through it. */
struct IRSSFeedCallback {
  void (*feed_updated)(struct IRSSFeedCallback *self, const char *url,
                       uint32_t new_items);
};

#if !defined(_WIN32)
/* Outside Windows a property page is an object of the host's kind too: here,
 * a title the host lists in its settings dialog. */
struct TavrelPropSheetPage {
  const char *title;
};
#endif

#endif
