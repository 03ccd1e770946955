/* What plug-ins tell the host through its callback object, queued for the
 * host's own thread. The callback members only copy and queue: they may run
 * on a plug-in's thread, even while the host is inside UninitializeTavrel,
 * so they neither call Tavrel nor wait for anything the host holds. */
#ifndef TAVREL_EXAMPLE_HOST_QUEUE_H
#define TAVREL_EXAMPLE_HOST_QUEUE_H

#include "Tavrel.h"
#include "example_types.h"

typedef enum HostEventKind {
  HOST_EVENT_ITEM,   /* feed_item: url, title, link */
  HOST_EVENT_DONE,   /* feed_done: url, result, items, text */
  HOST_EVENT_NOTICE, /* plugin_notice: result, text */
} HostEventKind;

typedef struct HostEvent {
  struct HostEvent *next;
  HostEventKind kind;
  int on_host_thread; /* it came from the thread that made the queue */
  TavrelResult result;
  uint32_t items;
  char *url, *title, *link, *text; /* UTF-8 copies; NULL where none */
} HostEvent;

/* Sets up the queue, with the calling thread as the host's, and returns the
 * callback object that feeds it (valid until host_queue_close). */
IRSSFeedCallback *host_queue_open(void);

/* The oldest event, waiting for one up to milliseconds; NULL when none came.
 * The caller frees it with host_event_free. */
HostEvent *host_queue_take(unsigned long milliseconds);

void host_event_free(HostEvent *event);

/* How many events were lost because memory ran out. */
unsigned long host_queue_lost(void);

/* Drops what is left. Call it once no plug-in can call back any more: after
 * UninitializeTavrel. */
void host_queue_close(void);

#endif
