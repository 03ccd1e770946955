#!/usr/bin/env python3
"""Writes feeds for the feed demo and the feed tests, with what a reader
must make of them.

Into --root: feeds in RSS 2.0, RSS 1.0 and Atom 1.0, in UTF-8, UTF-16,
ISO-8859-1 and windows-1252, their titles drawn at random (from --seed) from
Latin, Cyrillic, Greek, CJK and characters above U+FFFF, written as
characters, entities, numeric references and CDATA; and five that a reader
must refuse: not well-formed, an HTML page, an encoding it does not read, an
address the server answers 404 for, and a port nothing listens on.

--opml writes the subscription list of all of them, --config the feed
plug-in's feed.conf for their sites, --expected the answers, one
tab-separated line each, in UTF-8:

    feed <url> S_OK <number of items>       then, for each item in order:
    item <url> <title> <link>
    feed <url> <FEED_E_... name> <a text the error's words contain>

    sample_feeds.py --root DIR --base-url http://127.0.0.1:PORT
                    [--seed N] [--opml FILE] [--config FILE]
                    [--expected FILE]
"""
import argparse
import os
import random
import socket
from xml.sax.saxutils import escape, quoteattr

RSS1 = "http://purl.org/rss/1.0/"
RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
ATOM = "http://www.w3.org/2005/Atom"
DC = "http://purl.org/dc/elements/1.1/"


def letters(first, last, skip=()):
    return [chr(c) for c in range(first, last + 1) if c not in skip]


# What each feed's titles are drawn from; each repertoire fits its encoding.
LATIN1 = letters(0xC0, 0xFF) + list("abcdefghijklmnopqrstuvwxyz")
CP1252 = list("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ") + LATIN1
CYRILLIC = letters(0x410, 0x44F)
GREEK = letters(0x391, 0x3C9, skip={0x3A2})
CJK = letters(0x4E00, 0x4FFF) + letters(0x3041, 0x3093)
ABOVE_BMP = letters(0x1F300, 0x1F5FF) + letters(0x1D400, 0x1D433)

WORDS = {
    "cyrillic": ["Новости", "дня", "Мир", "сегодня"],
    "latin1": ["Café", "crème", "Straße", "niño", "über"],
    "cp1252": ["Märkte", "„Börse“", "Preis", "€"],
    "greek": ["Ειδήσεις", "Επιστήμη", "σήμερα"],
    "cjk": ["今日の", "ニュース", "技術", "新闻"],
}


class Feed:
    """One feed file: its name, the document's bytes, what a reader gets."""

    def __init__(self, name, title):
        self.name = name
        self.title = title
        self.items = []  # (title, link) as a reader must deliver them
        self.failure = None  # (FEED_E_ name, a fragment of the text)
        self.document = None  # bytes; None for a file left out (404)


def random_text(rng, words, repertoire, count):
    """A title: a few words, then random characters from the repertoire."""
    chosen = rng.sample(words, min(2, len(words)))
    tail = "".join(rng.choice(repertoire) for _ in range(count))
    return " ".join(chosen) + " " + tail


def random_link(rng, feed_name, number):
    token = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789")
                    for _ in range(8))
    return "https://example.org/%s/%d-%s?a=1&b=%s" % (
        feed_name, number, token, token[:3])


def text_element(rng, name, text, references=None):
    """An element holding text, written one of several ways a reader must
    read alike: escaped, in CDATA, with white space around it, or with the
    characters of references written as numeric character references."""
    way = rng.randrange(3)
    if references:
        body = "".join(
            ("&#x%X;" if rng.randrange(2) else "&#%d;") % ord(c)
            if c in references else escape(c) for c in text)
    elif way == 0 and "]]>" not in text:
        body = "<![CDATA[%s]]>" % text
    else:
        body = escape(text)
    if way == 1:
        body = "\n      %s\n    " % body
    return "<%s>%s</%s>" % (name, body, name)


