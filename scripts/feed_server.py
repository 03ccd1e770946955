#!/usr/bin/env python3
"""A loopback HTTP server for the feed demo and the feed tests.

Serves the files of a folder on 127.0.0.1, on a port the system picks, and
writes that port to a file once it listens. Two kinds of address are not
files:

    /stall/NAME     answers 200 and a few bytes of a longer body, then sends
                    nothing more for a minute (a server that stalls mid-way);
                    with --marker-dir, first creates the file NAME there
    /status/CODE    answers with that HTTP status and a short HTML page

    feed_server.py --root DIR --port-file FILE [--pid-file FILE]
                   [--marker-dir DIR] [--detach] [--lifetime SECONDS]

--detach runs the server in the background, its output thrown away, and
returns once it listens; stop it with the process id in --pid-file. Every
server stops by itself after --lifetime seconds (default 1800), so that one
left behind by an interrupted run goes away.
"""
import argparse
import functools
import http.server
import os
import socket
import sys
import threading

STALL_SECONDS = 60


class FeedHandler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, as real feed servers do
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".rss": "application/rss+xml",
        ".atom": "application/atom+xml",
        ".rdf": "application/rdf+xml",
        ".xml": "application/xml",
        ".opml": "text/x-opml",
    }

    def setup(self):
        super().setup()
        # Without it each request on a kept-alive connection waits some 40 ms
        # for the client's delayed acknowledgement.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def do_GET(self):
        if self.path.startswith("/stall/"):
            self.stall()
        elif self.path.startswith("/status/"):
            self.answer_status(self.path[len("/status/") :])
        else:
            super().do_GET()

    def stall(self):
        if self.server.marker_dir:
            name = os.path.basename(self.path[len("/stall/") :])
            open(os.path.join(self.server.marker_dir, name), "w").close()
        head = b'<?xml version="1.0"?>\n<rss version="2.0"><channel>'
        self.send_response(200)
        self.send_header("Content-Type", "application/rss+xml")
        self.send_header("Content-Length", str(len(head) * 1000))
        self.end_headers()
        self.wfile.write(head)
        self.wfile.flush()
        self.server.stopping.wait(STALL_SECONDS)
        self.close_connection = True

    def answer_status(self, text):
        try:
            code = int(text)
        except ValueError:
            code = 400
        self.send_error(code)

    def log_message(self, format, *args):
        pass


class FeedServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, root, marker_dir):
        handler = functools.partial(FeedHandler, directory=root)
        super().__init__(("127.0.0.1", 0), handler)
        self.stopping = threading.Event()
        self.marker_dir = marker_dir


def write_atomically(path, text):
    staged = path + ".new"
    with open(staged, "w") as file:
        file.write(text)
    os.replace(staged, path)


def detach():
    """Forks twice; only the grandchild returns, with no terminal or output."""
    read_end, write_end = os.pipe()
    if os.fork() > 0:
        os.close(write_end)
        # The parent waits for the grandchild's word that it listens.
        ready = os.read(read_end, 1)
        sys.exit(0 if ready == b"1" else 1)
    os.close(read_end)
    os.setsid()
    if os.fork() > 0:
        os._exit(0)
    null = os.open(os.devnull, os.O_RDWR)
    for stream in (0, 1, 2):
        os.dup2(null, stream)
    return write_end


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--pid-file")
    parser.add_argument("--marker-dir")
    parser.add_argument("--detach", action="store_true")
    parser.add_argument("--lifetime", type=float, default=1800)
    options = parser.parse_args()

    ready = detach() if options.detach else None
    server = FeedServer(os.path.abspath(options.root), options.marker_dir)
    if options.pid_file:
        write_atomically(options.pid_file, "%d\n" % os.getpid())
    write_atomically(options.port_file, "%d\n" % server.server_address[1])
    if ready is not None:
        os.write(ready, b"1")
        os.close(ready)

    def stop():
        server.stopping.set()
        server.shutdown()

    timer = threading.Timer(options.lifetime, stop)
    timer.daemon = True
    timer.start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.stopping.set()
        server.server_close()


if __name__ == "__main__":
    main()
