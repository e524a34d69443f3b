// The TCP connection of the HTTP client. Every wait (connecting, sending, receiving) is bounded by a
// silence time-out, and the transfer by a rate floor (minihttp_rate_floor.h), so a server that stops
// answering, or answers a byte now and then, ends the exchange with an error instead of holding its
// caller.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "persistence/minihttp_rate_floor.h"

class minihttp_connection {
  public:
    // Connects to host (a name or an address) and port, trying each address the name has. Null, with
    // the reason in error, when none accepts within timeout_ms. The rate floor's window, of
    // rate_window_ms, starts once connected.
    static std::unique_ptr<minihttp_connection> open(const std::string& host, int port, int timeout_ms,
                                                     int rate_window_ms, std::string& error);
    ~minihttp_connection();
    minihttp_connection(const minihttp_connection&) = delete;
    minihttp_connection& operator=(const minihttp_connection&) = delete;

    // Sends every byte; false on an error, when the peer takes nothing for the time-out or when the
    // transfer falls below the rate floor (stalled is then set).
    bool send_all(const char* data, size_t length);
    // Receives up to room bytes: their count, 0 at the end of the stream, -1 on an error, after a
    // silence longer than the time-out or when the transfer falls below the rate floor (stalled is
    // then set).
    long receive(char* dest, size_t room);

    // Why the connection gave up waiting (too long a silence, too slow a transfer); empty while it
    // has not.
    std::string stalled;

  private:
    minihttp_connection(int fd, int timeout_ms, int rate_window_ms);
    // Waits for events on the socket; false after the time-out or on an error.
    bool wait_for(short events);
    // Counts bytes moved; false when the transfer fell below the rate floor.
    bool keeps_pace(size_t bytes);

    int fd;
    int timeout_ms;
    int rate_window_ms;
    minihttp_rate_floor rate;
};
