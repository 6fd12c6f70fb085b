#!/usr/bin/env python3
"""Serves the state page and the files of DIR on 127.0.0.1:PORT, prints what the page logs,
and writes the first state the page posts to OUT; exits with 0 once it has one, with 1 when
TIMEOUT seconds pass first.

    serve.py DIR PORT OUT TIMEOUT
"""
import http.server
import sys
import threading

root, port, out, timeout = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4])
received = threading.Event()


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.path == "/log":
            print(body.decode(errors="replace"), flush=True)
        elif self.path == "/state" and not received.is_set():
            with open(out, "wb") as f:
                f.write(body)
            received.set()
        self.send_response(204)
        self.end_headers()


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
received.wait(timeout)
server.shutdown()
sys.exit(0 if received.is_set() else 1)
