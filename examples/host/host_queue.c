/*
 * Turns plug-in callbacks into a first-in, first-out list of heap events that the host drains with
 * host_queue_take. Each callback goes through push, which copies its strings, appends the event at
 * the tail under one lock and wakes waiters on one condition. When any allocation fails, the event
 * is dropped and counted instead. host_queue_open must run first, on the host's thread, because it
 * sets up the lock and condition and records that thread; host_queue_close drains the list and
 * destroys both.
 */
#include "host_queue.h"

#include <stdlib.h>
#include <string.h>

#include "example_threads.h"

/* first and last link the events through next; last is NULL exactly when first is. */
static struct {
  ExampleLock lock;
  ExampleCondition arrived;
  ExampleThreadId host_thread;
  HostEvent *first, *last;
  unsigned long lost;
} queue;

static char *copy(const char *text) {
  size_t length;
  char *copied;
  if (!text)
    return NULL;
  length = strlen(text) + 1;
  copied = (char *)malloc(length);
  if (copied)
    memcpy(copied, text, length);
  return copied;
}

void host_event_free(HostEvent *event) {
  if (!event)
    return;
  free(event->url);
  free(event->title);
  free(event->link);
  free(event->text);
  free(event);
}

/* Queues a new event of kind with copies of the texts given. */
static void push(HostEventKind kind, const char *url, const char *title,
                 const char *link, const char *text, TavrelResult result,
                 uint32_t items) {
  /* calloc zeroes next and leaves every text NULL until it is copied. */
  HostEvent *event = (HostEvent *)calloc(1, sizeof *event);
  int complete = 0;
  if (event) {
    event->kind = kind;
    event->result = result;
    event->items = items;
    event->url = copy(url);
    event->title = copy(title);
    event->link = copy(link);
    event->text = copy(text);
    /* The event is complete only when each text given was copied; a NULL copy of a non-NULL text
       means malloc failed. */
    complete = (!url || event->url) && (!title || event->title) &&
               (!link || event->link) && (!text || event->text);
  }
  /* The lock is taken on failure too, so lost only changes under the lock that host_queue_lost
     reads. */
  example_lock(&queue.lock);
  if (complete) {
    event->on_host_thread =
        example_same_thread(example_current_thread(), queue.host_thread);
    if (queue.last)
      queue.last->next = event;
    else
      queue.first = event;
    queue.last = event;
    example_wake_all(&queue.arrived);
  } else {
    ++queue.lost;
  }
  example_unlock(&queue.lock);
  /* Freed outside the lock; event may be NULL here when calloc failed. */
  if (!complete)
    host_event_free(event);
}

static void TAVREL_CALL on_item(IRSSFeedCallback *self, const char *url,
                                const FeedItem *item) {
  (void)self;
  push(HOST_EVENT_ITEM, url, item->title, item->link, NULL, S_OK, 0);
}

static void TAVREL_CALL on_done(IRSSFeedCallback *self, const char *url,
                                TavrelResult result, uint32_t items,
                                const char *text) {
  (void)self;
  push(HOST_EVENT_DONE, url, NULL, NULL, text, result, items);
}

static void TAVREL_CALL on_notice(IRSSFeedCallback *self, TavrelResult result,
                                  const char *text) {
  (void)self;
  push(HOST_EVENT_NOTICE, NULL, NULL, NULL, text, result, 0);
}

static IRSSFeedCallback callback = {sizeof(IRSSFeedCallback), on_item, on_done,
                                    on_notice};

IRSSFeedCallback *host_queue_open(void) {
  example_lock_init(&queue.lock);
  example_condition_init(&queue.arrived);
  queue.host_thread = example_current_thread();
  return &callback;
}

HostEvent *host_queue_take(unsigned long milliseconds) {
  /* The deadline is fixed once, so an early wakeup waits only for the time left; with 0
     milliseconds the loop never waits and this just polls. */
  const unsigned long long deadline = example_now_ms() + milliseconds;
  HostEvent *event;
  example_lock(&queue.lock);
  while (!queue.first) {
    unsigned long long now = example_now_ms();
    if (now >= deadline)
      break;
    example_wait(&queue.arrived, &queue.lock, (unsigned long)(deadline - now));
  }
  event = queue.first;
  if (event) {
    queue.first = event->next;
    /* Clearing last keeps push's empty-list test right. */
    if (!queue.first)
      queue.last = NULL;
    event->next = NULL;
  }
  example_unlock(&queue.lock);
  return event;
}

unsigned long host_queue_lost(void) {
  unsigned long lost;
  example_lock(&queue.lock);
  lost = queue.lost;
  example_unlock(&queue.lock);
  return lost;
}

void host_queue_close(void) {
  HostEvent *event;
  /* Waiting 0 means take never blocks here, so this loop only frees what is already queued. */
  while ((event = host_queue_take(0)) != NULL)
    host_event_free(event);
  example_condition_destroy(&queue.arrived);
  example_lock_destroy(&queue.lock);
}
