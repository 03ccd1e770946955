/*
 * An example feed host, in C: it reads the feeds of a subscription list
 * through Tavrel's plug-ins and prints what each gave.
 *
 *   tavrel-feed-host [--json] [--wait SECONDS] [SUBSCRIPTIONS.opml]
 *
 * The list is subscriptions.opml beside the program unless one is named.
 * For each feed it routes GetRSSContent and prints the result and the
 * items the plug-in delivered, or the error's code and text; then it asks
 * the first feed that worked for a ReFresh and waits, up to --wait seconds
 * (default 20), for the answer from the plug-in's own thread. With --json it
 * prints one JSON object a line for each feed and one for the refresh.
 *
 * The pattern to copy: the callback object (host_queue.c) only queues what
 * arrives, from whichever thread, and this thread acts on it; it never calls
 * Tavrel from a callback. It hands the object over before StartTavrel, so
 * that plug-ins can tell of problems with their configuration.
 *
 * Exit status: 0 when every feed was asked and the refresh answered, 1 when
 * Tavrel found no plug-in or the list could not be read, 2 for a usage error.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Tavrel.h"
#include "example_types.h"
#include "host_queue.h"
#include "result_names.h"
#include "subscriptions.h"

#if defined(_WIN32)
#include <shellapi.h>
#else
#include <unistd.h>
#endif

static int json;

/* The names of the feed plug-in's codes (example_types.h). */
static const char *feed_result_name(TavrelResult result) {
  static const struct {
    TavrelResult code;
    const char *name;
  } names[] = {
      {FEED_E_ADDRESS, "FEED_E_ADDRESS"},
      {FEED_E_CONNECT, "FEED_E_CONNECT"},
      {FEED_E_HTTP_STATUS, "FEED_E_HTTP_STATUS"},
      {FEED_E_TRANSFER, "FEED_E_TRANSFER"},
      {FEED_E_TOO_LARGE, "FEED_E_TOO_LARGE"},
      {FEED_E_ENCODING, "FEED_E_ENCODING"},
      {FEED_E_MALFORMED, "FEED_E_MALFORMED"},
      {FEED_E_NOT_A_FEED, "FEED_E_NOT_A_FEED"},
      {FEED_E_CANCELLED, "FEED_E_CANCELLED"},
      {FEED_E_NO_CALLBACK, "FEED_E_NO_CALLBACK"},
      {FEED_E_CONFIG, "FEED_E_CONFIG"},
      {FEED_E_SYSTEM, "FEED_E_SYSTEM"},
  };
  size_t i;
  for (i = 0; i < sizeof names / sizeof names[0]; ++i) {
    if (names[i].code == result)
      return names[i].name;
  }
  return tavrel_result_name(result);
}

static const char *hex(TavrelResult result) {
  static char text[16];
  snprintf(text, sizeof text, "0x%08lX", (unsigned long)(uint32_t)result);
  return text;
}

static void json_string(const char *text) {
  const unsigned char *at = (const unsigned char *)(text ? text : "");
  putchar('"');
  for (; *at; ++at) {
    if (*at == '"' || *at == '\\')
      printf("\\%c", *at);
    else if (*at < 0x20)
      printf("\\u%04x", *at);
    else
      putchar(*at);
  }
  putchar('"');
}

/* One feed's answer, gathered from the queue. */
typedef struct Answer {
  TavrelResult result;
  int delivered; /* a feed_done came */
  int on_host_thread;
  char *text;
  HostEvent *items, *last_item;
} Answer;

static void answer_free(Answer *answer) {
  while (answer->items) {
    HostEvent *next = answer->items->next;
    host_event_free(answer->items);
    answer->items = next;
  }
  free(answer->text);
}

static void print_notice(const HostEvent *event) {
  if (json) {
    printf("{\"notice\": ");
    json_string(event->text);
    printf(", \"code\": \"%s\"}\n", hex(event->result));
  } else {
    printf("  a plug-in says: %s\n", event->text);
  }
}

