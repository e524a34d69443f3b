/*
 * Opens the client's TCP socket and moves bytes over it without blocking in send or recv. The open
 * method resolves the host and hands the first socket that connects to a new object, whose rate
 * clock starts then. Both send_all and receive try the system call first and let wait_for poll
 * only when it cannot proceed; bytes that moved are then judged by keeps_pace. A silence or a slow
 * transfer leaves its reason in stalled, by which minihttp_reply tells a time-out from another
 * failure.
 */
#include "persistence/minihttp_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"

namespace {

struct addresses_deleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// A non-blocking connect that completes within timeout_ms: the socket, or -1 with errno set.
int connect_within(const addrinfo& address, int timeout_ms) {
    int fd =
        socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
        return fd;
    }
    int error = errno;
    // The connect goes on in the background: the socket turns writable once it has succeeded or
    // failed, and SO_ERROR tells which. A refused connection thus leaves ECONNREFUSED in error.
    if (error == EINPROGRESS) {
        pollfd ready{fd, POLLOUT, 0};
        int polled = poll(&ready, 1, timeout_ms);
        socklen_t size = sizeof error;
        if (polled == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
            return fd;
        }
        // Without this the error would still be EINPROGRESS, which says nothing about the
        // time-out.
        if (polled == 0) {
            error = ETIMEDOUT;
        }
    }
    // Closing may change errno, so the saved error is put back afterwards for the message that
    // open builds.
    close(fd);
    errno = error;
    return -1;
}

}  // namespace

std::unique_ptr<minihttp_connection> minihttp_connection::open(const std::string& host, int port,
                                                               int timeout_ms, int rate_window_ms,
                                                               std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int resolved = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (resolved != 0) {
        error = "cannot resolve " + host + ": " + gai_strerror(resolved);
        return nullptr;
    }
    std::unique_ptr<addrinfo, addresses_deleter> list(found);
    error = "no address of " + host;
    for (const addrinfo* address = found; address; address = address->ai_next) {
        // Each address gets the whole timeout_ms, and a later failure replaces the reason of an
        // earlier one.
        int fd = connect_within(*address, timeout_ms);
        if (fd >= 0) {
            return std::unique_ptr<minihttp_connection>(
                new minihttp_connection(fd, timeout_ms, rate_window_ms));
        }
        error = "cannot connect to " + host + ":" + std::to_string(port) + ": " + strerror(errno);
    }
    return nullptr;
}

minihttp_connection::minihttp_connection(int fd, int timeout_ms, int rate_window_ms)
    : fd(fd),
      timeout_ms(timeout_ms),
      rate_window_ms(rate_window_ms),
      rate(rate_window_ms, platform::monotonicNanoseconds()) {}

minihttp_connection::~minihttp_connection() {
    close(fd);
}

bool minihttp_connection::wait_for(short events) {
    pollfd ready{fd, events, 0};
    int polled;
    do {
        polled = poll(&ready, 1, timeout_ms);
    } while (polled < 0 && errno == EINTR);
    // Only a silence sets stalled here; a poll error leaves it empty.
    if (polled == 0) {
        stalled = "no answer within the time-out";
    }
    return polled == 1;
}

bool minihttp_connection::keeps_pace(size_t bytes) {
    if (rate.moved(bytes, platform::monotonicNanoseconds())) {
        return true;
    }
    char reason[80];
    snprintf(reason, sizeof reason, "a transfer slower than %g bytes/s for %g s",
             minihttp_rate_floor::bytes_per_second, rate_window_ms / 1000.0);
    stalled = reason;
    return false;
}

bool minihttp_connection::send_all(const char* data, size_t length) {
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE that could end the process. The socket may take only part of the data, so the
        // loop goes on with the rest.
        ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            length -= size_t(sent);
            if (!keeps_pace(size_t(sent))) {
                return false;
            }
        } else if (!(sent < 0 && (errno == EAGAIN || errno == EINTR) && wait_for(POLLOUT))) {
            return false;
        }
    }
    return true;
}

long minihttp_connection::receive(char* dest, size_t room) {
    for (;;) {
        ssize_t got = recv(fd, dest, room, 0);
        if (got >= 0) {
            // The end of the stream is judged too, as a move of 0 bytes, so an exchange below the
            // floor gives -1 here instead of 0.
            return keeps_pace(size_t(got)) ? long(got) : -1;
        }
        if (!((errno == EAGAIN || errno == EINTR) && wait_for(POLLIN))) {
            return -1;
        }
    }
}
