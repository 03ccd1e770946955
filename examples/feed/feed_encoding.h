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

/* Sets *encoding and *bom_length (the byte order mark's bytes, to skip).
 * Fails with FEED_E_ENCODING, naming the encoding, when the declaration names
 * one the plug-in does not read. */
TavrelResult feed_detect_encoding(const char *bytes, size_t length,
                                  FeedEncoding *encoding, size_t *bom_length,
                                  FeedStatus *status);

/* Whether a document in an ASCII-compatible encoding opens as an HTML page
 * ("<!DOCTYPE html" or "<html", any case, after white space). */
int feed_looks_like_html(const char *bytes, size_t length);

/* The code points of windows-1252's bytes 0x80 to 0x9F; the five bytes it
 * leaves undefined map to the C1 controls of the same value. */
extern const unsigned short feed_cp1252_high[32];

#endif
