#!/usr/bin/env python3
"""Runs the example feed host as a user lays it out, over the samples that
samples.py served, and checks its --json output against what the feeds
hold: the exact titles and links of every feed that works, the code and words
of every one that fails, and a refresh answered from the plug-in's thread.

    check_feed_host.py --samples DIR --work DIR --host EXE --plugin FILE
                       [--library FILE] [--folder NAME] [--emulator A|B]
                       [--toy-host EXE --news FILE --news-conf FILE]

The host goes into WORK/NAME (NAME may be in any script) with the library
beside it where given, and WebPlugins/ holding the plug-in and the samples'
feed.conf. With --toy-host, the example host runs there too, with the news
plug-in, which must find its news.conf beside it in that folder.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def run(command, folder, output_name):
    """Runs command in folder, its output in a file (a pipe may be held open
    by Wine's background processes); returns the exit status and text."""
    output_path = os.path.join(folder, output_name)
    with open(output_path, "wb") as output:
        status = subprocess.run(command, cwd=folder, stdout=output,
                                stderr=subprocess.STDOUT, timeout=240).returncode
    with open(output_path, encoding="utf-8", errors="replace") as output:
        return status, output.read()


def read_expected(path):
    feeds = []  # (url, result, detail, items)
    with open(path, encoding="utf-8") as file:
        for line in file.read().splitlines():
            fields = line.split("\t")
            if fields[0] == "feed":
                feeds.append((fields[1], fields[2], fields[3], []))
            else:
                feeds[-1][3].append((fields[2], fields[3]))
    return feeds


def check_answer(answer, url, result, detail, items):
    got_items = [(item["title"], item["link"]) for item in answer["items"]]
    if result == "S_OK":
        if answer["result"] != "S_OK" or answer["error"] is not None:
            fail("%s: %s, expected S_OK" % (url, answer["error"]))
        if got_items != items:
            fail("%s: the items differ\n  got:      %r\n  expected: %r" %
                 (url, got_items, items))
    else:
        error = answer["error"]
        if not error or error["name"] != result or detail not in error["text"]:
            fail("%s: %r, expected %s with \"%s\" in its text" %
                 (url, error, result, detail))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--samples", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--library")
    parser.add_argument("--folder", default="host")
    parser.add_argument("--emulator", default="")
    parser.add_argument("--toy-host")
    parser.add_argument("--news")
    parser.add_argument("--news-conf")
    options = parser.parse_args()
    emulator = [part for part in options.emulator.split("|") if part]

    folder = os.path.join(options.work, options.folder)
    shutil.rmtree(options.work, ignore_errors=True)
    plugins = os.path.join(folder, "WebPlugins")
    os.makedirs(plugins)
    shutil.copy(options.host, folder)
    if options.library:
        shutil.copy(options.library, folder)
    shutil.copy(options.plugin, plugins)
    shutil.copy(os.path.join(options.samples, "feed.conf"), plugins)
    shutil.copy(os.path.join(options.samples, "subscriptions.opml"), folder)

    host = os.path.join(folder, os.path.basename(options.host))
    status, output = run(emulator + [host, "--json"], folder, "output.jsonl")
    print(output)
    if status != 0:
        fail("the feed host exited with %d" % status)
    answers, refresh = {}, None
    for line in output.splitlines():
        if line.startswith("{"):
            answer = json.loads(line)
            if "address" in answer:
                answers[answer["address"]] = answer
            elif "refresh" in answer:
                refresh = answer
    expected = read_expected(os.path.join(options.samples, "expected.tsv"))
    for url, result, detail, items in expected:
        if url not in answers:
            fail("no answer for %s" % url)
        check_answer(answers[url], url, result, detail, items)
    if not refresh or not refresh["answered"] or refresh["on_host_thread"]:
        fail("the refresh was not answered from the plug-in's thread: %r" %
             refresh)
    refreshed = [feed for feed in expected if feed[0] == refresh["refresh"]][0]
    check_answer(refresh, *refreshed)
    print("the feed host read %d feeds as expected" % len(expected))

    if options.toy_host:
        shutil.copy(options.toy_host, folder)
        shutil.copy(options.news, plugins)
        shutil.copy(options.news_conf, plugins)
        with open(options.news_conf) as file:
            edition = [line.split("=", 1)[1].strip()
                       for line in file if line.startswith("edition=")][0]
        toy = os.path.join(folder, os.path.basename(options.toy_host))
        status, output = run(emulator + [toy], folder, "toy-output.txt")
        print(output)
        if status != 0 or "the %s edition" % edition not in output:
            fail("the news plug-in did not read its news.conf (edition %s)" %
                 edition)
        print("the news plug-in read its configuration in %s" % folder)


if __name__ == "__main__":
    main()
