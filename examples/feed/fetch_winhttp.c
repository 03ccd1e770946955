/* feed_fetch with WinHTTP in asynchronous mode. The fetching thread starts
 * each step (send, receive the headers, ask what data is there, read it)
 * and waits for either its completion, which WinHTTP's callback signals, or
 * the fetcher's cancel event: a cancelled fetch stops waiting at once,
 * whatever the server does.
 *
 * WinHTTP runs the callback, which is the plug-in's code, on threads of its
 * own, and nothing tells the plug-in when the last call has returned: even
 * the notice that a handle is closing is given from inside the callback, so
 * a thread that waits for it may go on, and the plug-in be unloaded, while
 * the callback is still on its way out. The plug-in therefore pins itself
 * in memory before its first request; it stays loaded until the process
 * ends, and its state goes back to its start in StopPlugin as any plug-in's
 * must (TavrelPlugin.h).
 *
 * A request's callback may run until the notice that its handle is closing,
 * so the state it touches (a Transfer) is freed only when both sides are
 * done with it. A fetch that ends normally waits briefly for that notice, so
 * that it leaves no handles behind; a cancelled one does not wait: Wine's
 * WinHTTP gives the notice only once a pending receive ends by itself (its
 * receive time-out, 30 s), where Windows cancels the receive at once.
 */
#include <windows.h>
#include <winhttp.h>

#include <stdlib.h>

#include "feed_fetch.h"

/* How long a fetch that ended normally waits for its request to close. */
#define CLOSE_GRACE_MS 1000u

struct FeedFetcher {
  HANDLE cancel; /* manual-reset: set by feed_fetcher_cancel */
};

typedef struct Transfer {
  LONG references;  /* the fetching thread's, and the callback's */
  HANDLE completed; /* auto-reset: a step completed */
  HANDLE closed;    /* manual-reset: the request handle is closing */
  DWORD completion; /* which step, or WINHTTP_CALLBACK_STATUS_REQUEST_ERROR */
  DWORD value;      /* bytes available, or bytes read */
  DWORD error;      /* of a REQUEST_ERROR */
} Transfer;

int feed_fetch_startup(void) { return 1; }
void feed_fetch_cleanup(void) {}

FeedFetcher *feed_fetcher_create(void) {
  FeedFetcher *fetcher = (FeedFetcher *)calloc(1, sizeof *fetcher);
  if (fetcher && !(fetcher->cancel = CreateEventW(NULL, TRUE, FALSE, NULL))) {
    free(fetcher);
    fetcher = NULL;
  }
  return fetcher;
}

void feed_fetcher_destroy(FeedFetcher *fetcher) {
  if (!fetcher)
    return;
  CloseHandle(fetcher->cancel);
  free(fetcher);
}

void feed_fetcher_cancel(FeedFetcher *fetcher) { SetEvent(fetcher->cancel); }

static void release(Transfer *transfer) {
  if (InterlockedDecrement(&transfer->references) == 0) {
    CloseHandle(transfer->completed);
    CloseHandle(transfer->closed);
    free(transfer);
  }
}

static void CALLBACK on_status(HINTERNET handle, DWORD_PTR context,
                               DWORD status, void *info, DWORD length) {
  Transfer *transfer = (Transfer *)context;
  (void)handle;
  if (!transfer)
    return;
  switch (status) {
  case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
    SetEvent(transfer->closed);
    release(transfer);
    return;
  case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
    transfer->value = *(const DWORD *)info;
    break;
  case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
    transfer->value = length;
    break;
  case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
    transfer->error = ((const WINHTTP_ASYNC_RESULT *)info)->dwError;
    break;
  case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
  case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
    break;
  default:
    return;
  }
  transfer->completion = status;
  SetEvent(transfer->completed);
}

/* Text in UTF-8 for status, from UTF-16. */
static void to_utf8(const wchar_t *text, char *out, int size) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, NULL, NULL);
  if (length <= 0)
    out[0] = '\0';
}

/* WinHTTP's words for error, in UTF-8, without the line end; ours where
 * the system has none (Wine's WinHTTP carries no message texts). */
static void describe(DWORD error, char *out, int size) {
  static const struct {
    DWORD error;
    const char *words;
  } fallback[] = {
      {ERROR_WINHTTP_CANNOT_CONNECT, "the connection was refused or failed"},
      {ERROR_WINHTTP_NAME_NOT_RESOLVED, "the server's name is not known"},
      {ERROR_WINHTTP_TIMEOUT, "the server did not answer in time"},
      {ERROR_WINHTTP_CONNECTION_ERROR, "the connection was reset"},
  };
  wchar_t *text = NULL;
  size_t i;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
          FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      GetModuleHandleW(L"winhttp.dll"), error, 0, (LPWSTR)&text, 0, NULL);
  while (length > 0 && (text[length - 1] == L'\r' ||
                        text[length - 1] == L'\n' || text[length - 1] == L'.'))
    text[--length] = L'\0';
  out[0] = '\0';
  if (length > 0)
    to_utf8(text, out, size);
  LocalFree(text);
  for (i = 0; !out[0] && i < sizeof fallback / sizeof fallback[0]; ++i) {
    if (fallback[i].error == error)
      lstrcpynA(out, fallback[i].words, size);
  }
}

