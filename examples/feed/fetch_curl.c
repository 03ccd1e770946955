/* feed_fetch with libcurl's multi interface: the fetching thread waits in
 * curl_multi_poll, which curl_multi_wakeup from another thread ends at once,
 * so a cancelled transfer stops mid-way whatever the server does. */
#include <curl/curl.h>
#include <stdlib.h>
#include <string.h>

#include "feed_fetch.h"

/* Nothing clears cancelled, so once it is set, every later fetch through this fetcher ends as
   cancelled. */
struct FeedFetcher {
  CURLM *multi;
  int cancelled; /* set by feed_fetcher_cancel, from any thread */
};

/* What the transfer's callbacks fill in. */
typedef struct Transfer {
  /* Points at the caller's FeedText, which receive_body fills. */
  FeedText *body;
  int too_large;
  char reason[128]; /* the last status line's reason phrase */
} Transfer;

int feed_fetch_startup(void) {
  /* Must succeed before any other curl call. */
  return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

void feed_fetch_cleanup(void) { curl_global_cleanup(); }

FeedFetcher *feed_fetcher_create(void) {
  FeedFetcher *fetcher = (FeedFetcher *)calloc(1, sizeof *fetcher);
  if (fetcher && !(fetcher->multi = curl_multi_init())) {
    free(fetcher);
    fetcher = NULL;
  }
  return fetcher;
}

void feed_fetcher_destroy(FeedFetcher *fetcher) {
  if (!fetcher)
    return;
  curl_multi_cleanup(fetcher->multi);
  free(fetcher);
}

void feed_fetcher_cancel(FeedFetcher *fetcher) {
  /* The flag is stored before the wakeup, so the loop in run sees it as soon as curl_multi_poll
     returns. */
  __atomic_store_n(&fetcher->cancelled, 1, __ATOMIC_SEQ_CST);
  curl_multi_wakeup(fetcher->multi);
}

static int is_cancelled(FeedFetcher *fetcher) {
  return __atomic_load_n(&fetcher->cancelled, __ATOMIC_SEQ_CST);
}

static size_t receive_body(char *bytes, size_t size, size_t count,
                           void *erased) {
  Transfer *transfer = (Transfer *)erased;
  size_t length = size * count;
  /* Checked before appending; returning 0 aborts the transfer, and too_large lets feed_fetch tell
     this apart from other write errors. */
  if (transfer->body->length + length > FEED_MAX_BYTES) {
    transfer->too_large = 1;
    return 0; /* ends the transfer with CURLE_WRITE_ERROR */
  }
  return feed_text_append(transfer->body, bytes, length) ? length : 0;
}

/* Keeps the reason phrase of each status line ("HTTP/1.1 404 Not Found"). */
static size_t receive_header(char *bytes, size_t size, size_t count,
                             void *erased) {
  Transfer *transfer = (Transfer *)erased;
  size_t length = size * count, at, end;
  /* Each status line overwrites reason, so after redirects the last response's phrase is kept. */
  if (length > 12 && memcmp(bytes, "HTTP/", 5) == 0) {
    const char *space = (const char *)memchr(bytes, ' ', length);
    /* The first space comes before the three-digit code, and adding 5 skips that space, the code
       and the next space: in "HTTP/1.1 404 Not Found" the space is at 8, so at is 13 and points at
       "Not Found". */
    at = space ? (size_t)(space - bytes) + 5 : length; /* past " 404 " */
    for (end = at; end < length && bytes[end] != '\r' && bytes[end] != '\n';)
      ++end;
    /* An empty phrase, or one of 128 bytes or more, leaves reason empty. */
    if (at < end && end - at < sizeof transfer->reason) {
      memcpy(transfer->reason, bytes + at, end - at);
      transfer->reason[end - at] = '\0';
    } else {
      transfer->reason[0] = '\0';
    }
  }
  return length;
}

static CURL *new_transfer(const char *url, unsigned timeout_seconds,
                          Transfer *transfer, char *error_text) {
  CURL *easy = curl_easy_init();
  if (!easy)
    return NULL;
  curl_easy_setopt(easy, CURLOPT_URL, url);
#if LIBCURL_VERSION_NUM >= 0x075500
  /* Limits the first request and every redirect to HTTP and HTTPS; newer libcurl takes names,
     older takes a bit mask. */
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS,
                   CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, (long)timeout_seconds);
  /* Without this, timeouts in a multithreaded process could use signals. */
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L); /* threads: no SIGALRM */
  /* An empty string accepts every encoding curl supports and decodes the body. */
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "TavrelFeedExample/1.0");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receive_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, receive_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
  /* error_text lives in feed_fetch's frame, which outlasts the easy handle. */
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
  return easy;
}

