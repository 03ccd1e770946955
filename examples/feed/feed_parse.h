/* Reading a feed document, whatever its format and encoding, with the
 * platform's XML parser: expat on Linux, XmlLite on Windows. */
#ifndef FEED_PARSE_H
#define FEED_PARSE_H

#include <stddef.h>

#include "feed_reader.h"
#include "feed_status.h"

/* Hands each item of the document to sink and returns S_OK, or fails with
 * FEED_E_ENCODING, FEED_E_MALFORMED, FEED_E_NOT_A_FEED or FEED_E_SYSTEM. Items
 * before a failure have been handed over already. */
TavrelResult feed_parse(const char *bytes, size_t length, FeedItemSink sink,
                        void *context, FeedStatus *status);

#endif