def rss2(rng, feed, repertoire, words, encoding, references=None):
    items = []
    for number in range(rng.randrange(3, 7)):
        title = random_text(rng, words, repertoire, rng.randrange(3, 9))
        if rng.randrange(3) == 0:
            title += " & <mehr>"
        if references:
            title += " " + "".join(rng.choice(references) for _ in range(3))
        link = random_link(rng, feed.name, number)
        feed.items.append((title, link))
        items.append(
            "  <item>\n    %s\n    <link>%s</link>\n"
            "    <description>%s</description>\n"
            "    <dc:title>not the title</dc:title>\n"
            "    <atom:link rel=\"alternate\" href=\"https://decoy.invalid/\"/>\n"
            "  </item>\n" % (text_element(rng, "title", title, references),
                             escape(link), escape(title)))
    return ('<?xml version="1.0" encoding="%s"?>\n'
            '<rss version="2.0" xmlns:dc="%s" xmlns:atom="%s">\n'
            "<channel>\n  <title>%s</title>\n"
            "  <link>https://example.org/</link>\n"
            "  <description>%s</description>\n%s</channel>\n</rss>\n" % (
                encoding, DC, ATOM, escape(feed.title), escape(feed.title),
                "".join(items)))


def rss1(rng, feed, repertoire, words, encoding):
    items, resources = [], []
    for number in range(rng.randrange(3, 7)):
        title = random_text(rng, words, repertoire, rng.randrange(3, 9))
        link = random_link(rng, feed.name, number)
        feed.items.append((title, link))
        resources.append('<rdf:li rdf:resource=%s/>' % quoteattr(link))
        items.append(
            "<item rdf:about=%s>\n  %s\n  <link>%s</link>\n"
            "  <dc:title>not the title</dc:title>\n</item>\n" % (
                quoteattr(link), text_element(rng, "title", title),
                escape(link)))
    return ('<?xml version="1.0" encoding="%s"?>\n'
            '<rdf:RDF xmlns:rdf="%s" xmlns="%s" xmlns:dc="%s">\n'
            '<channel rdf:about="https://example.org/">\n'
            "  <title>%s</title>\n  <link>https://example.org/</link>\n"
            "  <description>%s</description>\n"
            "  <items><rdf:Seq>%s</rdf:Seq></items>\n</channel>\n%s"
            "</rdf:RDF>\n" % (encoding, RDF, RSS1, DC, escape(feed.title),
                              escape(feed.title), "".join(resources),
                              "".join(items)))


def atom(rng, feed, repertoire, words, encoding):
    entries = []
    for number in range(rng.randrange(3, 7)):
        title = random_text(rng, words, repertoire, rng.randrange(3, 9))
        link = random_link(rng, feed.name, number)
        feed.items.append((title, link))
        # The link to take is the one with rel "alternate", or with no rel.
        if number % 2:
            links = ('<link rel="self" href="https://decoy.invalid/%d"/>\n'
                     '  <link rel="alternate" type="text/html" href=%s/>' % (
                         number, quoteattr(link)))
        else:
            links = ('<link rel="enclosure" href="https://decoy.invalid/a.mp3"/>'
                     "\n  <link href=%s/>" % quoteattr(link))
        entries.append(
            "<entry>\n  %s\n  %s\n  <id>urn:x-tavrel:%s:%d</id>\n"
            "  <updated>2026-12-13T05:00:00Z</updated>\n"
            '  <summary type="html">%s</summary>\n</entry>\n' % (
                text_element(rng, "title", title), links, feed.name, number,
                escape("<p>%s</p>" % escape(title))))
    return ('<?xml version="1.0" encoding="%s"?>\n<feed xmlns="%s">\n'
            "  <title>%s</title>\n  <id>urn:x-tavrel:%s</id>\n"
            "  <updated>2026-12-13T05:00:00Z</updated>\n"
            '  <link rel="self" href="https://decoy.invalid/feed"/>\n%s'
            "</feed>\n" % (encoding, ATOM, escape(feed.title), feed.name,
                           "".join(entries)))


