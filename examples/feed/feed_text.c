/*
 * Keeps a growing NUL-terminated byte buffer. Appends double its capacity as needed, and a failed
 * append is remembered until clear or free.
 */
#include "feed_text.h"

#include <stdlib.h>
#include <string.h>

int feed_text_append(FeedText *text, const char *bytes, size_t length) {
  if (text->out_of_memory)
    return 0;
  /* The extra byte is the terminating NUL. */
  if (text->length + length + 1 > text->capacity) {
    /* For an empty text, appending 300 bytes starts at 256 and doubles once to 512. */
    size_t capacity = text->capacity ? text->capacity : 256;
    char *grown;
    while (capacity < text->length + length + 1)
      capacity *= 2;
    grown = (char *)realloc(text->bytes, capacity);
    /* On failure the old bytes stay in place, and every later append is refused. */
    if (!grown) {
      text->out_of_memory = 1;
      return 0;
    }
    text->bytes = grown;
    text->capacity = capacity;
  }
  memcpy(text->bytes + text->length, bytes, length);
  text->length += length;
  text->bytes[text->length] = '\0';
  return 1;
}

const char *feed_text_string(const FeedText *text) {
  return text->bytes ? text->bytes : "";
}

void feed_text_clear(FeedText *text) {
  text->length = 0;
  text->out_of_memory = 0;
  if (text->bytes)
    text->bytes[0] = '\0';
}

static int is_xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void feed_text_trim(FeedText *text) {
  size_t start = 0;
  while (start < text->length && is_xml_space(text->bytes[start]))
    ++start;
  /* For "  ab \n", start becomes 2 and length drops from 6 to 4; the memmove then shifts "ab" to
     the front, leaving length 2. */
  while (text->length > start && is_xml_space(text->bytes[text->length - 1]))
    --text->length;
  if (start > 0)
    memmove(text->bytes, text->bytes + start, text->length - start);
  text->length -= start;
  /* bytes is still NULL when nothing was ever appended. */
  if (text->bytes)
    text->bytes[text->length] = '\0';
}

void feed_text_free(FeedText *text) {
  free(text->bytes);
  text->bytes = NULL;
  text->length = text->capacity = 0;
  text->out_of_memory = 0;
}