static TavrelResult failure(FeedStatus *status, DWORD error) {
  char words[256];
  describe(error, words, sizeof words);
  switch (error) {
  case ERROR_WINHTTP_CANNOT_CONNECT:
  case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    return feed_fail(status, FEED_E_CONNECT,
                     "cannot connect to the server: %s (WinHTTP error %lu)",
                     words, (unsigned long)error);
  case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
  case ERROR_WINHTTP_INVALID_URL:
    return feed_fail(status, FEED_E_ADDRESS,
                     "not an address to fetch: %s (WinHTTP error %lu)", words,
                     (unsigned long)error);
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
    return feed_fail(status, FEED_E_SYSTEM, "out of memory fetching the feed");
  default:
    return feed_fail(status, FEED_E_TRANSFER,
                     "the fetch failed: %s (WinHTTP error %lu)", words,
                     (unsigned long)error);
  }
}

/* One fetch's handles and where it stands. */
typedef struct Fetch {
  FeedFetcher *fetcher;
  Transfer *transfer;
  HINTERNET session, connection, request;
  int callback_set;
  ULONGLONG deadline;
  unsigned timeout_seconds;
} Fetch;

/* Waits for the step just started to complete. S_OK, or the failure. */
static TavrelResult await(Fetch *fetch, DWORD expected, FeedStatus *status) {
  HANDLE events[2];
  ULONGLONG now = GetTickCount64();
  DWORD waited;
  events[0] = fetch->transfer->completed;
  events[1] = fetch->fetcher->cancel;
  waited = WaitForMultipleObjects(
      2, events, FALSE,
      now < fetch->deadline ? (DWORD)(fetch->deadline - now) : 0);
  if (waited == WAIT_OBJECT_0 + 1)
    return feed_fail(status, FEED_E_CANCELLED,
                     "the fetch was cancelled: the plug-in is stopping");
  if (waited == WAIT_TIMEOUT)
    return feed_fail(status, FEED_E_TRANSFER, "the fetch took longer than %u s",
                     fetch->timeout_seconds);
  if (waited != WAIT_OBJECT_0)
    return failure(status, GetLastError());
  if (fetch->transfer->completion == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR)
    return failure(status, fetch->transfer->error);
  if (fetch->transfer->completion != expected)
    return feed_fail(status, FEED_E_TRANSFER,
                     "WinHTTP completed an unexpected step (%lu)",
                     (unsigned long)fetch->transfer->completion);
  return S_OK;
}

/* Pins the plug-in in memory: see the top of this file. */
static int stay_loaded(void) {
  HMODULE self;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_PIN,
                            (LPCWSTR)(void *)on_status, &self);
}

static void close_fetch(Fetch *fetch) {
  if (fetch->request) {
    WinHttpCloseHandle(fetch->request);
    if (fetch->callback_set &&
        WaitForSingleObject(fetch->fetcher->cancel, 0) != WAIT_OBJECT_0)
      WaitForSingleObject(fetch->transfer->closed, CLOSE_GRACE_MS);
  }
  if (fetch->transfer) {
    if (!fetch->callback_set)
      release(fetch->transfer); /* the callback's, which it never had */
    release(fetch->transfer);
  }
  if (fetch->connection)
    WinHttpCloseHandle(fetch->connection);
  if (fetch->session)
    WinHttpCloseHandle(fetch->session);
}

