/* feed_parse with XmlLite, which every Windows since XP SP3 carries. MinGW
 * has its header but no import library, so CreateXmlReader is looked up at
 * run time.
 *
 * The document reaches XmlLite as UTF-16, converted here, for two reasons
 * found under Wine 8: its XmlLite refuses ISO-8859-1 and windows-1252, and
 * it cuts a numeric character reference above U+FFFF (&#x1F4F0;) to its low
 * 16 bits. So the plug-in decodes the document itself, drops the XML
 * declaration (whose encoding no longer holds) and writes such references as
 * the characters they stand for, which Windows' own XmlLite reads the same.
 */
#define COBJMACROS
#include <windows.h>
/* initguid.h first: this file defines IID_IXmlReader */
#include <initguid.h>
#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <stdlib.h>
#include <string.h>

#include "feed_encoding.h"
#include "feed_parse.h"

typedef HRESULT(WINAPI *CreateXmlReaderFn)(REFIID, void **, IMalloc *);

/* The document as UTF-16 from its encoding, after a byte order mark; NULL
 * with status set when it cannot be. *length counts code units, and room is
 * left before the text for a byte order mark. */
static wchar_t *to_utf16(const char *bytes, size_t length,
                         FeedEncoding encoding, size_t *units,
                         FeedStatus *status) {
  const unsigned char *in = (const unsigned char *)bytes;
  size_t count = length, i;
  wchar_t *text;
  if (encoding == FEED_UTF8 || encoding == FEED_ASCII) {
    int needed = length ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                              bytes, (int)length, NULL, 0)
                        : 0;
    if (length && needed <= 0) {
      feed_fail(status, FEED_E_MALFORMED,
                "the feed is not well-formed XML: it is not valid UTF-8");
      return NULL;
    }
    count = (size_t)needed;
  } else if (encoding == FEED_UTF16LE || encoding == FEED_UTF16BE) {
    if (length % 2) {
      feed_fail(status, FEED_E_MALFORMED,
                "the feed is not well-formed XML: an odd number of bytes in "
                "UTF-16");
      return NULL;
    }
    count = length / 2;
  }
  text = (wchar_t *)malloc((count + 1) * sizeof(wchar_t));
  if (!text) {
    feed_fail(status, FEED_E_SYSTEM, "out of memory reading the feed");
    return NULL;
  }
  switch (encoding) {
  case FEED_UTF8:
  case FEED_ASCII:
    if (count)
      MultiByteToWideChar(CP_UTF8, 0, bytes, (int)length, text + 1, (int)count);
    break;
  case FEED_UTF16LE:
  case FEED_UTF16BE:
    for (i = 0; i < count; ++i) {
      unsigned first = in[2 * i], second = in[2 * i + 1];
      text[1 + i] = (wchar_t)(encoding == FEED_UTF16LE ? second << 8 | first
                                                       : first << 8 | second);
    }
    break;
  case FEED_LATIN1:
    for (i = 0; i < count; ++i)
      text[1 + i] = in[i];
    break;
  case FEED_CP1252:
    for (i = 0; i < count; ++i)
      text[1 + i] = in[i] >= 0x80 && in[i] < 0xA0
                        ? (wchar_t)feed_cp1252_high[in[i] - 0x80]
                        : in[i];
    break;
  }
  *units = count;
  return text;
}

static int starts_with(const wchar_t *text, size_t length,
                       const wchar_t *prefix) {
  size_t n = wcslen(prefix);
  return length >= n && memcmp(text, prefix, n * sizeof(wchar_t)) == 0;
}

/* Drops an XML declaration at the start of text[0, *length). */
static void drop_declaration(wchar_t *text, size_t *length) {
  size_t end;
  if (!starts_with(text, *length, L"<?xml") || *length < 6 ||
      (text[5] != L' ' && text[5] != L'\t' && text[5] != L'\r' &&
       text[5] != L'\n'))
    return;
  for (end = 5; end + 1 < *length; ++end) {
    if (text[end] == L'?' && text[end + 1] == L'>') {
      memmove(text, text + end + 2, (*length - end - 2) * sizeof(wchar_t));
      *length -= end + 2;
      return;
    }
  }
}

/* Copies text[*from...] through the first terminator to *to. */
static void copy_through(wchar_t *text, size_t length, size_t *from, size_t *to,
                         const wchar_t *terminator) {
  while (*from < length &&
         !starts_with(text + *from, length - *from, terminator))
    text[(*to)++] = text[(*from)++];
  while (*from < length && *terminator) {
    text[(*to)++] = text[(*from)++];
    ++terminator;
  }
}

