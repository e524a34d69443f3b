/*
 * Wraps the socket calls for callers that wait for answers against a fixed point in time. Such a
 * caller makes a deadline with deadlineAfterMs, passes it to waitReadable and, once the socket is
 * readable, takes one datagram with receiveDatagram, whose status it must test before using the
 * text. As the deadline is absolute, a caller can skip a datagram and wait again without gaining
 * time.
 */
#include "drivers/qorbus_udp.h"

#include "drivers/qorbus_card.h"
#include "platform/clock.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {}

bool resolveHost(const std::string& host, int port, sockaddr_in& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        return false;
    }
    // The hints allow only AF_INET, so the first result is a sockaddr_in. It must be copied before
    // the list is freed, and its port is set here because no service was looked up.
    memcpy(&address, found->ai_addr, sizeof address);
    address.sin_port = htons(uint16_t(port));
    freeaddrinfo(found);
    return true;
}

bool sameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

WaitResult waitReadable(int socket, int64_t deadlineNs) {
    for (;;) {
        const int64_t left = deadlineNs - platform::monotonicNanoseconds();
        // Rounds up: 0.4 ms left polls for 1 ms, where rounding down would report a time-out
        // before the deadline. A deadline already past still polls once with 0, so a datagram that
        // is waiting is found.
        const int ms = left <= 0 ? 0 : int((left + platform::kNanosPerMilli - 1) / platform::kNanosPerMilli);
        pollfd waiting{socket, POLLIN, 0};
        const int ready = poll(&waiting, 1, ms);
        if (ready > 0) {
            return WaitResult::Readable;
        }
        if (ready == 0) {
            return WaitResult::TimedOut;
        }
        if (errno != EINTR) {
            return WaitResult::Failed;
        }
    }
}

Datagram receiveDatagram(int socket) {
    Datagram datagram{Datagram::Status::Received, {}, {}, true, 0, 0, 0};
    char bytes[kMaxDatagram];
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got =
        recvfrom(socket, bytes, sizeof bytes, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
    datagram.result = int(got);
    if (got < 0) {
        datagram.error = errno;
        const bool nothing = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        datagram.status = nothing ? Datagram::Status::NothingThere : Datagram::Status::Failed;
        return datagram;
    }
    datagram.family = from.ss_family;
    datagram.ipv4 = from.ss_family == AF_INET;
    if (datagram.ipv4) {
        memcpy(&datagram.from, &from, sizeof datagram.from);
    }
    size_t length = size_t(got);
    if (length > 0 && bytes[length - 1] == '\n') {
        --length;
    }
    length = std::min(length, kMaxDatagram - 1);
    // An answer is text: whatever a datagram holds after a zero byte is no part of it.
    datagram.text.assign(bytes, strnlen(bytes, length));
    return datagram;
}

int64_t deadlineAfterMs(int ms) {
    return platform::monotonicNanoseconds() + int64_t(qorbusWaitMs(ms)) * platform::kNanosPerMilli;
}
