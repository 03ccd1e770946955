#include "feed_worker.h"

#include <stdlib.h>
#include <string.h>

#include "example_threads.h"

typedef struct Queued {
  struct Queued *next;
  FeedRefresh refresh;
  char url[1]; /* as long as the address */
} Queued;

/* The one refresh thread, and what it shares with the host's threads. The
 * plug-in may stay loaded after StopPlugin (see TavrelPlugin.h), so that is
 * where this state goes back to its start, not at load. */
static struct {
  ExampleLock lock;
  ExampleCondition wake; /* work queued, or stopping */
  int running;
  int stopping;
  ExampleThread thread;
  FeedFetcher *fetcher; /* the thread's, cancelled by feed_worker_stop */
  Queued *first, *last;
} worker = {.lock = EXAMPLE_LOCK_INITIALIZER,
            .wake = EXAMPLE_CONDITION_INITIALIZER};

static void refresh_thread(void *unused) {
  (void)unused;
  example_lock(&worker.lock);
  for (;;) {
    Queued *next;
    while (!worker.first && !worker.stopping)
      example_wait_forever(&worker.wake, &worker.lock);
    /* Stopping, the cancelled fetcher fails what is left at once: each
     * queued address still gets its answer. */
    if (!worker.first)
      break;
    next = worker.first;
    worker.first = next->next;
    if (!worker.first)
      worker.last = NULL;
    example_unlock(&worker.lock);
    next->refresh(next->url, worker.fetcher);
    free(next);
    example_lock(&worker.lock);
  }
  example_unlock(&worker.lock);
}

TavrelResult feed_worker_queue(const char *url, FeedRefresh refresh,
                               FeedStatus *status) {
  size_t length = strlen(url);
  Queued *queued = (Queued *)malloc(sizeof *queued + length);
  if (!queued)
    return feed_fail(status, FEED_E_SYSTEM, "out of memory queueing %s", url);
  queued->next = NULL;
  queued->refresh = refresh;
  memcpy(queued->url, url, length + 1);

  example_lock(&worker.lock);
  if (!worker.running) {
    worker.fetcher = feed_fetcher_create();
    if (!worker.fetcher ||
        !example_thread_start(&worker.thread, refresh_thread, NULL)) {
      feed_fetcher_destroy(worker.fetcher);
      worker.fetcher = NULL;
      example_unlock(&worker.lock);
      free(queued);
      return feed_fail(status, FEED_E_SYSTEM,
                       "the refresh thread could not be started");
    }
    worker.running = 1;
  }
  if (worker.last)
    worker.last->next = queued;
  else
    worker.first = queued;
  worker.last = queued;
  example_wake_all(&worker.wake);
  example_unlock(&worker.lock);
  return feed_succeed(status);
}

void feed_worker_stop(void) {
  example_lock(&worker.lock);
  if (!worker.running) {
    example_unlock(&worker.lock);
    return;
  }
  worker.stopping = 1;
  example_wake_all(&worker.wake);
  example_unlock(&worker.lock);

  feed_fetcher_cancel(worker.fetcher);
  example_thread_join(&worker.thread);

  example_lock(&worker.lock);
  worker.running = 0;
  worker.stopping = 0;
  feed_fetcher_destroy(worker.fetcher);
  worker.fetcher = NULL;
  example_unlock(&worker.lock);
}
