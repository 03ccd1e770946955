/* A host's subscription list: the feeds of an OPML file, each outline with
 * an xmlUrl attribute, nested ones included, in document order. */
#ifndef TAVREL_EXAMPLE_SUBSCRIPTIONS_H
#define TAVREL_EXAMPLE_SUBSCRIPTIONS_H

#include <stddef.h>
#include <stdio.h>

typedef struct Subscription {
  char *title; /* the outline's title, else its text, else "" (UTF-8) */
  char *url;   /* xmlUrl (UTF-8) */
} Subscription;

typedef struct Subscriptions {
  Subscription *feeds;
  size_t count;
} Subscriptions;

/* Reads the OPML document in file (UTF-8). Returns 0 with a reason in
 * error when it cannot: out of memory, or markup it cannot follow. */
int read_subscriptions(FILE *file, Subscriptions *list, char *error,
                       size_t error_size);

void free_subscriptions(Subscriptions *list);

#endif
