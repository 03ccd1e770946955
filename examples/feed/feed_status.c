/*
 * Fills a FeedStatus with a result and its message, returning the result so a caller can write
 * return feed_fail(...).
 */
#include "feed_status.h"

#include <stdarg.h>
#include <stdio.h>

TavrelResult feed_fail(FeedStatus *status, TavrelResult result,
                       const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  /* vsnprintf cuts a longer message to fit text and always ends it with a NUL. */
  vsnprintf(status->text, sizeof status->text, format, arguments);
  va_end(arguments);
  status->result = result;
  return result;
}

TavrelResult feed_succeed(FeedStatus *status) {
  status->text[0] = '\0';
  status->result = S_OK;
  return S_OK;
}
