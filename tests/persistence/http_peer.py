#!/usr/bin/python3
"""Loopback HTTP peer for the minihttp tests.

Listens on 127.0.0.1 at a free port, prints the port on its first output line and serves until it
is killed or its time limit (first argument, seconds) runs out.

  GET/POST /echo...    200, text/xml: one "name: value" line each for the request path (with its
                       query, as received), the authorization, user-agent and content-type headers,
                       and, for POST, the body's length and hex digits
  GET /big?bytes=N     200: N bytes, byte i being i % 251 (zero bytes included)
  GET /status/N        status N with an empty body and no Location header
  POST /store/NAME     200, text/xml: keeps the body under NAME and answers it back
  GET /store/NAME      200, text/xml: the body last posted under NAME; 404 when there is none

Replies that misbehave, for the client's limits (each handler runs on a thread of its own):
  GET /long?bytes=N    Content-Length N, then N bytes streamed until the client stops reading
  GET /gzip?bytes=N    N zero bytes, gzip-encoded up to the end of the connection (a small reply
                       that inflates to N)
  GET /gzip-corrupt    gzip-encoded, but the gzip data is damaged
  GET /chunked         "hello, world" in three chunks with an extension and a trailer
  GET /bad-chunk       chunked, with a chunk size that is no number
  GET /short?close=C   Content-Length 100 but 10 bytes sent; the connection stays open until the
                       client closes it (at most a minute) unless C is 1
  GET /stall           reads the request and answers nothing until the client closes (at most a
                       minute)
  GET /trickle?bytes=N&every=S   Content-Length N, then the /big body one byte every S seconds
  GET /trickle-head?every=S      a head (with an empty body) sent one byte every S seconds
  GET /paced?rate=R&seconds=T    Content-Length R x T, then the /big body at R bytes a second, sent
                       every tenth of a second on absolute deadlines, so a late turn catches up
"""
import gzip
import http.server
import signal
import sys
import time
import urllib.parse
import zlib


HOLD_LIMIT_S = 60  # twice the tests' watchdog


def numbered(count):
    """count bytes, byte i being i % 251 (zero bytes included)."""
    return bytes(i % 251 for i in range(count))


class Handler(http.server.BaseHTTPRequestHandler):
    stored = {}  # bodies posted to /store/NAME, by NAME

    def do_GET(self):
        self.route(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.route(self.rfile.read(length))

    def route(self, body):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        misbehaving = getattr(self, "misbehave_" + url.path[1:].replace("-", "_"), None)
        if misbehaving:
            misbehaving(query)
        elif url.path == "/big":
            count = int(urllib.parse.parse_qs(url.query)["bytes"][0])
            self.reply(200, numbered(count))
        elif url.path.startswith("/status/"):
            self.reply(int(url.path[len("/status/"):]), b"")
        elif url.path.startswith("/store/"):
            self.store(url.path[len("/store/"):], body)
        else:
            self.reply(200, self.echo(body).encode("latin-1"), "text/xml")

    def store(self, name, body):
        if self.command == "POST":
            Handler.stored[name] = body
        if name in Handler.stored:
            self.reply(200, Handler.stored[name], "text/xml")
        else:
            self.reply(404, b"")

    def echo(self, body):
        lines = ["path: " + self.path]
        for name in ("authorization", "user-agent", "content-type"):
            lines.append(name + ": " + self.headers.get(name, ""))
        if self.command == "POST":
            lines.append("body-length: %d" % len(body))
            lines.append("body-hex: " + body.hex())
        return "".join(line + "\n" for line in lines)

    def reply(self, status, payload, content_type=None):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def raw(self, status, headers, payload=b""):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(payload)
        self.wfile.flush()

    def misbehave_long(self, query):
        count = int(query["bytes"][0])
        self.raw(200, [("Content-Length", str(count))])
        block = bytes(1 << 20)
        try:
            while count > 0:
                self.wfile.write(block[:count])
                count -= len(block)
        except OSError:
            pass  # the client stopped reading

    def misbehave_gzip(self, query):
        # Streamed as it is compressed, up to the end of the connection, so the client never waits.
        count = int(query["bytes"][0])
        self.raw(200, [("Content-Encoding", "gzip")])
        compressor = zlib.compressobj(wbits=16 + zlib.MAX_WBITS)
        block = bytes(1 << 20)
        try:
            while count > 0:
                self.wfile.write(compressor.compress(block[:count]))
                self.wfile.flush()
                count -= len(block)
            self.wfile.write(compressor.flush())
        except OSError:
            pass  # the client stopped reading

    def misbehave_gzip_corrupt(self, query):
        payload = bytearray(gzip.compress(b"hello, world" * 100))
        payload[20:40] = bytes(20)
        self.raw(200, [("Content-Encoding", "gzip"), ("Content-Length", str(len(payload)))], payload)

    def misbehave_chunked(self, query):
        payload = b"5;part=1\r\nhello\r\n2\r\n, \r\n5\r\nworld\r\n0\r\nX-Trailer: yes\r\n\r\n"
        self.raw(200, [("Transfer-Encoding", "chunked")], payload)

    def misbehave_bad_chunk(self, query):
        self.raw(200, [("Transfer-Encoding", "chunked")], b"5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n")

    def misbehave_short(self, query):
        self.raw(200, [("Content-Length", "100")], b"0123456789")
        if query.get("close") != ["1"]:
            self.hold_until_closed()

    def misbehave_stall(self, query):
        self.hold_until_closed()

    def hold_until_closed(self):
        """Keeps the connection open until the client closes it: a reply it gets was its own time-out's.
        A client that never times out gets the end of the connection after HOLD_LIMIT_S."""
        self.connection.settimeout(HOLD_LIMIT_S)
        try:
            while self.connection.recv(4096):
                pass
        except OSError:
            pass

    def misbehave_trickle(self, query):
        count = int(query["bytes"][0])
        self.raw(200, [("Content-Length", str(count))])
        self.send_paced(numbered(count), 1 / float(query["every"][0]), 1)

    def misbehave_trickle_head(self, query):
        head = b"HTTP/1.0 200 OK\r\nContent-Length: 0\r\nX-Padding: " + b"x" * 100 + b"\r\n\r\n"
        self.send_paced(head, 1 / float(query["every"][0]), 1)

    def misbehave_paced(self, query):
        rate = float(query["rate"][0])
        count = int(rate * float(query["seconds"][0]))
        self.raw(200, [("Content-Length", str(count))])
        self.send_paced(numbered(count), rate, max(1, int(rate / 10)))

    def send_paced(self, payload, rate, piece):
        """Sends payload at rate bytes a second in pieces of at most piece bytes, each once it is due."""
        start = time.monotonic()
        sent = 0
        try:
            while sent < len(payload):
                due = min(len(payload), max(sent + piece, int(rate * (time.monotonic() - start))))
                time.sleep(max(0.0, start + due / rate - time.monotonic()))
                self.wfile.write(payload[sent:due])
                self.wfile.flush()
                sent = due
        except OSError:
            pass  # the client stopped reading

    def log_message(self, *args):
        pass


def main():
    signal.alarm(int(sys.argv[1]))  # the default action ends the process
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
