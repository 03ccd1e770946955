/*
 * Works out which encoding a fetched feed document is in and rejects documents that open as HTML
 * pages. feed_check_opening runs detect_encoding, which checks byte order marks and UTF-16
 * patterns before falling back to the XML declaration read by declared_encoding and named through
 * feed_encoding_named, and then looks_like_html. Failures are written to the caller's FeedStatus.
 */
#include "feed_encoding.h"

#include <string.h>

const unsigned short feed_cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

/* Folds only a to lower case, so b must be a lower-case table name; "UTF-8" matches "utf-8", but
   "utf-8x" does not, since both strings must end together. */
static int same_name(const char *a, const char *b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? (char)(*a - 'A' + 'a') : *a;
    if (x != *b)
      return 0;
  }
  return *a == *b;
}

int feed_encoding_named(const char *name, FeedEncoding *encoding) {
  static const struct {
    const char *name;
    FeedEncoding encoding;
  } names[] = {
      {"utf-8", FEED_UTF8},       {"utf8", FEED_UTF8},
      {"utf-16", FEED_UTF16LE},   {"utf-16le", FEED_UTF16LE},
      {"utf-16be", FEED_UTF16BE}, {"iso-8859-1", FEED_LATIN1},
      {"iso8859-1", FEED_LATIN1}, {"iso_8859-1", FEED_LATIN1},
      {"latin1", FEED_LATIN1},    {"latin-1", FEED_LATIN1},
      {"l1", FEED_LATIN1},        {"windows-1252", FEED_CP1252},
      {"cp1252", FEED_CP1252},    {"x-cp1252", FEED_CP1252},
      {"us-ascii", FEED_ASCII},   {"ascii", FEED_ASCII},
  };
  size_t i;
  for (i = 0; i < sizeof names / sizeof names[0]; ++i) {
    if (same_name(name, names[i].name)) {
      *encoding = names[i].encoding;
      return 1;
    }
  }
  return 0;
}

/* Copies the encoding pseudo-attribute of an XML declaration at the start of
 * an ASCII-compatible document into name; 0 when there is none. */
static int declared_encoding(const char *bytes, size_t length, char *name,
                             size_t capacity) {
  const char *end, *at;
  size_t name_length;
  char quote;
  /* The declaration must open the document; only text before the first ">" is searched. */
  if (length < 6 || memcmp(bytes, "<?xml", 5) != 0)
    return 0;
  end = (const char *)memchr(bytes, '>', length);
  if (!end)
    return 0;
  for (at = bytes + 5; at + 8 < end; ++at) {
    if (memcmp(at, "encoding", 8) != 0)
      continue;
    at += 8;
    /* Blanks and "=" are skipped in any mix, so encoding = "x" and encoding="x" both read. */
    while (at < end && (*at == ' ' || *at == '=' || *at == '\t'))
      ++at;
    if (at >= end || (*at != '"' && *at != '\''))
      return 0;
    quote = *at++;
    for (name_length = 0; at + name_length < end && at[name_length] != quote;
         ++name_length) {
    }
    /* An empty name, or one too long for name, counts as no declaration, leaving the default. */
    if (name_length == 0 || name_length >= capacity)
      return 0;
    memcpy(name, at, name_length);
    name[name_length] = '\0';
    return 1;
  }
  return 0;
}

static TavrelResult detect_encoding(const char *bytes, size_t length,
                                    FeedEncoding *encoding, size_t *bom_length,
                                    FeedStatus *status) {
  const unsigned char *b = (const unsigned char *)bytes;
  char name[64];
  *bom_length = 0;
  *encoding = FEED_UTF8;
  /* UTF-16 is told by its mark or, unmarked, by a "<" next to a zero byte, whose side gives the
     byte order; every other document is read as ASCII-compatible. */
  if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    *bom_length = 2;
    *encoding = FEED_UTF16LE;
  } else if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    *bom_length = 2;
    *encoding = FEED_UTF16BE;
  } else if (length >= 2 && b[0] == '<' && b[1] == 0) {
    *encoding = FEED_UTF16LE;
  } else if (length >= 2 && b[0] == 0 && b[1] == '<') {
    *encoding = FEED_UTF16BE;
  } else {
    if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
      *bom_length = 3;
    /* The declaration is looked for after any UTF-8 mark; a name the plug-in does not read fails,
       while no declaration keeps UTF-8. */
    if (declared_encoding(bytes + *bom_length, length - *bom_length, name,
                          sizeof name) &&
        !feed_encoding_named(name, encoding))
      return feed_fail(status, FEED_E_ENCODING,
                       "the feed is in %s, which this plug-in does not read "
                       "(it reads UTF-8, UTF-16, ISO-8859-1 and "
                       "windows-1252)",
                       name);
    /* A UTF-8 mark wins over the declaration, as in XML itself. */
    if (*bom_length == 3)
      *encoding = FEED_UTF8;
  }
  return feed_succeed(status);
}

static int looks_like_html(const char *bytes, size_t length) {
  static const char *const openings[] = {"<!doctype html", "<html"};
  size_t at = 0, i, j;
  /* Case-insensitive prefix match after a UTF-8 mark and white space: "  <HTML>" matches "<html";
     a document ending before the whole opening does not match. */
  if (length >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
    at = 3;
  while (at < length && (bytes[at] == ' ' || bytes[at] == '\t' ||
                         bytes[at] == '\r' || bytes[at] == '\n'))
    ++at;
  for (i = 0; i < sizeof openings / sizeof openings[0]; ++i) {
    const char *opening = openings[i];
    for (j = 0; opening[j] && at + j < length; ++j) {
      char c = bytes[at + j];
      if (c >= 'A' && c <= 'Z')
        c = (char)(c - 'A' + 'a');
      if (c != opening[j])
        break;
    }
    if (!opening[j])
      return 1;
  }
  return 0;
}

TavrelResult feed_check_opening(const char *bytes, size_t length,
                                FeedEncoding *encoding, size_t *bom_length,
                                FeedStatus *status) {
  /* detect_encoding's failure text is already in status. */
  if (detect_encoding(bytes, length, encoding, bom_length, status) != S_OK)
    return status->result;
  /* A page in UTF-16 is rare enough to be left to the root element check. */
  if (*encoding != FEED_UTF16LE && *encoding != FEED_UTF16BE &&
      looks_like_html(bytes, length))
    return feed_fail(status, FEED_E_NOT_A_FEED,
                     "not a feed: the server sent an HTML page");
  return S_OK;
}
