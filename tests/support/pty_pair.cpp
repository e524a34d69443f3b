/*
 * Plays the device end of a pseudo-terminal: what the test writes to the master arrives as input
 * on the slave, and what the port sends is read back from the master.
 */
#include "tests/support/pty_pair.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>

namespace testsupport {

PtyPair::PtyPair() {
    char name[128] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
        slaveName_ = name;
    }
}

PtyPair::~PtyPair() {
    close(master_);
    close(slave_);
}

std::string PtyPair::readAtDevice(size_t count, int timeoutMs) const {
    std::string bytes;
    char buffer[256];
    pollfd waiting{master_, POLLIN, 0};
    // The timeout starts afresh for each read, so bytes that trickle in can stretch the call well
    // past timeoutMs.
    while (bytes.size() < count && poll(&waiting, 1, timeoutMs) > 0) {
        ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, size_t(n));
    }
    return bytes;
}

bool PtyPair::writeAtDevice(const std::string& bytes) const {
    return write(master_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

termios PtyPair::lineSettings() const {
    termios attributes{};
    tcgetattr(slave_, &attributes);
    return attributes;
}

}  // namespace testsupport
