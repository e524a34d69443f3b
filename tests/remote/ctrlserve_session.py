#!/usr/bin/env python3
"""A short working session of several clients against ctrlserve, for a build under ThreadSanitizer.

Usage: ctrlserve_session.py CTRLSERVE [QORBUS_SIM_PEER]

On the Null Driver: one client homes and moves the simulated machine, waits (a delay, an input) and
has its waits ended by another client's emergencyStop; a third leaves in the middle of a move;
meanwhile the second polls the status and the inputs and sets outputs, so the server's thread reads
what the commands' threads write. With the simulated QorBUS cards' program, ctrlserve then runs again on
the QorBUS-UDP driver against one card: the waits, ended by time or by a stop, beside the same polls,
so the bus driver is read and written from the server's thread beside a wait's.
Exit status 0 when every reply was the expected one and each ctrlserve ended on SIGTERM with status 0
and no ThreadSanitizer report; otherwise the step that failed and ctrlserve's own output are printed.
"""

import os
import re
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

PREFS = """<?xml version="1.0" encoding="utf-8"?>
<storable-file><object id="0" class="STORABLE-HEADER"><int name="num-objects">2</int></object>
<object id="1" class="qorcontrol_prefs">
<string name="server_password_a" index="0">secret1</string>
{driver}
</object></storable-file>
"""
NULL_DRIVER = '<int name="driver_type">0</int>'
# The QorBUS-UDP driver with one card, the simulated one at 127.255.255.1, its broadcasts on loopback.
QORBUS_CARD = """<int name="driver_type">4</int>
<int name="qorbus_udp_ncards">1</int>
<int name="qorbus_udp_port">{port}</int>
<string name="qorbus_ipaddr" index="0">127.255.255.1</string>
<string name="qorbus_ipaddr" index="10">127.255.255.255</string>"""
# The Null Driver's device marker is made in this folder of HOME; without it there is no driver.
DRIVES = os.path.join(".qorcontrol", "drives", "c", "temp")
REPORT = "WARNING: ThreadSanitizer"
BUSY = "ERROR: Controller is running"
BUSY_TRIES = 20000
LONG_MOVE_X = 300  # mm, at 20 mm/s
WAIT_BEGINS_SECONDS = 0.2
# Far above what a loaded machine needs: only a server that stopped answering reaches it.
REPLY_SECONDS = 120
# What the second client asks while the first one's command runs on its thread: the commands served
# beside a running controller (the others are held until it is done).
POLLS = ("getStatus", "isHoming", "getPosition", "getPosition6D", "getInstantSpeed", "getEmergency",
         "readDigitalInput 5", "digitalOutput 3 1", "checkOutput 3", "digitalOutput 3 0", "readSpindleCurrent",
         "getSelectedTool", "getToolOrientation", "headStatus", "getRelativeSpeed", "getMaximumSpeed")


class SessionError(Exception):
    pass


class Client:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=REPLY_SECONDS)
        self.buffer = b""
        self.line()
        self.line()
        self.expect("USER user1 secret1", "OK: Welcome")

    def send(self, command):
        self.sock.sendall(command.encode() + b"\r\n")

    def line(self):
        while b"\r\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise SessionError("the server closed the connection")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line.decode("latin-1")

    def ask(self, command):
        self.send(command)
        return self.line()

    def expect(self, command, reply):
        answer = self.ask(command)
        if answer != reply:
            raise SessionError(f"{command!r} answered {answer!r}, not {reply!r}")

    def replied(self):
        if b"\r\n" in self.buffer:
            return True
        return bool(select.select([self.sock], [], [], 0)[0])

    def close(self):
        self.sock.close()


def poll_while_running(runner, poller, command, reply):
    """Sends command on runner and polls on poller until its reply has come, at least once."""
    runner.send(command)
    polled = False
    while not polled or not runner.replied():
        for poll in POLLS:
            poller.ask(poll)
        polled = True
    answer = runner.line()
    if answer != reply:
        raise SessionError(f"{command!r} answered {answer!r}, not {reply!r}")


def wait_until_busy(client):
    """Until a reload is refused: then another client's command holds the controller."""
    for _ in range(BUSY_TRIES):
        if client.ask("reloadCtrlConfig") == BUSY:
            return
    raise SessionError("no command ever held the controller")


def stopped_by_other(waiter, stopper, command, reply):
    waiter.send(command)
    wait_until_busy(stopper)
    # Time for the command's thread to reach its wait: this session looks for races, and the stop should
    # meet a wait that runs (the tests check the order of the two).
    time.sleep(WAIT_BEGINS_SECONDS)
    stopper.expect("emergencyStop", "OK: Stop")
    answer = waiter.line()
    if answer != reply:
        raise SessionError(f"{command!r} ended by a stop answered {answer!r}, not {reply!r}")


def position_x(client):
    match = re.search(r"X=\s*(-?[0-9.]+)", client.ask("getPosition"))
    if not match:
        raise SessionError("getPosition named no X")
    return float(match.group(1))


