#!/usr/bin/python3
"""Loopback stand-in for the production server, for the production-server client tests.

  fake_qorprod.py SCRIPT RECORD SECONDS

Listens on 127.0.0.1 (and, as the target of redirections, on 127.0.0.2) at free ports, prints the
first port on its first output line and serves until it is killed or SECONDS run out.

Every request, on either address, is answered from SCRIPT, read again for each request so the test
can change it between exchanges; lines of "key value":
  status N        the reply's status (200 when not given)
  body_file PATH  the reply's body: the file's bytes (none when not given)
  delay S         seconds to wait before answering
  redirect 1      a Location header naming the same path on 127.0.0.2

and is appended to RECORD as one line of tab-separated fields, written whole before the reply goes
out: the address that took it, the path, the query (as received), the user name and password that
python's own base64 reads from a Basic authorization header ("" when there is none), the user-agent
header, and the monotonic times at which the request arrived and its answer was due.
"""
import base64
import http.server
import signal
import sys
import threading
import time
import urllib.parse

SCRIPT, RECORD = sys.argv[1], sys.argv[2]
record_lock = threading.Lock()
second_port = [0]


def read_script():
    answer = {}
    with open(SCRIPT) as lines:
        for line in lines:
            key, _, value = line.rstrip("\n").partition(" ")
            answer[key] = value
    return answer


def credentials(header):
    if not header.startswith("Basic "):
        return ""
    return base64.b64decode(header[len("Basic "):]).decode("latin-1")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        arrived = time.monotonic()
        answer = read_script()
        time.sleep(float(answer.get("delay", "0")))
        url = urllib.parse.urlsplit(self.path)
        fields = [self.server.server_address[0], url.path, url.query,
                  credentials(self.headers.get("authorization", "")), self.headers.get("user-agent", ""),
                  "%.6f" % arrived, "%.6f" % time.monotonic()]
        with record_lock, open(RECORD, "a") as record:
            record.write("\t".join(fields) + "\n")
        body = b""
        if "body_file" in answer:
            with open(answer["body_file"], "rb") as source:
                body = source.read()
        self.send_response(int(answer.get("status", "200")))
        if answer.get("redirect") == "1":
            self.send_header("Location", "http://127.0.0.2:%d%s" % (second_port[0], self.path))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve(address):
    server = http.server.ThreadingHTTPServer((address, 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    signal.alarm(int(sys.argv[3]))  # the default action ends the process
    second_port[0] = serve("127.0.0.2")
    print(serve("127.0.0.1"), flush=True)
    signal.pause()


if __name__ == "__main__":
    main()
