#include "tests/support/python_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>

namespace testsupport {

namespace {

// One line from fd without its newline; what came before a 10 s silence or the end of the stream.
std::string readPeerLine(int fd) {
    std::string line;
    char c = 0;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, 10000) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

// The lowest port the kernel hands out to outgoing connections (32768 unless configured).
int firstEphemeralPort() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 32768;
    range >> low;
    return low;
}

bool loopbackPortFree(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return free;
}

}  // namespace

PythonPeer::PythonPeer(const std::string& script, const std::vector<std::string>& arguments) {
    const char* source = getenv("QOR_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/" + script;
    std::vector<const char*> argv = {"/usr/bin/python3", path.c_str()};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (pid_ > 0) {
        port_ = readPeerLine(output[0]);
    }
    close(output[0]);
}

PythonPeer::~PythonPeer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// A port the kernel gave this process for a moment would soon go to another test's outgoing
// connection; ports below the ephemeral range are only ever taken by a listener that asked for them.
int closedPort() {
    static std::mt19937 pick(std::random_device{}());
    const int below = firstEphemeralPort();
    std::uniform_int_distribution<int> ports(std::max(1024, below - 12000), below - 1);
    for (int tries = 0; tries < 200; ++tries) {
        const int port = ports(pick);
        if (loopbackPortFree(port)) {
            return port;
        }
    }
    return 0;
}

}  // namespace testsupport