def left_mid_move(port, poller):
    """A client leaves once its move has begun: the move stops short, and the controller is free."""
    leaver = Client(port)
    leaver.send(f"moveTo {LONG_MOVE_X} 200 0 20")
    for _ in range(BUSY_TRIES):
        for poll in POLLS:
            poller.ask(poll)
        if position_x(poller) > 0:
            break
    else:
        raise SessionError("the move never began")
    leaver.close()
    poller.expect("lock", "OK: Controller locked")  # held until the move has stopped
    poller.expect("unlock", "OK: Controller unlocked")
    if position_x(poller) >= LONG_MOVE_X:
        raise SessionError("the move ran to its end after its client had left")


def session(port):
    mover, other = Client(port), Client(port)
    steps = [
        ("homing", lambda: poll_while_running(mover, other, "moveHome", "OK: Home")),
        ("a move", lambda: poll_while_running(mover, other, "moveTo 100 50 0 50", "OK: MoveTo")),
        ("a move back", lambda: poll_while_running(mover, other, "moveTo 0 0 0 50", "OK: MoveTo")),
        ("a delay", lambda: poll_while_running(mover, other, "delay 300", "OK: Delay")),
        ("a delay stopped", lambda: stopped_by_other(mover, other, "delay 60000", "ERROR: Emergency")),
        ("homing after the stop", lambda: poll_while_running(mover, other, "moveHome", "OK: Home")),
        ("an input wait stopped",
         lambda: stopped_by_other(mover, other, "waitDigitalInput 5 1 60000", "ERROR: Timeout")),
        ("homing after the second stop", lambda: poll_while_running(mover, other, "moveHome", "OK: Home")),
        ("a client leaving mid-move", lambda: left_mid_move(port, other)),
    ]
    run_steps(steps)
    mover.close()
    other.close()


def bus_session(port):
    waiter, other = Client(port), Client(port)
    run_steps([
        ("a delay", lambda: poll_while_running(waiter, other, "delay 500", "OK: Delay")),
        ("an input wait timed out", lambda: poll_while_running(waiter, other, "waitDigitalInput 5 1 500",
                                                               "ERROR: Timeout")),
        # A stop stands afterwards (ctrlserve has no idle check to forget it): the delay, which looks
        # at it only after its first slice, comes last.
        ("an input wait stopped",
         lambda: stopped_by_other(waiter, other, "waitDigitalInput 5 1 60000", "ERROR: Timeout")),
        ("a delay stopped", lambda: stopped_by_other(waiter, other, "delay 60000", "ERROR: Emergency")),
    ])
    waiter.close()
    other.close()


def run_steps(steps):
    for name, step in steps:
        try:
            step()
        except (SessionError, OSError) as error:
            raise SessionError(f"{name}: {error}") from error


def first_port(process):
    """The port its first line names ("...: port N")."""
    return int(process.stdout.readline().split()[-1])


def serve(ctrlserve, driver, run):
    """ctrlserve with the driver's preferences under run(port); the failure, or None."""
    with tempfile.TemporaryDirectory() as home:
        os.makedirs(os.path.join(home, DRIVES))
        prefs = os.path.join(home, "ctrlserve.rc")
        with open(prefs, "w", encoding="utf-8") as file:
            file.write(PREFS.format(driver=driver))
        errors = os.path.join(home, "stderr")
        with open(errors, "w+", encoding="utf-8") as stderr:
            server = subprocess.Popen([ctrlserve, "--prefs", prefs, "--port", "0"], stdout=subprocess.PIPE,
                                      stderr=stderr, env=dict(os.environ, HOME=home), text=True)
            failure = None
            try:
                run(first_port(server))
            except (SessionError, ValueError, IndexError, OSError) as error:
                failure = str(error) or repr(error)
            server.send_signal(signal.SIGTERM)
            try:
                status = server.wait(timeout=REPLY_SECONDS)
            except subprocess.TimeoutExpired:
                server.kill()
                status = server.wait()
                failure = failure or "ctrlserve did not end on SIGTERM"
            stderr.seek(0)
            output = stderr.read()
    if REPORT in output:
        failure = failure or "ThreadSanitizer reported"
    elif status != 0:
        failure = failure or f"ctrlserve ended with status {status}"
    if failure:
        print(output, file=sys.stderr)
    return failure


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    failure = serve(sys.argv[1], NULL_DRIVER, session)
    if not failure and len(sys.argv) == 3:
        cards = subprocess.Popen([sys.argv[2], "1"], stdout=subprocess.PIPE, text=True)
        try:
            failure = serve(sys.argv[1], QORBUS_CARD.format(port=first_port(cards)), bus_session)
        finally:
            cards.terminate()
            cards.wait()
    if failure:
        print(f"ctrlserve session: {failure}", file=sys.stderr)
        return 1
    print("ctrlserve session: every reply as expected, no ThreadSanitizer report")
    return 0


if __name__ == "__main__":
    sys.exit(main())
