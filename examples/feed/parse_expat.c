/* feed_parse with expat. Expat reads UTF-8, UTF-16, ISO-8859-1 and US-ASCII
 * itself; windows-1252, and other names for ISO-8859-1, come through its
 * unknown-encoding handler. */
#include <expat.h>
#include <string.h>

#include "feed_encoding.h"
#include "feed_parse.h"

/* Expat joins a name's namespace and local name with this byte. */
#define NAMESPACE_SEPARATOR '\x01'

/* Expat calls this for an encoding name it does not read itself; only Latin-1, windows-1252 and
   ASCII are accepted, each as a 256-entry table from byte to character, and any other name makes
   the parse fail. */
static int XMLCALL single_byte_encoding(void *unused, const XML_Char *name,
                                        XML_Encoding *info) {
  FeedEncoding encoding;
  int byte;
  (void)unused;
  if (!feed_encoding_named(name, &encoding) ||
      (encoding != FEED_LATIN1 && encoding != FEED_CP1252 &&
       encoding != FEED_ASCII))
    return XML_STATUS_ERROR;
  /* Start from the Latin-1 identity, so byte 0xE9 maps to U+00E9; ASCII and Latin-1 stop here. */
  for (byte = 0; byte < 256; ++byte)
    info->map[byte] = byte;
  if (encoding == FEED_CP1252) {
    /* windows-1252 differs from Latin-1 only in 0x80 to 0x9F, so byte 0x85 takes
       feed_cp1252_high[5]. */
    for (byte = 0x80; byte < 0xA0; ++byte)
      info->map[byte] = feed_cp1252_high[byte - 0x80];
  }
  /* Every byte is one character in the table, so no converter or release function is needed. */
  info->data = NULL;
  info->convert = NULL;
  info->release = NULL;
  return XML_STATUS_OK;
}

/* Splits expat's "namespace<separator>local" in place of a copy. */
static const char *split_name(const char *name, char *ns, size_t capacity) {
  const char *separator = strchr(name, NAMESPACE_SEPARATOR);
  size_t length;
  if (!separator) {
    ns[0] = '\0';
    return name;
  }
  length = (size_t)(separator - name);
  /* A namespace that does not fit is cut: with capacity 256, a 300-byte namespace keeps its first
     255 bytes. */
  if (length >= capacity)
    length = capacity - 1;
  memcpy(ns, name, length);
  ns[length] = '\0';
  return separator + 1;
}

static void XMLCALL element_start(void *context, const XML_Char *name,
                                  const XML_Char **attributes) {
  const char *href = NULL, *rel = NULL, *local;
  char ns[256];
  /* Expat lists attributes as name and value pairs ending with a null name; a namespaced attribute
     carries the separator in its name, so only unprefixed href and rel match. */
  for (; attributes[0]; attributes += 2) {
    if (strcmp(attributes[0], "href") == 0)
      href = attributes[1];
    else if (strcmp(attributes[0], "rel") == 0)
      rel = attributes[1];
  }
  local = split_name(name, ns, sizeof ns);
  feed_reader_start((FeedReader *)context, ns, local, href, rel);
}

static void XMLCALL element_end(void *context, const XML_Char *name) {
  (void)name;
  feed_reader_end((FeedReader *)context);
}

static void XMLCALL character_data(void *context, const XML_Char *text,
                                   int length) {
  /* The text is not null-terminated and may come in several pieces, so the length is passed along. */
  feed_reader_text((FeedReader *)context, text, (size_t)length);
}

TavrelResult feed_parse(const char *bytes, size_t length, FeedItemSink sink,
                        void *context, FeedStatus *status) {
  FeedEncoding encoding;
  size_t bom_length;
  FeedReader reader;
  XML_Parser parser;
  TavrelResult result;
  /* Only the check's verdict is used here; expat gets all the bytes, byte order mark included, and
     reads the encoding itself. */
  if (feed_check_opening(bytes, length, &encoding, &bom_length, status) != S_OK)
    return status->result;
  parser = XML_ParserCreateNS(NULL, NAMESPACE_SEPARATOR);
  if (!parser)
    return feed_fail(status, FEED_E_SYSTEM, "out of memory reading the feed");
  feed_reader_init(&reader, sink, context);
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, element_start, element_end);
  XML_SetCharacterDataHandler(parser, character_data);
  XML_SetUnknownEncodingHandler(parser, single_byte_encoding, NULL);
  /* The whole document goes in one call marked final, so the end of input is checked too. */
  if (XML_Parse(parser, bytes, (int)length, 1) == XML_STATUS_OK) {
    result = feed_reader_finish(&reader, status);
  } else if (XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY) {
    result = feed_fail(status, FEED_E_SYSTEM, "out of memory reading the feed");
  } else {
    result = feed_fail(status, FEED_E_MALFORMED,
                       "the feed is not well-formed XML: line %lu, column "
                       "%lu: %s",
                       (unsigned long)XML_GetCurrentLineNumber(parser),
                       (unsigned long)XML_GetCurrentColumnNumber(parser) + 1,
                       XML_ErrorString(XML_GetErrorCode(parser)));
  }
  /* Reached after success and failure alike, so the reader and parser are freed on every path
     after creation. */
  feed_reader_free(&reader);
  XML_ParserFree(parser);
  return result;
}
