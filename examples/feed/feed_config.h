/* The plug-in's settings, from feed.conf beside it in WebPlugins:
 *
 *   # a comment
 *   site=HOST[:PORT]   a site whose feeds the plug-in fetches (one a line)
 *   timeout=SECONDS    the longest one fetch may take (default 30)
 *
 * Each site becomes the address key "//HOST[:PORT]/": it occurs only where
 * an address names that site, not where one mentions it in its path or
 * query, and it sorts before keys that begin with a letter or a digit ("/"
 * is 0x2F), so that such a key of another plug-in, occurring in the same
 * address, does not take the feed away. */
#ifndef FEED_CONFIG_H
#define FEED_CONFIG_H

#include "TavrelPlugin.h"

#define FEED_DEFAULT_TIMEOUT 30u

typedef struct FeedConfig {
  char key_list[TAVREL_KEY_LIST_SIZE]; /* the sites' keys, ";"-separated */
  unsigned timeout_seconds;
} FeedConfig;

/* Receives each problem found, in words. */
typedef void (*FeedConfigProblem)(void *context, const char *text);

/* Reads feed.conf into config, with the defaults for what it leaves out, and
 * returns the number of problems it found (a missing file is one), each told
 * to problem when it is not NULL. */
unsigned feed_read_config(FeedConfig *config, FeedConfigProblem problem,
                          void *context);

#endif
