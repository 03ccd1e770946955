/* What makes a feed of an XML document: RSS 2.0 (and 0.9x), RSS 1.0 (RDF)
 * and Atom 1.0, read from the parser's events. Each complete item goes to the
 * sink at once, its title and link trimmed of surrounding white space. The
 * parsers hand over names split into namespace and local name, and texts in
 * UTF-8. */
#ifndef FEED_READER_H
#define FEED_READER_H

#include <stddef.h>

#include "feed_status.h"
#include "feed_text.h"

typedef void (*FeedItemSink)(void *context, const char *title,
                             const char *link);

typedef enum FeedFormat {
  FEED_FORMAT_UNKNOWN, /* before the root element */
  FEED_FORMAT_RSS2,
  FEED_FORMAT_RSS1,
  FEED_FORMAT_ATOM,
  FEED_FORMAT_NONE /* the root element is none of them */
} FeedFormat;

typedef struct FeedReader {
  FeedItemSink sink;
  void *context;
  FeedFormat format;
  char root[64];       /* the root element's local name, for the message */
  unsigned depth;      /* of the element being read; the root is 1 */
  unsigned item_depth; /* of the item being read; 0 outside items */
  unsigned text_depth; /* of the title or link collecting text; 0 when none */
  int collecting_link; /* the element at text_depth is a link, not a title */
  int has_link;        /* the item's link is set */
  FeedText title;
  FeedText link;
} FeedReader;

void feed_reader_init(FeedReader *reader, FeedItemSink sink, void *context);

/* An element starts. href and rel are its attributes of those names without
 * a namespace, or NULL. */
void feed_reader_start(FeedReader *reader, const char *ns, const char *local,
                       const char *href, const char *rel);

/* Character data, CDATA included. */
void feed_reader_text(FeedReader *reader, const char *text, size_t length);

/* The element that started last ends. */
void feed_reader_end(FeedReader *reader);

/* After the whole document: S_OK, FEED_E_NOT_A_FEED when its root was not a
 * feed's, or FEED_E_SYSTEM when memory ran out. */
TavrelResult feed_reader_finish(FeedReader *reader, FeedStatus *status);

void feed_reader_free(FeedReader *reader);

#endif