/* Takes events for url until its feed_done, waiting up to milliseconds for
 * each; notices are printed as they come. */
static void gather(const char *url, unsigned long milliseconds,
                   Answer *answer) {
  HostEvent *event;
  while (!answer->delivered && (event = host_queue_take(milliseconds))) {
    if (event->kind == HOST_EVENT_NOTICE) {
      print_notice(event);
    } else if (strcmp(event->url, url) != 0) {
      /* an answer to an earlier request: not this feed's */
    } else if (event->kind == HOST_EVENT_ITEM) {
      if (answer->last_item)
        answer->last_item->next = event;
      else
        answer->items = event;
      answer->last_item = event;
      continue;
    } else {
      answer->delivered = 1;
      answer->result = event->result;
      answer->on_host_thread = event->on_host_thread;
      answer->text = event->text;
      event->text = NULL;
    }
    host_event_free(event);
  }
}

static void print_answer(const char *key, const char *url, const char *title,
                         const Answer *answer) {
  const char *name = feed_result_name(answer->result);
  /* Tavrel's own failures come with no text. */
  const char *text = answer->text && *answer->text ? answer->text
                     : tavrel_routing_words(answer->result)
                         ? tavrel_routing_words(answer->result)
                         : "";
  const HostEvent *item;
  if (json) {
    printf("{\"%s\": ", key);
    json_string(url);
    printf(", \"title\": ");
    json_string(title);
    printf(", \"result\": \"%s\", \"items\": [",
           answer->result == S_OK ? "S_OK" : hex(answer->result));
    for (item = answer->items; item; item = item->next) {
      printf("{\"title\": ");
      json_string(item->title);
      printf(", \"link\": ");
      json_string(item->link);
      printf("}%s", item->next ? ", " : "");
    }
    printf("], \"error\": ");
    if (answer->result == S_OK) {
      printf("null");
    } else {
      printf("{\"code\": \"%s\", \"name\": ", hex(answer->result));
      json_string(name);
      printf(", \"text\": ");
      json_string(text);
      printf("}");
    }
    if (strcmp(key, "refresh") == 0)
      printf(", \"answered\": %s, \"on_host_thread\": %s",
             answer->delivered ? "true" : "false",
             answer->on_host_thread ? "true" : "false");
    printf("}\n");
    return;
  }
  printf("\n%s%s%s%s\n", url, *title ? "  (" : "", title, *title ? ")" : "");
  if (answer->result == S_OK) {
    unsigned long count = 0;
    for (item = answer->items; item; item = item->next)
      ++count;
    printf("  S_OK: %lu item(s)\n", count);
  } else {
    printf("  %s (%s): %s\n", name ? name : "failed", hex(answer->result),
           text);
  }
  for (item = answer->items; item; item = item->next)
    printf("  - %s\n    %s\n", item->title, item->link);
}

static FILE *open_subscriptions(int argc, char **argv, int index) {
#if defined(_WIN32)
  /* Wide paths, so that any folder name works whatever the code page. */
  wchar_t **wide_argv, *path = NULL;
  int wide_argc;
  FILE *file = NULL;
  DWORD length;
  (void)argv;
  if (index < argc) {
    wide_argv = CommandLineToArgvW(GetCommandLineW(), &wide_argc);
    if (wide_argv && index < wide_argc)
      file = _wfopen(wide_argv[index], L"rb");
    LocalFree(wide_argv);
    return file;
  }
  path = (wchar_t *)malloc(32768 * sizeof(wchar_t));
  length = path ? GetModuleFileNameW(NULL, path, 32768 - 32) : 0;
  if (length > 0 && length < 32768 - 32 && wcsrchr(path, L'\\')) {
    wcscpy(wcsrchr(path, L'\\') + 1, L"subscriptions.opml");
    file = _wfopen(path, L"rb");
  }
  free(path);
  return file;
#else
  char path[4096 + 32];
  ssize_t length;
  if (index < argc)
    return fopen(argv[index], "rb");
  length = readlink("/proc/self/exe", path, 4096);
  if (length <= 0 || length >= 4096)
    return NULL;
  path[length] = '\0';
  if (!strrchr(path, '/'))
    return NULL;
  strcpy(strrchr(path, '/') + 1, "subscriptions.opml");
  return fopen(path, "rb");
#endif
}