/* Writes each numeric character reference above U+FFFF in text[0, *length)
 * (outside CDATA, comments and processing instructions, where it is text) as
 * the surrogate pair it stands for, in place: a reference is longer. */
static void resolve_astral_references(wchar_t *text, size_t *length) {
  size_t from = 0, to = 0;
  while (from < *length) {
    size_t rest = *length - from, at;
    unsigned long code = 0;
    int hex;
    if (starts_with(text + from, rest, L"<![CDATA[")) {
      copy_through(text, *length, &from, &to, L"]]>");
      continue;
    }
    if (starts_with(text + from, rest, L"<!--")) {
      copy_through(text, *length, &from, &to, L"-->");
      continue;
    }
    if (starts_with(text + from, rest, L"<?")) {
      copy_through(text, *length, &from, &to, L"?>");
      continue;
    }
    if (!starts_with(text + from, rest, L"&#")) {
      text[to++] = text[from++];
      continue;
    }
    hex = rest > 2 && text[from + 2] == L'x';
    for (at = from + 2 + hex; at < *length && code <= 0x10FFFF; ++at) {
      wchar_t c = text[at];
      if (c >= L'0' && c <= L'9')
        code = code * (hex ? 16 : 10) + (c - L'0');
      else if (hex && c >= L'a' && c <= L'f')
        code = code * 16 + (c - L'a' + 10);
      else if (hex && c >= L'A' && c <= L'F')
        code = code * 16 + (c - L'A' + 10);
      else
        break;
    }
    if (at < *length && text[at] == L';' && code > 0xFFFF && code <= 0x10FFFF) {
      code -= 0x10000;
      text[to++] = (wchar_t)(0xD800 + (code >> 10));
      text[to++] = (wchar_t)(0xDC00 + (code & 0x3FF));
      from = at + 1;
    } else {
      text[to++] = text[from++];
    }
  }
  *length = to;
}

/* UTF-16 from XmlLite, as UTF-8 in out; 0 when memory ran out. */
static int utf8(const wchar_t *text, UINT length, FeedText *out) {
  int needed = length ? WideCharToMultiByte(CP_UTF8, 0, text, (int)length, NULL,
                                            0, NULL, NULL)
                      : 0;
  feed_text_clear(out);
  if (needed > 0) {
    char *bytes = (char *)malloc((size_t)needed);
    if (!bytes)
      return 0;
    WideCharToMultiByte(CP_UTF8, 0, text, (int)length, bytes, needed, NULL,
                        NULL);
    feed_text_append(out, bytes, (size_t)needed);
    free(bytes);
  }
  return !out->out_of_memory;
}

/* Scratch texts for one document's names and values. */
typedef struct Names {
  FeedText ns, local, href, rel, value;
} Names;

/* The value of the element's attribute name (no namespace) into out;
 * NULL when it has none. */
static const char *attribute(IXmlReader *reader, const wchar_t *name,
                             FeedText *out) {
  const wchar_t *value;
  UINT length;
  if (IXmlReader_MoveToAttributeByName(reader, name, NULL) != S_OK ||
      IXmlReader_GetValue(reader, &value, &length) != S_OK ||
      !utf8(value, length, out))
    return NULL;
  return feed_text_string(out);
}

static HRESULT read_element(IXmlReader *reader, FeedReader *feed,
                            Names *names) {
  const wchar_t *text;
  const char *href, *rel;
  UINT length;
  BOOL empty = IXmlReader_IsEmptyElement(reader);
  HRESULT result = IXmlReader_GetNamespaceUri(reader, &text, &length);
  if (FAILED(result) || !utf8(text, length, &names->ns))
    return FAILED(result) ? result : E_OUTOFMEMORY;
  result = IXmlReader_GetLocalName(reader, &text, &length);
  if (FAILED(result) || !utf8(text, length, &names->local))
    return FAILED(result) ? result : E_OUTOFMEMORY;
  href = attribute(reader, L"href", &names->href);
  rel = attribute(reader, L"rel", &names->rel);
  IXmlReader_MoveToElement(reader);
  feed_reader_start(feed, feed_text_string(&names->ns),
                    feed_text_string(&names->local), href, rel);
  if (empty)
    feed_reader_end(feed);
  return S_OK;
}

