/* OPML is XML, but a subscription list uses little of it: this reader skips
 * the declaration, comments, CDATA and other markup, and reads the
 * attributes of <outline> start tags, with XML's entities and character
 * references decoded. */
#include "subscriptions.h"

#include <stdlib.h>
#include <string.h>

/* A read position and one-past-the-end of the document bytes, which carry no terminator, so scans
   are bounded by end. */
typedef struct Cursor {
  const char *at, *end;
} Cursor;

/* True when the remaining bytes begin with text; the cursor does not move, and it is false when
   fewer bytes remain than text has. */
static int starts(const Cursor *c, const char *text) {
  size_t length = strlen(text);
  return (size_t)(c->end - c->at) >= length && memcmp(c->at, text, length) == 0;
}

/* Moves past the next occurrence of text; 0 when there is none. */
static int skip_past(Cursor *c, const char *text) {
  size_t length = strlen(text);
  for (; (size_t)(c->end - c->at) >= length; ++c->at) {
    if (memcmp(c->at, text, length) == 0) {
      c->at += length;
      return 1;
    }
  }
  return 0;
}

static int is_space(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

static void skip_spaces(Cursor *c) {
  while (c->at < c->end && is_space(*c->at))
    ++c->at;
}

/* Writes a code point as 1 to 4 UTF-8 bytes and returns the count; e.g. 0xE9 is under 0x800, so it
   gives 0xC3 (0xC0 | 3) then 0xA9 (0x80 | 0x29). */
static size_t put_utf8(unsigned long code, char *out) {
  if (code < 0x80) {
    out[0] = (char)code;
    return 1;
  }
  if (code < 0x800) {
    out[0] = (char)(0xC0 | code >> 6);
    out[1] = (char)(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = (char)(0xE0 | code >> 12);
    out[1] = (char)(0x80 | (code >> 6 & 0x3F));
    out[2] = (char)(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = (char)(0xF0 | code >> 18);
  out[1] = (char)(0x80 | (code >> 12 & 0x3F));
  out[2] = (char)(0x80 | (code >> 6 & 0x3F));
  out[3] = (char)(0x80 | (code & 0x3F));
  return 4;
}

/* A copy of value[0, length) with its references decoded; NULL when out of
 * memory or when a reference is not XML's. */
static char *decoded(const char *value, size_t length) {
  /* Each name includes its ';', so a match consumes the whole reference. */
  static const struct {
    const char *name;
    char ch;
  } entities[] = {{"amp;", '&'},
                  {"lt;", '<'},
                  {"gt;", '>'},
                  {"quot;", '"'},
                  {"apos;", '\''}};
  char *out = (char *)malloc(length + 1), *to = out;
  const char *at = value, *end = value + length;
  size_t i;
  if (!out)
    return NULL;
  while (at < end) {
    if (*at != '&') {
      *to++ = *at++;
      continue;
    }
    ++at;
    if (at < end && *at == '#') {
      /* Only a lowercase x selects base 16, as in &#x41;, and strtoul then starts after it. */
      int hex = at + 1 < end && at[1] == 'x';
      char *stop;
      /* For &#233; strtoul reads 233 and stop lands on the ';'; code 0 or a value above 0x10FFFF
         breaks out of the loop instead. */
      unsigned long code = strtoul(at + 1 + hex, &stop, hex ? 16 : 10);
      /* a reference's UTF-8 is never longer than the reference */
      if (stop >= end || *stop != ';' || code == 0 || code > 0x10FFFF)
        break;
      to += put_utf8(code, to);
      at = stop + 1;
      continue;
    }
    /* An unknown name leaves i equal to the table size, which breaks out of the loop below. */
    for (i = 0; i < sizeof entities / sizeof entities[0]; ++i) {
      size_t name_length = strlen(entities[i].name);
      if ((size_t)(end - at) >= name_length &&
          memcmp(at, entities[i].name, name_length) == 0) {
        *to++ = entities[i].ch;
        at += name_length;
        break;
      }
    }
    if (i == sizeof entities / sizeof entities[0])
      break;
  }
  /* Reaching here with at before end means a reference could not be read, so the partial copy is
     dropped. */
  if (at < end) {
    free(out);
    return NULL;
  }
  *to = '\0';
  return out;
}

/* Reads the attributes of a start tag up to its ">", keeping those named. */
static int read_outline(Cursor *c, char **title, char **text, char **url) {
  for (;;) {
    const char *name, *value;
    size_t name_length;
    char quote, **keep = NULL;
    skip_spaces(c);
    if (c->at >= c->end)
      return 0;
    if (*c->at == '>' || starts(c, "/>"))
      return skip_past(c, ">");
    /* A name runs to '=' or a space; an empty name is accepted when '=' comes straight away. */
    for (name = c->at; c->at < c->end && *c->at != '=' && !is_space(*c->at);)
      ++c->at;
    name_length = (size_t)(c->at - name);
    skip_spaces(c);
    if (c->at >= c->end || *c->at++ != '=')
      return 0;
    skip_spaces(c);
    if (c->at >= c->end || (*c->at != '"' && *c->at != '\''))
      return 0;
    quote = *c->at++;
    /* A value runs to the matching quote, so the other kind of quote may appear inside it. */
    for (value = c->at; c->at < c->end && *c->at != quote;)
      ++c->at;
    if (c->at >= c->end)
      return 0;
    if (name_length == 6 && memcmp(name, "xmlUrl", 6) == 0)
      keep = url;
    else if (name_length == 5 && memcmp(name, "title", 5) == 0)
      keep = title;
    else if (name_length == 4 && memcmp(name, "text", 4) == 0)
      keep = text;
    /* Only the first occurrence of each attribute is kept, and later duplicates are skipped
       undecoded; a failed decode fails the whole tag. */
    if (keep && !*keep && !(*keep = decoded(value, (size_t)(c->at - value))))
      return 0;
    /* Steps past the closing quote. */
    ++c->at;
  }
}

/* Grows the array by one entry per feed; on failure the list is unchanged and the caller still
   owns title and url. */
static int add(Subscriptions *list, char *title, char *url) {
  Subscription *grown = (Subscription *)realloc(
      list->feeds, (list->count + 1) * sizeof *list->feeds);
  if (!grown)
    return 0;
  list->feeds = grown;
  list->feeds[list->count].title = title;
  list->feeds[list->count].url = url;
  ++list->count;
  return 1;
}

static int read_document(Cursor *c, Subscriptions *list, const char **why) {
  while (skip_past(c, "<")) {
    /* skip_past stops just after '<'; stepping back lets the starts tests see the whole opening
       such as <!--. */
    --c->at;
    if (starts(c, "<!--")) {
      if (!skip_past(c, "-->"))
        return *why = "a comment that does not end", 0;
    } else if (starts(c, "<![CDATA[")) {
      if (!skip_past(c, "]]>"))
        return *why = "a CDATA section that does not end", 0;
    } else if (starts(c, "<?")) {
      if (!skip_past(c, "?>"))
        return *why = "a processing instruction that does not end", 0;
    } else if (starts(c, "<outline") && c->end - c->at > 8 &&
               (is_space(c->at[8]) || c->at[8] == '>' || c->at[8] == '/')) {
      /* Testing the ninth byte keeps a name that only begins with outline from matching; the
         length test before it keeps that byte in bounds. */
      char *title = NULL, *text = NULL, *url = NULL;
      c->at += 8;
      if (!read_outline(c, &title, &text, &url)) {
        free(title), free(text), free(url);
        return *why = "an <outline> whose attributes cannot be read", 0;
      }
      /* The title falls back to text; e.g. <outline text="News" xmlUrl="..."/> gets the title
         News. */
      if (!title) {
        title = text;
        text = NULL;
      }
      free(text);
      /* An outline without xmlUrl is skipped, but outlines nested in it are still met as separate
         tags. */
      if (!url) {
        free(title);
        continue;
      }
      /* An empty string rather than NULL, so every entry has a title. */
      if (!title)
        title = (char *)calloc(1, 1);
      if (!title || !add(list, title, url)) {
        free(title), free(url);
        return *why = "out of memory", 0;
      }
    } else if (!skip_past(c, ">")) {
      /* Any other tag, end tags included, is skipped to its >. */
      return *why = "a tag that does not end", 0;
    }
  }
  /* Text between tags is ignored; the loop ends when no '<' remains. */
  return 1;
}

/* Reads the whole file into one buffer, 65536 bytes at first and then doubling, before parsing.
   The list starts empty, so free_subscriptions is correct on every failure path. */
int read_subscriptions(FILE *file, Subscriptions *list, char *error,
                       size_t error_size) {
  char *bytes = NULL;
  size_t length = 0, capacity = 0, got;
  const char *why = "out of memory";
  Cursor cursor;
  int read_all = 0;
  list->feeds = NULL;
  list->count = 0;
  for (;;) {
    if (length == capacity) {
      char *grown = (char *)realloc(bytes, capacity ? capacity * 2 : 65536);
      if (!grown)
        break;
      bytes = grown;
      capacity = capacity ? capacity * 2 : 65536;
    }
    got = fread(bytes + length, 1, capacity - length, file);
    length += got;
    /* A zero read ends the loop: a clean end of file sets read_all, and a stream error leaves it
       0. A failed realloc breaks out earlier, while why still says out of memory. */
    if (got == 0) {
      read_all = !ferror(file);
      why = "the file cannot be read";
      break;
    }
  }
  /* An empty file gives an empty list and success, because no '<' is found. */
  cursor.at = bytes;
  cursor.end = bytes + length;
  /* Skips a UTF-8 byte order mark. */
  if (read_all && length >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
    cursor.at += 3;
  if (!read_all || !read_document(&cursor, list, &why)) {
    snprintf(error, error_size, "%s", why);
    free(bytes);
    free_subscriptions(list);
    return 0;
  }
  free(bytes);
  return 1;
}

/* Leaves the list empty, so a second call frees nothing. */
void free_subscriptions(Subscriptions *list) {
  size_t i;
  for (i = 0; i < list->count; ++i) {
    free(list->feeds[i].title);
    free(list->feeds[i].url);
  }
  free(list->feeds);
  list->feeds = NULL;
  list->count = 0;
}
