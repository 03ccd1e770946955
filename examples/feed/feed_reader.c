/*
 * Turns a parser's element and text events into feed items and hands each one to the sink. The
 * root element picks the format, and the format decides which namespace marks its own elements and
 * whether items are "entry" or "item". Three depth fields track where the reader is: the current
 * element, the open item, and the title or link gathering text. The order of calls is init, then
 * start, text and end for each parser event, then finish, then free.
 */
#include "feed_reader.h"

#include <string.h>

#define RDF_NAMESPACE "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
#define RSS1_NAMESPACE "http://purl.org/rss/1.0/"
#define RSS090_NAMESPACE "http://my.netscape.com/rdf/simple/0.9/"
#define ATOM_NAMESPACE "http://www.w3.org/2005/Atom"

void feed_reader_init(FeedReader *reader, FeedItemSink sink, void *context) {
  /* Zeroing leaves format at FEED_FORMAT_UNKNOWN, every depth at 0 and both FeedTexts empty with
     NULL storage. */
  memset(reader, 0, sizeof *reader);
  reader->sink = sink;
  reader->context = context;
}

/* The namespace of the format's own elements. */
static int in_format_namespace(const FeedReader *reader, const char *ns) {
  switch (reader->format) {
  case FEED_FORMAT_RSS2:
    /* RSS 2.0 elements carry no namespace, so the parser passes an empty string. */
    return ns[0] == '\0';
  case FEED_FORMAT_RSS1:
    return strcmp(ns, RSS1_NAMESPACE) == 0 || strcmp(ns, RSS090_NAMESPACE) == 0;
  case FEED_FORMAT_ATOM:
    return strcmp(ns, ATOM_NAMESPACE) == 0;
  default:
    return 0;
  }
}

static void read_root(FeedReader *reader, const char *ns, const char *local) {
  if (ns[0] == '\0' && strcmp(local, "rss") == 0)
    reader->format = FEED_FORMAT_RSS2;
  else if (strcmp(ns, RDF_NAMESPACE) == 0 && strcmp(local, "RDF") == 0)
    reader->format = FEED_FORMAT_RSS1;
  else if (strcmp(ns, ATOM_NAMESPACE) == 0 && strcmp(local, "feed") == 0)
    reader->format = FEED_FORMAT_ATOM;
  else
    reader->format = FEED_FORMAT_NONE;
  /* Copies at most 63 bytes; the last byte stays 0 from init, so a longer name is cut but still
     terminated. */
  strncpy(reader->root, local, sizeof reader->root - 1);
}

/* An Atom link that points to the entry itself: rel "alternate", or none. */
static int is_alternate(const char *rel) {
  return !rel || rel[0] == '\0' || strcmp(rel, "alternate") == 0;
}

void feed_reader_start(FeedReader *reader, const char *ns, const char *local,
                       const char *href, const char *rel) {
  /* Counted before any early return, so every start pairs with the decrement in feed_reader_end,
     even for elements that are skipped. */
  ++reader->depth;
  if (reader->depth == 1) {
    read_root(reader, ns, local);
    return;
  }
  /* Skips elements of other namespaces, and elements nested in a title or link being gathered,
     though their text still reaches the title or link through feed_reader_text. */
  if (!in_format_namespace(reader, ns) || reader->text_depth)
    return;
  if (!reader->item_depth) {
    /* Matched at any depth below the root, since RSS 2.0 items sit inside channel while RSS 1.0
       items sit beside it. */
    if (strcmp(local, reader->format == FEED_FORMAT_ATOM ? "entry" : "item") ==
        0) {
      reader->item_depth = reader->depth;
      reader->has_link = 0;
      feed_text_clear(&reader->title);
      feed_text_clear(&reader->link);
    }
    return;
  }
  /* Only direct children of the item count: with the item at depth 3, a title must be at depth 4. */
  if (reader->depth != reader->item_depth + 1)
    return;
  if (strcmp(local, "title") == 0) {
    feed_text_clear(&reader->title);
    reader->text_depth = reader->depth;
    reader->collecting_link = 0;
  } else if (strcmp(local, "link") == 0 && !reader->has_link) {
    /* RSS links carry the address as element text; Atom links carry it in href. */
    if (reader->format != FEED_FORMAT_ATOM) {
      reader->text_depth = reader->depth;
      reader->collecting_link = 1;
    } else if (href && is_alternate(rel)) {
      feed_text_append(&reader->link, href, strlen(href));
      reader->has_link = 1;
    }
  }
}

void feed_reader_text(FeedReader *reader, const char *text, size_t length) {
  if (reader->text_depth)
    feed_text_append(reader->collecting_link ? &reader->link : &reader->title,
                     text, length);
}

void feed_reader_end(FeedReader *reader) {
  /* Tested before item_depth because an open title or link is one level deeper than its item, so
     the two never match the same end. */
  if (reader->text_depth == reader->depth) {
    reader->text_depth = 0;
    /* An RSS link counts as set only once its element closes. */
    if (reader->collecting_link)
      reader->has_link = 1;
  } else if (reader->item_depth == reader->depth) {
    reader->item_depth = 0;
    feed_text_trim(&reader->title);
    feed_text_trim(&reader->link);
    /* The sink is called even when the item had no title or link, and both then come through as
       "". */
    reader->sink(reader->context, feed_text_string(&reader->title),
                 feed_text_string(&reader->link));
  }
  --reader->depth;
}

TavrelResult feed_reader_finish(FeedReader *reader, FeedStatus *status) {
  /* Memory failure is reported ahead of the format check. */
  if (reader->title.out_of_memory || reader->link.out_of_memory)
    return feed_fail(status, FEED_E_SYSTEM, "out of memory reading the feed");
  if (reader->format == FEED_FORMAT_NONE)
    return feed_fail(status, FEED_E_NOT_A_FEED,
                     "not a feed: the document is <%s>, not RSS or Atom",
                     reader->root);
  return feed_succeed(status);
}

void feed_reader_free(FeedReader *reader) {
  feed_text_free(&reader->title);
  feed_text_free(&reader->link);
}