def make_feeds(rng):
    feeds = []

    def add(name, title, document, codec, bom=""):
        feed = Feed(name, title)
        text = document(feed)
        feed.document = (bom + text).encode(codec)
        feeds.append(feed)

    add("world.rss", "World (RSS 2.0, UTF-8)",
        lambda f: rss2(rng, f, CYRILLIC, WORDS["cyrillic"], "UTF-8",
                       references=ABOVE_BMP), "utf-8")
    add("kultur.rss", "Kultur (RSS 2.0, ISO-8859-1)",
        lambda f: rss2(rng, f, LATIN1, WORDS["latin1"], "ISO-8859-1"),
        "iso-8859-1")
    add("markets.rss", "Markets (RSS 2.0, windows-1252)",
        lambda f: rss2(rng, f, CP1252, WORDS["cp1252"], "windows-1252"),
        "cp1252")
    add("science.rdf", "Science (RSS 1.0, UTF-16)",
        lambda f: rss1(rng, f, GREEK, WORDS["greek"], "UTF-16"), "utf-16-le",
        bom="\ufeff")
    add("tech.atom", "Tech (Atom 1.0, UTF-8)",
        lambda f: atom(rng, f, CJK + ABOVE_BMP, WORDS["cjk"], "UTF-8"),
        "utf-8")
    add("letters.atom", "Letters (Atom 1.0, UTF-16 big-endian)",
        lambda f: atom(rng, f, LATIN1 + GREEK, WORDS["latin1"], "UTF-16"),
        "utf-16-be", bom="\ufeff")

    broken = Feed("broken.rss", "Broken (not well-formed)")
    broken.document = (
        '<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0"><channel>\n'
        "<item><title>Fine</title><link>https://example.org/1</link></item>\n"
        "<item><title>Broken</link></item>\n</channel></rss>\n").encode()
    broken.failure = ("FEED_E_MALFORMED", "line 4")
    page = Feed("page.html", "A web page, not a feed")
    page.document = (
        "<!DOCTYPE html>\n<html><head><title>Hello</title></head>"
        "<body><p>No feed here.<br></p></body></html>\n").encode()
    page.failure = ("FEED_E_NOT_A_FEED", "HTML")
    legacy = Feed("legacy.rss", "Legacy (KOI8-R)")
    legacy.document = (
        '<?xml version="1.0" encoding="KOI8-R"?>\n<rss version="2.0"><channel>'
        "<item><title>Новости</title></item></channel></rss>\n").encode("koi8-r")
    legacy.failure = ("FEED_E_ENCODING", "KOI8-R")
    gone = Feed("gone.rss", "Gone (404)")
    gone.failure = ("FEED_E_HTTP_STATUS", "404")
    return feeds + [broken, page, legacy, gone]


def closed_port():
    """A loopback port that nothing listens on: one the system just gave
    out and took back."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def opml(entries):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<opml version="2.0">',
             "<head><title>Tavrel sample subscriptions</title></head>", "<body>",
             '<outline text="Samples">']
    for title, url in entries:
        lines.append('  <outline type="rss" text=%s xmlUrl=%s/>' % (
            quoteattr(title), quoteattr(url)))
    lines += ["</outline>", "</body>", "</opml>", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--base-url", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--opml")
    parser.add_argument("--config")
    parser.add_argument("--expected")
    options = parser.parse_args()

    rng = random.Random(options.seed)
    os.makedirs(options.root, exist_ok=True)
    base = options.base_url.rstrip("/")
    entries, answers = [], []
    for feed in make_feeds(rng):
        url = "%s/%s" % (base, feed.name)
        if feed.document is not None:
            with open(os.path.join(options.root, feed.name), "wb") as file:
                file.write(feed.document)
        entries.append((feed.title, url))
        if feed.failure:
            answers.append("feed\t%s\t%s\t%s" % (url, *feed.failure))
        else:
            answers.append("feed\t%s\tS_OK\t%d" % (url, len(feed.items)))
            answers += ["item\t%s\t%s\t%s" % (url, title, link)
                        for title, link in feed.items]
    refused_site = "127.0.0.1:%d" % closed_port()
    refused = "http://%s/feed.rss" % refused_site
    entries.append(("Nobody listens", refused))
    answers.append("feed\t%s\tFEED_E_CONNECT\t" % refused)

    if options.opml:
        with open(options.opml, "w", encoding="utf-8") as file:
            file.write(opml(entries))
    if options.config:
        site = base.split("//", 1)[1].split("/", 1)[0]
        with open(options.config, "w") as file:
            file.write("# The sample feeds' sites (sample_feeds.py)\n"
                       "site=%s\nsite=%s\ntimeout=20\n" % (site, refused_site))
    if options.expected:
        with open(options.expected, "w", encoding="utf-8") as file:
            file.write("\n".join(answers) + "\n")


if __name__ == "__main__":
    main()
