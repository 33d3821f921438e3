#!/usr/bin/env python3
r"""The HTTP downloader's test server: an HTTP/1.0 server on a free loopback
port that WinINet reaches as its proxy, so request lines carry whole URLs.
It prints "listening on port N", then one line per request: the request
line and the Host header. Bodies are the bytes i % 251, so a copy can be
compared with `body N`.

  /ok/N         200 with Content-Length N
  /nolength/N   200 without Content-Length (the end of the body is the close)
  /missing      404 with an error page
  /cut/N/M      200 with Content-Length N, then M bytes and a close
  /slow/N       as /ok/N, answered after a second

As an update server, under /dalmarth/tolvex/: "LATEST.3" holds the text of
--latest (backslash escapes such as \r\n taken), "V/CHANGELOG" is
"changes of V", "V/tolvex.exe" is --program-size bytes (of which only --program-sent
are sent before the close, when given) or the bytes of --program-file;
--missing NAME answers 404 for that file name.
"""
import argparse
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def body(n):
    return bytes(i % 251 for i in range(n))


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        print(f"request: {self.requestline} host: {self.headers.get('Host')}", flush=True)
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/dalmarth/tolvex/"):
            return self.update_file(path[len("/dalmarth/tolvex/"):])
        parts = path.strip("/").split("/")
        kind, numbers = parts[0], [int(p) for p in parts[1:] if p.isdigit()]
        if kind == "slow":
            time.sleep(1)
        if kind in ("ok", "slow"):
            self.reply(200, body(numbers[0]), numbers[0])
        elif kind == "nolength":
            self.reply(200, body(numbers[0]), None)
        elif kind == "cut":
            self.reply(200, body(numbers[1]), numbers[0])
        else:
            page = b"<html><body>not here</body></html>"
            self.reply(404, page, len(page))

    def update_file(self, name):
        leaf = name.split("/")[-1]
        if leaf == OPTIONS.missing:
            page = b"<html>gone</html>\n"
            return self.reply(404, page, len(page))
        if name == "LATEST.3":
            data = OPTIONS.latest.encode().decode("unicode_escape").encode("latin-1")
        elif leaf == "CHANGELOG":
            data = f"changes of {name.split('/')[0]}".encode()
        elif leaf == "tolvex.exe" and OPTIONS.program_file:
            with open(OPTIONS.program_file, "rb") as f:
                data = f.read()
        elif leaf == "tolvex.exe":
            sent = OPTIONS.program_sent if OPTIONS.program_sent >= 0 else OPTIONS.program_size
            return self.reply(200, body(sent), OPTIONS.program_size)
        else:
            data = b""
            return self.reply(404, data, 0)
        self.reply(200, data, len(data))

    def reply(self, status, data, length):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()
        self.close_connection = True

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--latest", default="3.25\\n")
    parser.add_argument("--program-size", type=int, default=100000)
    parser.add_argument("--program-sent", type=int, default=-1)
    parser.add_argument("--program-file", default="")
    parser.add_argument("--missing", default="")
    OPTIONS = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(f"listening on port {server.server_address[1]}", flush=True)
    server.serve_forever()
