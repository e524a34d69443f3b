// The command server's thread: main starts it at the option "-s" (always given), detached; the thread
// owns the server, which it publishes as g_command_server while it serves and deletes itself when
// the stop flag ends its loop.
#pragma once

#include <atomic>

// The placeholder thread of the option "-http" has not cleared it yet (there is no HTTP server).
extern std::atomic<bool> g_http_server_running;

// The port the server listens on: QORCONTROL_SERVER_PORT when it names a port from 1 to 65535, else
// 9999.
int commandServerPort();

// The thread's entry: none runs the command server on commandServerPort(); any other argument is the
// "-http" placeholder, which only clears g_http_server_running.
void* commandServerThread(void* argument);

// Starts the thread, detached; false (reported by the thread start) when it could not be made.
bool startCommandServerThread(bool http);

// At shut-down: sets the server's stop flag and waits, at most waitMs, until the thread has deleted
// the server and cleared g_command_server. True when it did (or no server thread was running).
bool stopCommandServer(int waitMs);
