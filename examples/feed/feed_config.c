/*
 * Reads feed.conf line by line into a FeedConfig, turning each site line into an address key
 * appended to the key list and each timeout line into the fetch time limit. feed_read_config
 * resets both to their defaults, then hands every complete line to read_line, which trims it,
 * splits it at the first "=", and dispatches to add_site or set_timeout. Every problem goes
 * through complain, which counts it and, when a reporter was given, words it with the line number.
 */
#if !defined(_WIN32)
#define _GNU_SOURCE /* dladdr, in plugin_file.h */
#endif

#include "feed_config.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugin_file.h"

#define CONFIG_NAME "feed.conf"

/* State of one reading: where settings go, whom to tell, the current line number (counting every
   physical line, blank or too long) and the running problem count. */
typedef struct Reading {
  FeedConfig *config;
  FeedConfigProblem problem;
  void *context;
  unsigned line;
  unsigned problems;
} Reading;

static void complain(Reading *reading, const char *what, const char *value) {
  char text[400];
  /* Counted even without a reporter, so the returned total is the same either way. */
  ++reading->problems;
  if (!reading->problem)
    return;
  snprintf(text, sizeof text, CONFIG_NAME " line %u: %s%s%s%s", reading->line,
           what, value ? " \"" : "", value ? value : "", value ? "\"" : "");
  reading->problem(reading->context, text);
}

/* Trims in place by writing a terminator, so the result points into the caller's buffer. */
static char *trimmed(char *text) {
  char *end = text + strlen(text);
  while (*text == ' ' || *text == '\t')
    ++text;
  while (end > text && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' ||
                        end[-1] == '\n'))
    --end;
  *end = '\0';
  return text;
}

static void add_site(Reading *reading, const char *site) {
  char *keys = reading->config->key_list;
  /* Room for "//", "/" and, after the first key, a ";" separator: with keys "//a/" and site
     "b:80", used is 4 and needed is 8, giving "//a/;//b:80/". */
  size_t used = strlen(keys), needed = strlen(site) + 3 + (used ? 1 : 0);
  /* A ";" would split the key list and a "/" or white space would break the "//HOST/" form. */
  if (site[0] == '\0' || strpbrk(site, "; \t/") != NULL) {
    complain(reading, "not a site (HOST or HOST:PORT):", site);
    return;
  }
  /* ">=" keeps a byte for the terminator; a site that does not fit is left out and earlier keys
     stay. */
  if (used + needed >= TAVREL_KEY_LIST_SIZE) {
    complain(reading, "no room left in the key list for the site", site);
    return;
  }
  if (used)
    strcat(keys, ";");
  strcat(keys, "//");
  strcat(keys, site);
  strcat(keys, "/");
}

static void set_timeout(Reading *reading, const char *value) {
  char *end;
  unsigned long seconds = strtoul(value, &end, 10);
  /* Rejects an empty value, trailing text, 0 and anything over an hour; a rejected value leaves
     the earlier timeout. */
  if (end == value || *end != '\0' || seconds == 0 || seconds > 3600)
    complain(reading,
             "the timeout is not a number of seconds from 1 to 3600:", value);
  else
    reading->config->timeout_seconds = (unsigned)seconds;
}

static void read_line(Reading *reading, char *line) {
  char *name = trimmed(line), *value, *equals;
  if (name[0] == '\0' || name[0] == '#')
    return;
  equals = strchr(name, '=');
  if (!equals) {
    complain(reading, "not a setting (NAME=VALUE):", name);
    return;
  }
  *equals = '\0';
  value = trimmed(equals + 1);
  /* Trimmed again because the text before "=" may end in blanks. */
  name = trimmed(name);
  if (strcmp(name, "site") == 0)
    add_site(reading, value);
  else if (strcmp(name, "timeout") == 0)
    set_timeout(reading, value);
  else
    complain(reading, "no such setting:", name);
}

unsigned feed_read_config(FeedConfig *config, FeedConfigProblem problem,
                          void *context) {
  Reading reading = {NULL, NULL, NULL, 0, 0};
  char line[512];
  FILE *file;
  reading.config = config;
  reading.problem = problem;
  reading.context = context;
  /* Reset first, so a missing file or a bad line leaves the defaults. */
  config->key_list[0] = '\0';
  config->timeout_seconds = FEED_DEFAULT_TIMEOUT;
  file = open_beside_plugin(CONFIG_NAME);
  if (!file) {
    if (problem)
      problem(context, "no " CONFIG_NAME " beside the plug-in: it serves no "
                       "site");
    return 1;
  }
  while (fgets(line, sizeof line, file)) {
    size_t length = strlen(line);
    ++reading.line;
    /* A full buffer with no newline means the line was cut: the rest is skipped up to its newline
       and the line counts as one problem. */
    if (length == sizeof line - 1 && line[length - 1] != '\n') {
      int c;
      complain(&reading, "the line is too long", NULL);
      while ((c = fgetc(file)) != EOF && c != '\n') {
      }
      continue;
    }
    read_line(&reading, line);
  }
  fclose(file);
  return reading.problems;
}
