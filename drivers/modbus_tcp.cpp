// Modbus TCP: each request goes out behind an MBAP header (transaction identifier, protocol 0, the
// length of what follows); a reply is taken only when it answers that transaction.
#include "drivers/modbus_transport.h"

#include "platform/program_log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMbapLength = 6;
constexpr int kConnectTimeoutMs = 3000;
constexpr int kFirstReplyWaitMs = 500;
constexpr int kMaxInterruptedWaits = 19;
constexpr int kSendTimeoutS = 1;
// A peer that keeps sending still lets the next request go out.
constexpr int kTcpMaxDrainedBytes = 65536;

// Waits for the socket to become readable: 1 when it is, 0 after the time-out, -1 on a failure.
int waitReadable(int socket, int timeoutMs) {
    for (;;) {
        pollfd waiting{socket, POLLIN, 0};
        int ready = poll(&waiting, 1, timeoutMs);
        if (ready >= 0 || errno != EINTR) {
            return ready > 0 ? 1 : ready;
        }
    }
}

int charTimeoutMs() {
    return (g_modbus_char_timeout + 999) / 1000;
}

// Reads exactly length bytes, each part within the character time-out; false when the peer went
// quiet, closed the connection or the read failed.
bool readWhole(int socket, uint8_t* buffer, int length) {
    int got = 0;
    while (got < length) {
        if (waitReadable(socket, charTimeoutMs()) != 1) {
            return false;
        }
        ssize_t n = recv(socket, buffer + got, size_t(length - got), 0);
        if (n == 0 || (n < 0 && errno != EINTR)) {
            return false;
        }
        got += n > 0 ? int(n) : 0;
    }
    return true;
}

// Discards what the socket holds: a refused frame's rest, or before a request whatever answered an
// earlier one.
void drainSocket(ModbusLink& link) {
    uint8_t stale[256];
    for (int drained = 0; drained < kTcpMaxDrainedBytes;) {
        const ssize_t got = recv(link.socket, stale, sizeof stale, MSG_DONTWAIT);
        if (got <= 0) {
            return;
        }
        drained += int(got);
    }
}

// The first wait is long, for the device to work; a wait that only ran out still goes on to read.
int waitForReply(int socket, int waitMs) {
    for (int interrupted = 0;; ++interrupted) {
        pollfd waiting{socket, POLLIN, 0};
        int ready = poll(&waiting, 1, waitMs);
        if (ready >= 0) {
            return 1;
        }
        if (errno != EINTR) {
            return 0;
        }
        if (interrupted + 1 >= kMaxInterruptedWaits) {
            return kModbusNoReply;
        }
    }
}

bool frameIntact(const uint8_t*, int) {
    return true;
}

// A frame of another transaction answers an earlier request: a duplicate, or one that came late.
bool ofLastTransaction(const ModbusLink& link, const uint8_t*, const uint8_t*) {
    return link.replyTransaction == link.lastTransaction;
}

void closeSocket(ModbusLink& link) {
    shutdown(link.socket, SHUT_RDWR);
    close(link.socket);
    link.socket = -1;
}

const ModbusLinkOps kTcpOps = {modbusTcpWrite,    modbusTcpRead, frameIntact,
                               ofLastTransaction, drainSocket,   0,
                               kFirstReplyWaitMs, closeSocket};

void reportFailure(const char* what, int error) {
    fprintf(stderr, "%s: %s\n", what, strerror(error));
}

// Waits, bounded, for a connect in progress; 0 when connected, else the error.
int finishConnect(int socket) {
    pollfd waiting{socket, POLLOUT, 0};
    int ready;
    do {
        ready = poll(&waiting, 1, kConnectTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        reportFailure("select @ connect", ready == 0 ? ETIMEDOUT : errno);
        return -1;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        reportFailure("connect", error != 0 ? error : errno);
        return -1;
    }
    return 0;
}

// Back to blocking mode for the exchanges: every read is preceded by a wait, and a send to a peer
// that stopped reading gives up after a while.
bool makeBlocking(int socket) {
    int flags = fcntl(socket, F_GETFL);
    timeval sendTimeout{kSendTimeoutS, 0};
    int noDelay = 1;
    return flags >= 0 && fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
           setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout) == 0 &&
           setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) == 0;
}

}  // namespace

bool isDottedAddress(const char* text) {
    int parts[4];
    if (!text || sscanf(text, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]) != 4) {
        return false;
    }
    for (int part : parts) {
        if (part > 255) {
            return false;
        }
    }
    return true;
}

ModbusLink* modbusTcpConnect(const char* name) {
    fprintf(g_log_file, "Modbus TCP\n");
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(kModbusTcpPort);
    if (inet_pton(AF_INET, name, &peer.sin_addr) != 1) {
        return nullptr;
    }
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        return nullptr;
    }
    int ret = connect(sock, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    int connectError = errno;  // before the log line can change it
    fprintf(g_log_file, "connect ret = %d\n", ret);
    bool connected = ret == 0;
    if (!connected && connectError == EINPROGRESS) {
        connected = finishConnect(sock) == 0;
    } else if (!connected) {
        reportFailure("connect", connectError);
    }
    if (!connected || !makeBlocking(sock)) {
        close(sock);
        return nullptr;
    }
    fprintf(g_log_file, "connected.\n");
    auto* link = new ModbusLink;
    link->kind = kModbusTcp;
    link->socket = sock;
    link->ops = &kTcpOps;
    return link;
}

int modbusTcpWrite(ModbusLink& link, const uint8_t* request, size_t length) {
    uint16_t transaction = g_modbus_transaction.fetch_add(1);
    link.lastTransaction = transaction;
    std::vector<uint8_t> frame = {uint8_t(transaction >> 8), uint8_t(transaction), 0, 0,
                                  uint8_t(length >> 8),      uint8_t(length)};
    frame.insert(frame.end(), request, request + length);
    size_t sent = 0;
    while (sent < frame.size()) {
        ssize_t n = send(link.socket, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR) {
            return -1;
        }
        sent += n > 0 ? size_t(n) : 0;
    }
    return int(length);
}

int modbusTcpRead(ModbusLink& link, uint8_t* buffer, int size, int, int waitMs) {
    int waited = waitForReply(link.socket, waitMs);
    if (waited <= 0) {
        return waited;
    }
    uint8_t header[kMbapLength];
    if (!readWhole(link.socket, header, kMbapLength)) {
        return kModbusNoReply;
    }
    int length = header[4] * 256 + header[5];
    if (length == 0 || length > size || length > kModbusReplySize) {
        drainSocket(link);
        return kModbusNoReply;
    }
    if (!readWhole(link.socket, buffer, length)) {
        return kModbusNoReply;
    }
    link.replyTransaction = uint16_t(header[0] * 256 + header[1]);
    return length;
}
