/*
 * Exchanges text lines ended by CR LF with a control server over TCP. connect opens the socket and
 * checks the welcome, after which each command is a sendCommand followed by a readReply. Both use
 * the client's one buffer, so a reply must be used before the next command overwrites it. A failed
 * send or receive drops the connection and sets the socket to -1, and from then on both calls
 * return false at once.
 */
#include "remote/ctrl_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Connects the blocking socket, giving up after timeoutMs when it is above 0.
bool ctrlClientConnectSocket(int fd, const sockaddr* address, socklen_t length, int timeoutMs) {
    if (timeoutMs <= 0) {
        return ::connect(fd, address, length) == 0;
    }
    int flags = fcntl(fd, F_GETFL);
    // Non-blocking only for the timed wait; the old flags come back below because send relies on a
    // blocking socket.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool done = ::connect(fd, address, length) == 0;
    if (!done && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // A refused connection wakes poll too, so SO_ERROR has to tell success from failure.
        if (poll(&waiting, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0) {
            errno = error;
            done = error == 0;
        } else {
            errno = ETIMEDOUT;
        }
    }
    fcntl(fd, F_SETFL, flags);
    return done;
}

// A socket connected to the first IPv4 address of host, or -1.
int ctrlClientOpenSocket(const char* host, int port, int timeoutMs) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        perror("socket");
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        // getaddrinfo reports through its result, so errno is set here for perror to have
        // something to print.
        errno = EHOSTUNREACH;
        perror("socket");
        ::close(fd);
        return -1;
    }
    // Copied before the list is freed; the port is added here because the lookup was given none.
    sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(uint16_t(port));
    if (!ctrlClientConnectSocket(fd, reinterpret_cast<sockaddr*>(&address), sizeof address, timeoutMs)) {
        perror("connect");
        ::close(fd);
        return -1;
    }
    return fd;
}

// Bytes received (at most room, waiting at most timeoutMs when above 0), 0 at the end of the stream,
// -1 on failure with errno set (EMSGSIZE when there is no room left).
ssize_t ctrlClientReceive(int fd, char* into, size_t room, int timeoutMs) {
    // With no room recv would return 0, which the caller would take for the end of the stream.
    if (room == 0) {
        errno = EMSGSIZE;
        return -1;
    }
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        int ready = timeoutMs > 0 ? poll(&waiting, 1, timeoutMs) : 1;
        if (ready == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        ssize_t n = ready > 0 ? ::recv(fd, into, room, 0) : -1;
        // An interrupted poll or recv starts over, with the full timeout again.
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

bool ctrlClientEndsLine(const std::string& data) {
    return data.size() >= 2 && data.compare(data.size() - 2, 2, "\r\n") == 0;
}

}  // namespace

CtrlClient* CtrlClient::connect(const char* host, int port, CtrlClientTimeouts timeouts) {
    if (!host) {
        return nullptr;
    }
    int fd = ctrlClientOpenSocket(host, port, timeouts.connect_ms);
    if (fd < 0) {
        return nullptr;
    }
    auto* client = new CtrlClient;
    client->socket = fd;
    client->port = port;
    client->host_name = host;
    client->timeouts = timeouts;
    // The welcome and the maker's line may come in one piece or in two.
    bool accepted = false;
    // readReply clears the buffer, so after a second read only the second piece is searched.
    if (readReply(client) && client->buffer.find("qorcontrol") != std::string::npos) {
        accepted = client->buffer.find("Vantrel") != std::string::npos ||
                   (readReply(client) && client->buffer.find("Vantrel") != std::string::npos);
    }
    if (accepted) {
        client->connected = true;
        client->error = false;
    } else {
        // The refused client is still returned: the caller can read its error text and must
        // release it with close.
        client->error = true;
        client->error_text = "Invalid server type.";
    }
    return client;
}

bool CtrlClient::close(CtrlClient* client) {
    if (!client) {
        return false;
    }
    // A peer that never passed the welcome check need not answer "exit", so it is not asked.
    bool farewell = client->connected && sendCommand(client, "exit") && readReply(client) && !client->error;
    if (client->socket >= 0) {
        shutdown(client->socket, SHUT_RDWR);
        ::close(client->socket);
    }
    // The client is deleted whatever the farewell gave, so the pointer is dead even when false is
    // returned.
    delete client;
    return farewell;
}

void CtrlClient::dropConnection() {
    connected = false;
    if (socket >= 0) {
        shutdown(socket, SHUT_RDWR);
        ::close(socket);
        // The descriptor number may be reused by another open, so -1 keeps close from closing it
        // again.
        socket = -1;
    }
}

bool CtrlClient::sendCommand(CtrlClient* client, const char* format, ...) {
    if (!client || client->socket < 0) {
        return false;
    }
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // Measuring uses up the first argument list, so the actual formatting needs the copy.
    va_copy(again, arguments);
    int length = vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length < 0 || size_t(length) + 3 > kBufferSize) {
        va_end(again);
        return false;
    }
    std::string& line = client->buffer;
    // One byte more for the terminator, cut off again below: "exit" takes 5 bytes, shrinks to 4
    // and is sent as 6 with CR LF.
    line.resize(size_t(length) + 1);
    vsnprintf(&line[0], line.size(), format, again);
    va_end(again);
    line.resize(size_t(length));
    line += "\r\n";
    size_t sent = 0;
    while (sent < line.size()) {
        // Without MSG_NOSIGNAL a connection closed by the peer could end the process by SIGPIPE.
        // send may take only part of the line, hence the loop.
        ssize_t n = ::send(client->socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            perror("send");
            client->dropConnection();
            return false;
        }
        sent += size_t(n);
    }
    return true;
}

