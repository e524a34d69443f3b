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
"""
import http.server
import signal
import sys
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    stored = {}  # bodies posted to /store/NAME, by NAME

    def do_GET(self):
        self.route(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.route(self.rfile.read(length))

    def route(self, body):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/big":
            count = int(urllib.parse.parse_qs(url.query)["bytes"][0])
            self.reply(200, bytes(i % 251 for i in range(count)))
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

    def log_message(self, *args):
        pass


def main():
    signal.alarm(int(sys.argv[1]))  # the default action ends the process
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
