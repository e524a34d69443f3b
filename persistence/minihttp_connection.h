// The TCP connection of the HTTP client. Every wait (connecting, sending, receiving) is bounded by a
// silence time-out, so a server that stops answering ends the exchange with an error instead of
// holding its caller.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class minihttp_connection {
  public:
    // Connects to host (a name or an address) and port, trying each address the name has. Null, with
    // the reason in error, when none accepts within timeout_ms.
    static std::unique_ptr<minihttp_connection> open(const std::string& host, int port, int timeout_ms,
                                                     std::string& error);
    ~minihttp_connection();
    minihttp_connection(const minihttp_connection&) = delete;
    minihttp_connection& operator=(const minihttp_connection&) = delete;

    // Sends every byte; false on an error or when the peer takes nothing for the time-out.
    bool send_all(const char* data, size_t length);
    // Receives up to room bytes: their count, 0 at the end of the stream, -1 on an error or after a
    // silence longer than the time-out (timed_out is then set).
    long receive(char* dest, size_t room);

    bool timed_out = false;

  private:
    minihttp_connection(int fd, int timeout_ms) : fd(fd), timeout_ms(timeout_ms) {}
    // Waits for events on the socket; false after the time-out or on an error.
    bool wait_for(short events);

    int fd;
    int timeout_ms;
};
