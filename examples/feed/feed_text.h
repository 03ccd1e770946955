/* A growing run of bytes: a response body, an element's text. */
#ifndef FEED_TEXT_H
#define FEED_TEXT_H

#include <stddef.h>

typedef struct FeedText {
  char *bytes; /* NUL-terminated after every append; NULL while empty */
  size_t length;
  size_t capacity;
  int out_of_memory; /* an append failed; the text is cut short */
} FeedText;

/* Appends length bytes. Returns 0 when memory ran out (and remembers it). */
int feed_text_append(FeedText *text, const char *bytes, size_t length);

/* The text so far, NUL-terminated: "" when empty. */
const char *feed_text_string(const FeedText *text);

/* Empties it, keeping its storage. */
void feed_text_clear(FeedText *text);

/* Drops leading and trailing XML white space (space, tab, CR, LF). */
void feed_text_trim(FeedText *text);

void feed_text_free(FeedText *text);

#endif
