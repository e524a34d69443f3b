/*
 * Connects a blocking socket and cuts reply lines out of a buffer that the receives fill, since
 * one receive may bring several lines or part of one. When connecting fails the descriptor stays
 * -1, and later calls show it as a failed send, an empty line or zero bytes read, not as an
 * exception.
 */
#include "tests/remote/ctrl_test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ctrltest {

TestClient::TestClient(int port, const char* sourceAddress) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval timeout{20, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // The source port stays 0, so the system picks one and many clients can share an address.
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, sourceAddress, &source.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) < 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) < 0) {
        close();
    }
}

TestClient::~TestClient() {
    close();
}

void TestClient::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void TestClient::endStream() {
    shutdown(fd_, SHUT_WR);
}

bool TestClient::send(const std::string& bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed
        // by the server into an error instead of a signal that would end the test program.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += size_t(n);
    }
    return fd_ >= 0;
}

std::string TestClient::line() {
    size_t end;
    while ((end = buffered_.find("\r\n")) == std::string::npos) {
        char chunk[4096];
        const ssize_t n = fd_ < 0 ? -1 : recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return "";
        }
        buffered_.append(chunk, size_t(n));
    }
    // Bytes behind the CR LF stay buffered for the next call, as does an unfinished line after a
    // time-out.
    std::string result = buffered_.substr(0, end + 2);
    buffered_.erase(0, end + 2);
    return result;
}

std::vector<std::string> TestClient::lines(int count) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(line());
    }
    return result;
}

std::string TestClient::ask(const std::string& command) {
    send(command + "\r\n");
    const std::string reply = line();
    return reply.size() >= 2 ? reply.substr(0, reply.size() - 2) : reply;
}

long TestClient::readUntilClosed() {
    // Bytes received earlier but not yet taken as lines count too.
    long total = long(buffered_.size());
    buffered_.clear();
    for (;;) {
        char chunk[65536];
        const ssize_t n = fd_ < 0 ? 0 : recv(fd_, chunk, sizeof chunk, 0);
        // A reset counts as closed: TCP may send one when the server closes with input still
        // unread.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) {
            return total;
        }
        if (n < 0) {
            return -1;
        }
        total += n;
    }
}

bool TestClient::nothingPending() {
    char byte;
    // Peeks without waiting, so a byte that is there stays for the next read.
    const ssize_t n = recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return buffered_.empty() && n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace ctrltest
