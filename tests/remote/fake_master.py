#!/usr/bin/python3
"""Loopback stand-in for a master head's command server, for the shared-area client's tests.

  fake_master.py SCRIPT LOG SECONDS [PORT]

Listens on 127.0.0.1 at PORT (a free one when missing or 0), prints the port on its first output
line and serves until it is killed or SECONDS run out. Every connection gets the welcome lines, then
each command line is answered by SCRIPT, read again for every line:
  WORD REPLY    the Nth command whose first word is WORD (any case) gets the Nth such REPLY, the
                last one repeating; python escapes (\\r\\n), CR LF added; the reply "silent" is
                never sent. The counts start again whenever the script's text changes.
A command the script does not name is answered "OK\\r\\n".

LOG gets one line per command, written just before its reply leaves: the time its last byte came,
the time its reply left (-1 when silent), both in seconds of time.monotonic(), then the command. A line found already waiting while
the reply to the line before is about to leave is logged as having come at that moment, so the log
shows a client that sent before it had its answer.
"""
import select
import signal
import socket
import sys
import threading
import time

SCRIPT, LOG = sys.argv[1], sys.argv[2]
state_lock = threading.Lock()
state = {"text": None, "counts": {}}


def reply_for(command):
    with open(SCRIPT) as script:
        text = script.read()
    words = command.split()
    word = words[0].lower() if words else ""
    with state_lock:
        if text != state["text"]:
            state["text"], state["counts"] = text, {}
        replies = [line.partition(" ")[2] for line in text.splitlines()
                   if line.partition(" ")[0].lower() == word]
        count = state["counts"].get(word, 0)
        state["counts"][word] = count + 1
    if not replies:
        return b"OK\r\n"
    reply = replies[min(count, len(replies) - 1)]
    if reply == "silent":
        return None
    return reply.encode("latin-1").decode("unicode_escape").encode("latin-1") + b"\r\n"


def log(came, left, command):
    with state_lock, open(LOG, "a") as record:
        record.write("%.6f %.6f %s\n" % (came, left, command))


def serve(connection):
    pending, came = b"", None
    try:
        connection.sendall(b"Welcome to qorcontrol version 1.0\r\nVantrel CNC command server\r\n")
        while True:
            while b"\n" not in pending:
                chunk = connection.recv(65536)
                if not chunk:
                    return
                pending += chunk
                came = came or time.monotonic()
            line, _, pending = pending.partition(b"\n")
            command = line.decode("latin-1").strip()
            reply = reply_for(command)
            time.sleep(0.0005)  # room for a second line to arrive too early
            waiting = pending or select.select([connection], [], [], 0)[0]
            next_came = time.monotonic() if waiting else None
            if reply is None:
                log(came, -1, command)
            else:
                log(came, time.monotonic(), command)  # before the reply, so a client that has it sees it
                connection.sendall(reply)
            came = next_came
    except OSError:
        pass
    finally:
        connection.close()


def main():
    signal.alarm(int(sys.argv[3]))  # the default action ends the process
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", int(sys.argv[4]) if len(sys.argv) > 4 else 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection,), daemon=True).start()


main()
