/* A result with the words that explain it, as the plug-in hands both to the
 * host's callback. */
#ifndef FEED_STATUS_H
#define FEED_STATUS_H

#include "TavrelPlugin.h"
#include "example_types.h"

typedef struct FeedStatus {
  TavrelResult result;
  char text[512]; /* UTF-8; "" on success */
} FeedStatus;

/* Sets status to result with the text format gives (printf-style), and
 * returns result. */
TavrelResult feed_fail(FeedStatus *status, TavrelResult result,
                       const char *format, ...)
#if defined(__GNUC__) && !defined(_WIN32) /* MinGW checks against msvcrt */
    __attribute__((format(printf, 3, 4)))
#endif
    ;

/* Sets status to S_OK with no text, and returns S_OK. */
TavrelResult feed_succeed(FeedStatus *status);

#endif