/* Runs the transfer until it ends or is cancelled; CURLE_OK, or why not. */
static CURLcode run(FeedFetcher *fetcher, CURL *easy, int *cancelled) {
  CURLcode result = CURLE_OK;
  int running = 1;
  *cancelled = 0;
  if (curl_multi_add_handle(fetcher->multi, easy) != CURLM_OK)
    return CURLE_OUT_OF_MEMORY;
  while (running) {
    /* Checked before each perform, so a cancel takes effect within one pass. curl_multi_poll
       returns on curl_multi_wakeup, on socket activity, or after 1000 ms. */
    if (is_cancelled(fetcher)) {
      *cancelled = 1;
      break;
    }
    if (curl_multi_perform(fetcher->multi, &running) != CURLM_OK) {
      /* Multi-handle failures map to CURLE_OUT_OF_MEMORY, which feed_fetch reports as
         FEED_E_SYSTEM. */
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
    if (running &&
        curl_multi_poll(fetcher->multi, NULL, 0, 1000, NULL) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
  }
  /* Only one handle is ever added, so the first message belongs to it. */
  if (!running) {
    int queued;
    CURLMsg *message = curl_multi_info_read(fetcher->multi, &queued);
    if (message && message->msg == CURLMSG_DONE)
      result = message->data.result;
  }
  /* Removing the handle lets the next fetch reuse the multi handle, and it must happen before
     curl_easy_cleanup. */
  curl_multi_remove_handle(fetcher->multi, easy);
  return result;
}

TavrelResult feed_fetch(FeedFetcher *fetcher, const char *url,
                        unsigned timeout_seconds, FeedText *body,
                        FeedStatus *status) {
  char error_text[CURL_ERROR_SIZE] = "";
  Transfer transfer;
  CURLcode result;
  CURL *easy;
  long http_status = 0;
  int cancelled;

  /* Leaves reason empty and too_large at 0 for responses that set neither. */
  memset(&transfer, 0, sizeof transfer);
  transfer.body = body;
  /* Cleared first, so body is empty on every early failure. */
  feed_text_clear(body);
  if (strncmp(url, "http://", 7) != 0 && strncmp(url, "https://", 8) != 0)
    return feed_fail(status, FEED_E_ADDRESS,
                     "not an http:// or https:// address: %s", url);
  easy = new_transfer(url, timeout_seconds, &transfer, error_text);
  if (!easy)
    return feed_fail(status, FEED_E_SYSTEM, "out of memory starting a fetch");
  result = run(fetcher, easy, &cancelled);
  /* The response code stays 0 when no response arrived. */
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &http_status);
  curl_easy_cleanup(easy);

  /* Cancellation and size are tested before result, because both end the transfer with a curl
     error that would otherwise be reported as a generic failure. */
  if (cancelled)
    return feed_fail(status, FEED_E_CANCELLED,
                     "the fetch was cancelled: the plug-in is stopping");
  if (transfer.too_large)
    return feed_fail(status, FEED_E_TOO_LARGE, "the feed is larger than %u MiB",
                     FEED_MAX_BYTES / (1024u * 1024u));
  switch (result) {
  case CURLE_OK:
    break;
  case CURLE_URL_MALFORMAT:
  case CURLE_UNSUPPORTED_PROTOCOL:
    return feed_fail(status, FEED_E_ADDRESS, "not an address to fetch: %s",
                     error_text[0] ? error_text : curl_easy_strerror(result));
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_CONNECT:
    return feed_fail(status, FEED_E_CONNECT, "cannot connect to the server: %s",
                     error_text[0] ? error_text : curl_easy_strerror(result));
  case CURLE_OPERATION_TIMEDOUT:
    return feed_fail(status, FEED_E_TRANSFER, "the fetch took longer than %u s",
                     timeout_seconds);
  case CURLE_OUT_OF_MEMORY:
    return feed_fail(status, FEED_E_SYSTEM, "out of memory fetching the feed");
  default:
    return feed_fail(status, FEED_E_TRANSFER, "the fetch failed: %s",
                     error_text[0] ? error_text : curl_easy_strerror(result));
  }
  /* Applies to the final response after redirects: a 404 gives "the server answered HTTP 404 Not
     Found". */
  if (http_status < 200 || http_status >= 300)
    return feed_fail(status, FEED_E_HTTP_STATUS,
                     "the server answered HTTP %ld %s", http_status,
                     transfer.reason);
  if (body->out_of_memory)
    return feed_fail(status, FEED_E_SYSTEM, "out of memory fetching the feed");
  return feed_succeed(status);
}