static int usage(void) {
  fprintf(stderr, "usage: tavrel-feed-host [--json] [--wait SECONDS] "
                  "[SUBSCRIPTIONS.opml]\n");
  return 2;
}

int main(int argc, char **argv) {
  unsigned long wait_seconds = 20;
  Subscriptions list;
  char error[128];
  IRSSFeedCallback *callback;
  TavrelResult result;
  const Subscription *refreshed = NULL;
  int index = 1, refresh_answered = 0;
  size_t i;
  FILE *file;

  for (; index < argc && argv[index][0] == '-'; ++index) {
    if (strcmp(argv[index], "--json") == 0) {
      json = 1;
    } else if (strcmp(argv[index], "--wait") == 0 && index + 1 < argc) {
      wait_seconds = strtoul(argv[++index], NULL, 10);
    } else {
      return usage();
    }
  }
  if (index + 1 < argc)
    return usage();
  file = open_subscriptions(argc, argv, index);
  if (!file) {
    fprintf(stderr, "tavrel-feed-host: cannot open the subscription list %s\n",
            index < argc ? argv[index] : "subscriptions.opml beside the host");
    return 1;
  }
  if (!read_subscriptions(file, &list, error, sizeof error)) {
    fclose(file);
    fprintf(stderr, "tavrel-feed-host: cannot read the subscriptions: %s\n",
            error);
    return 1;
  }
  fclose(file);

  callback = host_queue_open();
  result = InitializeTavrel();
  if (result == S_PLUGIN_NONE || result == E_FAIL) {
    fprintf(stderr,
            "tavrel-feed-host: InitializeTavrel: %s (no plug-ins in the "
            "WebPlugins folder beside the host, or one failed to load)\n",
            tavrel_result_name(result));
    free_subscriptions(&list);
    host_queue_close();
    return 1;
  }
  SetCallbackInterface(callback);
  result = StartTavrel();
  if (!json)
    printf("Tavrel %s: %lu feed(s); StartTavrel: %s\n", TAVREL_VERSION,
           (unsigned long)list.count,
           result == S_OK ? "S_OK" : "a plug-in's configuration has problems");

  for (i = 0; i < list.count; ++i) {
    const Subscription *feed = &list.feeds[i];
    Answer answer;
    memset(&answer, 0, sizeof answer);
    answer.result = GetRSSContent(feed->url);
    /* Whatever the plug-in delivered during the call is queued already. */
    gather(feed->url, 0, &answer);
    print_answer("address", feed->url, feed->title, &answer);
    if (answer.result == S_OK && !refreshed)
      refreshed = feed;
    answer_free(&answer);
  }

  if (refreshed) {
    Answer answer;
    memset(&answer, 0, sizeof answer);
    if (!json)
      printf("\nReFresh of %s: the plug-in answers from a thread of its "
             "own\n",
             refreshed->url);
    answer.result = ReFresh(refreshed->url);
    if (answer.result == S_OK)
      gather(refreshed->url, wait_seconds * 1000u, &answer);
    refresh_answered = answer.delivered;
    if (!json && answer.delivered)
      printf("  answered on %s\n", answer.on_host_thread
                                       ? "the host's thread"
                                       : "the plug-in's thread");
    else if (!json && answer.result == S_OK)
      printf("  no answer within %lu s\n", wait_seconds);
    print_answer("refresh", refreshed->url, refreshed->title, &answer);
    answer_free(&answer);
  }

  UninitializeTavrel();
  /* Plug-ins call back until their StopPlugin returns: only now is the
   * queue theirs no more. */
  host_queue_close();
  free_subscriptions(&list);
  return refreshed && !refresh_answered ? 1 : 0;
}