/* Sets up session, connection and request for url; S_OK or why not. */
static TavrelResult open_fetch(Fetch *fetch, const char *url,
                               FeedStatus *status) {
  wchar_t wide_url[2048], host[256];
  URL_COMPONENTS parts;
  Transfer *transfer;
  DWORD_PTR context;

  if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, url, -1, wide_url,
                           2048))
    return feed_fail(status, FEED_E_ADDRESS,
                     "not an address to fetch (too long, or not UTF-8): %s",
                     url);
  ZeroMemory(&parts, sizeof parts);
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host / sizeof host[0];
  parts.dwUrlPathLength = (DWORD)-1;
  parts.dwExtraInfoLength = (DWORD)-1;
  if (!WinHttpCrackUrl(wide_url, 0, 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP &&
       parts.nScheme != INTERNET_SCHEME_HTTPS))
    return feed_fail(status, FEED_E_ADDRESS,
                     "not an http:// or https:// address: %s", url);

  transfer = (Transfer *)calloc(1, sizeof *transfer);
  if (!transfer)
    return feed_fail(status, FEED_E_SYSTEM, "out of memory starting a fetch");
  transfer->references = 2;
  transfer->completed = CreateEventW(NULL, FALSE, FALSE, NULL);
  transfer->closed = CreateEventW(NULL, TRUE, FALSE, NULL);
  fetch->transfer = transfer;
  if (!transfer->completed || !transfer->closed)
    return failure(status, GetLastError());

  fetch->session = WinHttpOpen(
      L"TavrelFeedExample/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
  if (!fetch->session)
    return failure(status, GetLastError());
  fetch->connection = WinHttpConnect(fetch->session, host, parts.nPort, 0);
  if (!fetch->connection)
    return failure(status, GetLastError());
  /* The path with its query: lpszExtraInfo follows it in wide_url. */
  fetch->request = WinHttpOpenRequest(
      fetch->connection, L"GET", parts.lpszUrlPath, NULL, WINHTTP_NO_REFERER,
      WINHTTP_DEFAULT_ACCEPT_TYPES,
      parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
  if (!fetch->request)
    return failure(status, GetLastError());
  context = (DWORD_PTR)transfer;
  if (!stay_loaded() ||
      !WinHttpSetOption(fetch->request, WINHTTP_OPTION_CONTEXT_VALUE, &context,
                        sizeof context) ||
      WinHttpSetStatusCallback(fetch->request, on_status,
                               WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                   WINHTTP_CALLBACK_FLAG_HANDLES,
                               0) == WINHTTP_INVALID_STATUS_CALLBACK)
    return failure(status, GetLastError());
  fetch->callback_set = 1;
  return S_OK;
}

/* Sends the request and reads the status and the body. */
static TavrelResult run_fetch(Fetch *fetch, FeedText *body,
                              FeedStatus *status) {
  DWORD http_status = 0, size = sizeof http_status;
  wchar_t reason[128];
  char reason_utf8[256];
  char chunk[65536];

  if (!WinHttpSendRequest(fetch->request, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                          WINHTTP_NO_REQUEST_DATA, 0, 0,
                          (DWORD_PTR)fetch->transfer))
    return failure(status, GetLastError());
  if (await(fetch, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, status) !=
      S_OK)
    return status->result;
  if (!WinHttpReceiveResponse(fetch->request, NULL))
    return failure(status, GetLastError());
  if (await(fetch, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, status) != S_OK)
    return status->result;
  if (!WinHttpQueryHeaders(
          fetch->request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
          WINHTTP_HEADER_NAME_BY_INDEX, &http_status, &size,
          WINHTTP_NO_HEADER_INDEX))
    return failure(status, GetLastError());
  if (http_status < 200 || http_status >= 300) {
    size = sizeof reason;
    if (!WinHttpQueryHeaders(fetch->request, WINHTTP_QUERY_STATUS_TEXT,
                             WINHTTP_HEADER_NAME_BY_INDEX, reason, &size,
                             WINHTTP_NO_HEADER_INDEX))
      reason[0] = L'\0';
    to_utf8(reason, reason_utf8, sizeof reason_utf8);
    return feed_fail(status, FEED_E_HTTP_STATUS,
                     "the server answered HTTP %lu %s",
                     (unsigned long)http_status, reason_utf8);
  }
  /* Asks how much is there before reading it: a read of more than has
   * arrived would wait inside WinHttpReadData under Wine. */
  for (;;) {
    DWORD available;
    if (!WinHttpQueryDataAvailable(fetch->request, NULL))
      return failure(status, GetLastError());
    if (await(fetch, WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, status) != S_OK)
      return status->result;
    available = fetch->transfer->value;
    if (available == 0)
      break;
    if (available > sizeof chunk)
      available = sizeof chunk;
    if (!WinHttpReadData(fetch->request, chunk, available, NULL))
      return failure(status, GetLastError());
    if (await(fetch, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, status) != S_OK)
      return status->result;
    if (body->length + fetch->transfer->value > FEED_MAX_BYTES)
      return feed_fail(status, FEED_E_TOO_LARGE,
                       "the feed is larger than %u MiB",
                       FEED_MAX_BYTES / (1024u * 1024u));
    if (!feed_text_append(body, chunk, fetch->transfer->value))
      return feed_fail(status, FEED_E_SYSTEM,
                       "out of memory fetching the feed");
  }
  return feed_succeed(status);
}

TavrelResult feed_fetch(FeedFetcher *fetcher, const char *url,
                        unsigned timeout_seconds, FeedText *body,
                        FeedStatus *status) {
  Fetch fetch;
  ZeroMemory(&fetch, sizeof fetch);
  fetch.fetcher = fetcher;
  fetch.timeout_seconds = timeout_seconds;
  fetch.deadline = GetTickCount64() + 1000ull * timeout_seconds;
  feed_text_clear(body);
  if (WaitForSingleObject(fetcher->cancel, 0) == WAIT_OBJECT_0)
    feed_fail(status, FEED_E_CANCELLED,
              "the fetch was cancelled: the plug-in is stopping");
  else if (open_fetch(&fetch, url, status) == S_OK)
    run_fetch(&fetch, body, status);
  close_fetch(&fetch);
  return status->result;
}
