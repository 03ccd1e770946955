/* The plug-in's refresh thread. ReFresh queues an address and returns; the
 * thread fetches each queued address in turn and calls the host back from
 * there. StopPlugin ends it: the fetch in progress and every queued one end as
 * cancelled, each still answered, and the thread is joined before StopPlugin
 * returns, so that no code of the plug-in runs once Tavrel unloads it. */
#ifndef FEED_WORKER_H
#define FEED_WORKER_H

#include "feed_fetch.h"
#include "feed_status.h"

/* Does the work for one queued address, on the refresh thread. */
typedef void (*FeedRefresh)(const char *url, FeedFetcher *fetcher);

/* Queues url for refresh(url, ...), starting the thread when it is not
 * running. S_OK, or FEED_E_SYSTEM with the reason in status. */
TavrelResult feed_worker_queue(const char *url, FeedRefresh refresh,
                               FeedStatus *status);

/* Cancels and joins, as above; nothing when no thread runs. */
void feed_worker_stop(void);

#endif
