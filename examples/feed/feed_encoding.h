/* Which encoding a feed document is in: its byte order mark, else the
 * encoding its XML declaration names, else UTF-8. The plug-in reads the
 * encodings below on every platform, whatever its XML parser takes. */
#ifndef FEED_ENCODING_H
#define FEED_ENCODING_H

#include <stddef.h>

#include "feed_status.h"

typedef enum FeedEncoding {
  FEED_UTF8,
  FEED_UTF16LE,
  FEED_UTF16BE,
  FEED_LATIN1, /* ISO-8859-1 */
  FEED_CP1252, /* windows-1252 */
  FEED_ASCII
} FeedEncoding;

/* The encoding an XML declaration's name stands for (any case, the usual
 * aliases); 0 when the plug-in does not read it. */
int feed_encoding_named(const char *name, FeedEncoding *encoding);

/* What every parser checks first. Sets *encoding and *bom_length (the byte
 * order mark's bytes, to skip); fails with FEED_E_ENCODING, naming the
 * encoding, when the declaration names one the plug-in does not read, and
 * with FEED_E_NOT_A_FEED when the document opens as an HTML page
 * ("<!DOCTYPE html" or "<html", any case, after white space). */
TavrelResult feed_check_opening(const char *bytes, size_t length,
                                FeedEncoding *encoding, size_t *bom_length,
                                FeedStatus *status);

/* The code points of windows-1252's bytes 0x80 to 0x9F; the five bytes it
 * leaves undefined map to the C1 controls of the same value. */
extern const unsigned short feed_cp1252_high[32];

#endif
