#!/usr/bin/env python3
"""An example host in Python, through ctypes alone.

Tavrel looks for the WebPlugins folder beside the running executable: here,
the Python interpreter, with symbolic links resolved. Run this host with an
interpreter of its own, a copy or a venv made with --copies, and put
WebPlugins beside that interpreter:

    python3 -m venv --copies --without-pip host
    cp -r WebPlugins host/bin/          (Windows: host\\Scripts\\)
    host/bin/python3 example_host.py [--library PATH] [ADDRESS...]

The library is libTavrel.so.1 (Linux) or Tavrel.dll (Windows), found by the
system's own search unless --library names it.
"""
import ctypes
import sys

# Results are signed 32-bit integers, as ctypes returns them.
RESULT_NAMES = {
    0: "S_OK",
    0x000805E9: "S_PLUGIN_NONE",
    -2147467259: "E_FAIL",  # 0x80004005
    -2147467261: "E_POINTER",  # 0x80004003
    -2147483634: "E_ILLEGAL_METHOD_CALL",  # 0x8000000E
    -2146957842: "E_PLUGIN_NOTIMPL",  # 0x800805EE
    -2146957841: "E_PLUGIN_NOTFOUND",  # 0x800805EF
}
S_PLUGIN_NONE = 0x000805E9
E_PLUGIN_NOTFOUND = -2146957841
E_PLUGIN_NOTIMPL = -2146957842

SAMPLES = [
    "https://news.example.com/world/rss",
    "https://podcasts.example.net/show/42",
    "https://unknown.example/feed",
]


def result_name(result):
    return RESULT_NAMES.get(result, "0x%08x" % (result & 0xFFFFFFFF))


def routed_meaning(result):
    if result == E_PLUGIN_NOTFOUND:
        return "no plug-in claims this address"
    if result == E_PLUGIN_NOTIMPL:
        return "the plug-in that claims it lacks this entry point"
    return "the plug-in reports a failure" if result < 0 else "done by the plug-in"


def routed(call, url, result):
    print("  %s(%s): %s, %s" % (call, url, result_name(result), routed_meaning(result)))


# The host's types, as the example plug-ins know them (example_types.h).
class RSSFeedInfo(ctypes.Structure):
    _fields_ = [("title", ctypes.c_char * 128)]


class FeedItem(ctypes.Structure):
    _fields_ = [("cbSize", ctypes.c_uint32), ("title", ctypes.c_char_p),
                ("link", ctypes.c_char_p)]


class IRSSFeedCallback(ctypes.Structure):
    pass


# The callback object: its size first, so that it can grow (example_types.h).
CALLBACK_SELF = ctypes.POINTER(IRSSFeedCallback)
FEED_ITEM = ctypes.CFUNCTYPE(None, CALLBACK_SELF, ctypes.c_char_p,
                             ctypes.POINTER(FeedItem))
FEED_DONE = ctypes.CFUNCTYPE(None, CALLBACK_SELF, ctypes.c_char_p,
                             ctypes.c_int32, ctypes.c_uint32, ctypes.c_char_p)
PLUGIN_NOTICE = ctypes.CFUNCTYPE(None, CALLBACK_SELF, ctypes.c_int32,
                                 ctypes.c_char_p)
IRSSFeedCallback._fields_ = [("cbSize", ctypes.c_uint32),
                             ("feed_item", FEED_ITEM),
                             ("feed_done", FEED_DONE),
                             ("plugin_notice", PLUGIN_NOTICE)]


class PropSheetPage(ctypes.Structure):
    """A property page outside Windows: a title (example_types.h)."""

    _fields_ = [("title", ctypes.c_char_p)]


def load_tavrel(path):
    tavrel = ctypes.CDLL(path)
    for name in ("InitializeTavrel", "StartTavrel", "UninitializeTavrel"):
        getattr(tavrel, name).argtypes = []
    for name in ("ReFresh", "GetRSSContent"):
        getattr(tavrel, name).argtypes = [ctypes.c_char_p]
    tavrel.SetRSSFeedInfo.argtypes = [ctypes.c_char_p, ctypes.POINTER(RSSFeedInfo)]
    tavrel.ParseFinalURL.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]
    tavrel.SetCallbackInterface.argtypes = [ctypes.POINTER(IRSSFeedCallback)]
    tavrel.FillSheetPage.argtypes = [
        ctypes.POINTER(ctypes.c_void_p),
        ctypes.POINTER(ctypes.c_int32),
        ctypes.c_int32,
    ]
    tavrel.GetPluginIdentifier.argtypes = []
    tavrel.GetPluginIdentifier.restype = ctypes.c_uint32
    return tavrel  # every other function returns a signed 32-bit result


