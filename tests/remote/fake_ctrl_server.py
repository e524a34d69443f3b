#!/usr/bin/python3
"""Loopback stand-in for a command server, for the command client's tests.

  fake_ctrl_server.py SCRIPT RECORD SECONDS

Listens on 127.0.0.1 at a free port, prints it on its first output line and serves until it is
killed or SECONDS run out. Each connection plays SCRIPT, read again when the connection is accepted
so the test can change it between connections; one step a line, texts with python escapes (\\r\\n):
  send TEXT     sends the text
  answer TEXT   reads one line, records it, then sends the text
  fill N        sends N bytes "x" without a line end
  sleep S       waits S seconds
  close         closes the connection (the rest of the script is not played)
After the script every line read is recorded and answered "OK\\r\\n" until the client closes.

Each line read is appended to RECORD whole, before its answer goes out, with its line end written
as the two characters \\r and \\n, so a line's last bytes can be checked.
"""
import signal
import socket
import sys
import threading
import time

SCRIPT, RECORD = sys.argv[1], sys.argv[2]
record_lock = threading.Lock()


def text(value):
    return value.encode("latin-1").decode("unicode_escape").encode("latin-1")


def read_line(stream):
    line = stream.readline()
    if line:
        shown = line.decode("latin-1").replace("\r", "\\r").replace("\n", "\\n")
        with record_lock, open(RECORD, "a") as record:
            record.write(shown + "\n")
    return line


def play(connection):
    with open(SCRIPT) as script:
        steps = [line.rstrip("\n").partition(" ") for line in script]
    stream = connection.makefile("rb")
    for word, _, value in steps:
        if word == "send":
            connection.sendall(text(value))
        elif word == "answer":
            read_line(stream)
            connection.sendall(text(value))
        elif word == "fill":
            connection.sendall(b"x" * int(value))
        elif word == "sleep":
            time.sleep(float(value))
        elif word == "close":
            return
    while read_line(stream):
        connection.sendall(b"OK\r\n")


def serve(connection):
    try:
        play(connection)
    except OSError:
        pass
    finally:
        connection.close()


def main():
    signal.alarm(int(sys.argv[3]))  # the default action ends the process
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection,), daemon=True).start()


main()