static HRESULT read_nodes(IXmlReader *reader, FeedReader *feed, Names *names) {
  XmlNodeType type;
  HRESULT result;
  while ((result = IXmlReader_Read(reader, &type)) == S_OK) {
    const wchar_t *text;
    UINT length;
    switch (type) {
    case XmlNodeType_Element:
      result = read_element(reader, feed, names);
      break;
    case XmlNodeType_EndElement:
      feed_reader_end(feed);
      break;
    case XmlNodeType_Text:
    case XmlNodeType_CDATA:
    case XmlNodeType_Whitespace:
      result = IXmlReader_GetValue(reader, &text, &length);
      if (SUCCEEDED(result) && !utf8(text, length, &names->value))
        result = E_OUTOFMEMORY;
      if (SUCCEEDED(result))
        feed_reader_text(feed, feed_text_string(&names->value),
                         names->value.length);
      break;
    default:
      break;
    }
    if (FAILED(result))
      return result;
  }
  return result == S_FALSE ? S_OK : result;
}

/* Words for XmlLite's commonest errors; its codes for the rest. */
static const char *xmllite_error(HRESULT error) {
  switch ((unsigned long)error) {
  case MX_E_INPUTEND:
    return "the document ends too early";
  case WC_E_ELEMENTMATCH:
    return "an end tag does not match its start tag";
  case WC_E_ROOTELEMENT:
    return "more than one root element";
  case WC_E_XMLCHARACTER:
    return "a character XML does not allow";
  case WC_E_SYNTAX:
    return "a syntax error";
  case WC_E_DTDPROHIBITED:
    return "a document type declaration, which the plug-in does not read";
  case NC_E_UNDECLAREDPREFIX:
    return "a namespace prefix that is not declared";
  default:
    return NULL;
  }
}

/* XmlLite from the system folder only, never from beside the host. */
static HMODULE load_xmllite(void) {
  HMODULE module =
      LoadLibraryExW(L"xmllite.dll", NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
    module = LoadLibraryW(L"xmllite.dll"); /* Windows 7 without KB2533623 */
  return module;
}

/* Runs XmlLite over the UTF-16 document in text, which begins with a byte
 * order mark. */
static TavrelResult run_xmllite(wchar_t *text, size_t units, FeedReader *feed,
                                FeedStatus *status) {
  HMODULE module = load_xmllite();
  CreateXmlReaderFn create =
      module ? (CreateXmlReaderFn)(void (*)(void))GetProcAddress(
                   module, "CreateXmlReader")
             : NULL;
  IStream *stream = NULL;
  IXmlReader *reader = NULL;
  Names names;
  HRESULT result;
  memset(&names, 0, sizeof names);
  if (!create) {
    if (module)
      FreeLibrary(module);
    return feed_fail(status, FEED_E_SYSTEM,
                     "XmlLite (xmllite.dll) cannot be loaded");
  }
  stream = SHCreateMemStream((const BYTE *)text,
                             (UINT)((units + 1) * sizeof(wchar_t)));
  result =
      stream ? create(&IID_IXmlReader, (void **)&reader, NULL) : E_OUTOFMEMORY;
  if (SUCCEEDED(result))
    result = IXmlReader_SetInput(reader, (IUnknown *)stream);
  if (SUCCEEDED(result))
    result = read_nodes(reader, feed, &names);
  if (result == E_OUTOFMEMORY) {
    feed_fail(status, FEED_E_SYSTEM, "out of memory reading the feed");
  } else if (FAILED(result)) {
    UINT line = 0, column = 0;
    const char *words = xmllite_error(result);
    if (reader) {
      IXmlReader_GetLineNumber(reader, &line);
      IXmlReader_GetLinePosition(reader, &column);
    }
    feed_fail(status, FEED_E_MALFORMED,
              "the feed is not well-formed XML: line %u, column %u: %s "
              "(XmlLite error 0x%08lX)",
              line, column, words ? words : "an error", (unsigned long)result);
  } else {
    feed_reader_finish(feed, status);
  }
  if (reader)
    IXmlReader_Release(reader);
  if (stream)
    IStream_Release(stream);
  feed_text_free(&names.ns);
  feed_text_free(&names.local);
  feed_text_free(&names.href);
  feed_text_free(&names.rel);
  feed_text_free(&names.value);
  FreeLibrary(module);
  return status->result;
}

TavrelResult feed_parse(const char *bytes, size_t length, FeedItemSink sink,
                        void *context, FeedStatus *status) {
  FeedEncoding encoding;
  size_t bom_length, units;
  FeedReader reader;
  wchar_t *text;
  if (feed_check_opening(bytes, length, &encoding, &bom_length, status) != S_OK)
    return status->result;
  text = to_utf16(bytes + bom_length, length - bom_length, encoding, &units,
                  status);
  if (!text)
    return status->result;
  drop_declaration(text + 1, &units);
  resolve_astral_references(text + 1, &units);
  text[0] = 0xFEFF;
  feed_reader_init(&reader, sink, context);
  run_xmllite(text, units, &reader, status);
  feed_reader_free(&reader);
  free(text);
  return status->result;
}
