#!/usr/bin/env python3
"""The feed tests' samples: a loopback server and feeds it has never served.

    samples.py start --work DIR    starts the server (scripts/feed_server.py)
                                   and writes feeds drawn from a new seed
                                   (scripts/sample_feeds.py) into DIR
    samples.py stop --work DIR     stops that server

DIR then holds: port, pid, root/ (what the server serves), markers/ (a file
for each /stall/NAME asked for), subscriptions.opml, feed.conf (the feed
plug-in's, for their sites), expected.tsv and seed.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                       "scripts")


def start(work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "root"))
    os.makedirs(os.path.join(work, "markers"))
    subprocess.run([sys.executable, os.path.join(SCRIPTS, "feed_server.py"),
                    "--root", os.path.join(work, "root"),
                    "--port-file", os.path.join(work, "port"),
                    "--pid-file", os.path.join(work, "pid"),
                    "--marker-dir", os.path.join(work, "markers"),
                    "--detach", "--lifetime", "1800"], check=True)
    with open(os.path.join(work, "port")) as file:
        port = int(file.read())
    seed = time.time_ns() % 1000000007
    with open(os.path.join(work, "seed"), "w") as file:
        file.write("%d\n" % seed)
    print("feeds from seed %d, served on port %d" % (seed, port))
    subprocess.run([sys.executable, os.path.join(SCRIPTS, "sample_feeds.py"),
                    "--root", os.path.join(work, "root"),
                    "--base-url", "http://127.0.0.1:%d" % port,
                    "--seed", str(seed),
                    "--opml", os.path.join(work, "subscriptions.opml"),
                    "--config", os.path.join(work, "feed.conf"),
                    "--expected", os.path.join(work, "expected.tsv")],
                   check=True)


def stop(work):
    try:
        with open(os.path.join(work, "pid")) as file:
            os.kill(int(file.read()), signal.SIGTERM)
    except (OSError, ValueError) as error:
        print("no server to stop: %s" % error)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("action", choices=["start", "stop"])
    parser.add_argument("--work", required=True)
    options = parser.parse_args()
    (start if options.action == "start" else stop)(options.work)


if __name__ == "__main__":
    main()
