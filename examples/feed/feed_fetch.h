/* Fetching a feed over HTTP or HTTPS, with a transfer that another thread
 * can cancel at once: libcurl's multi interface on Linux, asynchronous
 * WinHTTP on Windows. */
#ifndef FEED_FETCH_H
#define FEED_FETCH_H

#include "feed_status.h"
#include "feed_text.h"

/* The largest document fetched; a longer one fails with FEED_E_TOO_LARGE. */
#define FEED_MAX_BYTES (16u * 1024u * 1024u)

/* Sets up and releases what every fetch shares; from the plug-in's load to
 * its StopPlugin, on the host's thread. 0 when it cannot be set up. */
int feed_fetch_startup(void);
void feed_fetch_cleanup(void);

typedef struct FeedFetcher FeedFetcher;

/* One fetcher serves one thread's fetches, one at a time; NULL when out of
 * memory. */
FeedFetcher *feed_fetcher_create(void);
void feed_fetcher_destroy(FeedFetcher *fetcher);

/* Fetches url (UTF-8) into body, following redirects, within
 * timeout_seconds. Returns S_OK, or FEED_E_ADDRESS, FEED_E_CONNECT,
 * FEED_E_HTTP_STATUS, FEED_E_TRANSFER, FEED_E_TOO_LARGE, FEED_E_CANCELLED or
 * FEED_E_SYSTEM, with the reason in status. */
TavrelResult feed_fetch(FeedFetcher *fetcher, const char *url,
                        unsigned timeout_seconds, FeedText *body,
                        FeedStatus *status);

/* Ends the fetch in progress, and fails every later one, with
 * FEED_E_CANCELLED. Any thread may call it. */
void feed_fetcher_cancel(FeedFetcher *fetcher);

#endif
