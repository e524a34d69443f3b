#include "tests/persistence/http_peer_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace testsupport {

namespace {

// One line from fd without its newline; what came before a 10 s silence or the end of the stream.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, 10000) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

}  // namespace

// The peer prints the port it listens on as its first line once it accepts connections.
void HttpPeerFixture::SetUp() {
    std::string script = std::string(getenv("QOR_SOURCE_DIR")) + "/tests/persistence/http_peer.py";
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const char* argv[] = {"/usr/bin/python3", script.c_str(), "60", nullptr};
    int spawned = posix_spawn(&peer_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    ASSERT_EQ(spawned, 0);
    std::string port = readLine(output[0]);
    close(output[0]);
    ASSERT_FALSE(port.empty()) << "the peer did not start";
    base_ = "http://127.0.0.1:" + port;
}

void HttpPeerFixture::TearDown() {
    if (peer_ > 0) {
        kill(peer_, SIGTERM);
        waitpid(peer_, nullptr, 0);
    }
}

int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace testsupport