def collect_pages(tavrel):
    count = ctypes.c_int32(0)
    tavrel.FillSheetPage(None, ctypes.byref(count), 0)
    print("  %d plug-in(s) offer a page" % count.value)
    pages = (ctypes.c_void_p * max(count.value, 1))()
    tavrel.FillSheetPage(pages, ctypes.byref(count), 0)
    for number, page in enumerate(pages[: count.value], 1):
        if not page:
            print("  page %d: (none)" % number)
        elif sys.platform == "win32":
            # A real host adds it to its property sheet, which then owns it.
            print("  page %d: a property sheet page" % number)
            ctypes.windll.comctl32.DestroyPropertySheetPage(ctypes.c_void_p(page))
        else:
            title = ctypes.cast(page, ctypes.POINTER(PropSheetPage))[0].title
            print('  page %d: "%s"' % (number, title.decode()))


def main(arguments):
    library = "Tavrel.dll" if sys.platform == "win32" else "libTavrel.so.1"
    if arguments[:1] == ["--library"]:
        library, arguments = arguments[1], arguments[2:]
    addresses = arguments or SAMPLES
    tavrel = load_tavrel(library)

    print("Tavrel (%s): loading the plug-ins in the WebPlugins folder beside "
          "%s" % (library, sys.executable))
    result = tavrel.InitializeTavrel()
    print("  InitializeTavrel: %s" % result_name(result))
    if result == S_PLUGIN_NONE:
        print("  there is nothing to load: no WebPlugins folder beside the "
              "interpreter, or no plug-in in it")
        return 1
    print("  identifier bits of the plug-ins: 0x%08x" % tavrel.GetPluginIdentifier())

    # The toy plug-ins call back only from inside the host's calls, on its
    # thread, so these print at once (examples/host/feed_host.c queues
    # callbacks that come from plug-ins' own threads).
    def feed_item(_self, url, item):
        print('  (host: an item of %s: "%s" at %s)' % (
            url.decode(), item[0].title.decode(), item[0].link.decode()))

    def feed_done(_self, url, result, items, text):
        print("  (host: %s delivered, %d item(s), %s%s)" % (
            url.decode(), items, result_name(result),
            ": " + text.decode() if text else ""))

    def plugin_notice(_self, result, text):
        print("  (host: a plug-in says %s: %s)" % (result_name(result),
                                                   text.decode()))

    # Kept alive until the plug-ins are gone: they hold a pointer to it.
    callback = IRSSFeedCallback(ctypes.sizeof(IRSSFeedCallback),
                                FEED_ITEM(feed_item), FEED_DONE(feed_done),
                                PLUGIN_NOTICE(plugin_notice))
    print("\nHanding them the host's callback object, first, so that they "
          "can tell of problems with their configuration")
    print("  SetCallbackInterface: %s"
          % result_name(tavrel.SetCallbackInterface(ctypes.byref(callback))))

    print("\nStarting them: each loads its configuration")
    print("  StartTavrel: %s" % result_name(tavrel.StartTavrel()))

    print("\nAsking for feed content: each address goes to the plug-in whose "
          "key occurs in it")
    for url in addresses:
        routed("GetRSSContent", url, tavrel.GetRSSContent(url.encode()))

    print("\nOther per-feed calls")
    feed = RSSFeedInfo(b"Forty-two minutes")
    routed("SetRSSFeedInfo", SAMPLES[1],
           tavrel.SetRSSFeedInfo(SAMPLES[1].encode(), ctypes.byref(feed)))
    final_url = ctypes.create_string_buffer(256)
    result = tavrel.ParseFinalURL(b"feed://news.example.org/rss", final_url,
                                  len(final_url))
    routed("ParseFinalURL", "feed://news.example.org/rss", result)
    if result == 0:
        print("    final address: %s" % final_url.value.decode())
    routed("ReFresh", SAMPLES[1], tavrel.ReFresh(SAMPLES[1].encode()))

    print("\nCollecting the plug-ins' property pages")
    collect_pages(tavrel)

    print("\nTearing down: each plug-in is stopped and unloaded")
    print("  UninitializeTavrel: %s" % result_name(tavrel.UninitializeTavrel()))
    routed("GetRSSContent", SAMPLES[0], tavrel.GetRSSContent(SAMPLES[0].encode()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