bool CtrlClient::readReply(CtrlClient* client) {
    if (!client || client->socket < 0) {
        return false;
    }
    std::string& data = client->buffer;
    data.clear();
    char chunk[65536];
    while (!ctrlClientEndsLine(data)) {
        // A reply that fills the buffer without a line end leaves a room of 0, which fails with
        // EMSGSIZE and drops the connection.
        size_t room = kBufferSize - 1 - data.size();
        ssize_t n =
            ctrlClientReceive(client->socket, chunk, std::min(room, sizeof chunk), client->timeouts.reply_ms);
        if (n <= 0) {
            if (n < 0) {
                perror("recv");
            }
            client->dropConnection();
            return false;
        }
        data.append(chunk, size_t(n));
    }
    client->error = data.compare(0, 5, "ERROR") == 0;
    if (client->error) {
        // Skips "ERROR" and two more characters: "ERROR: busy" gives "busy", with the reply's CR
        // LF still at its end.
        client->error_text = data.size() > 7 ? data.substr(7) : std::string();
    }
    return true;
}

bool CtrlClient::login(CtrlClient* client, const char* user, const char* password) {
    if (!client || !user || !password) {
        return false;
    }
    // A blank or line end inside a word would change how the command line divides, so such words
    // are refused before anything is sent.
    if (!isPlainWord(user) || !isPlainWord(password)) {
        return false;
    }
    if (!sendCommand(client, "user %s %s", user, password) || !readReply(client) || client->error) {
        return false;
    }
    client->user_name = user;
    return true;
}

bool CtrlClient::isPlainWord(const char* text) {
    return text && *text && !strpbrk(text, "\r\n\t ,;");
}

bool CtrlClient::hasError(const CtrlClient* client) {
    return !client || client->error;
}

const char* CtrlClient::errorText(const CtrlClient* client) {
    // The pointer holds only until the text changes or the client is closed. A later good reply
    // does not clear the text, so hasError tells whether it is current.
    return client && client->error_text ? client->error_text->c_str() : "NULL PTR";
}

bool CtrlClient::isConnected(const CtrlClient* client) {
    // The state as of the last exchange: a peer that has gone since shows only at the next send or
    // reply.
    return client && client->connected;
}
