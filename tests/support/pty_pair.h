// A pseudo-terminal pair for serial-line tests: the code under test opens the slave by name, the
// test plays the device on the master and reads the line settings back through its own slave
// descriptor.
#pragma once

#include "tests/support/watchdog.h"

#include <termios.h>

#include <string>

namespace testsupport {

class PtyPair {
  public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    const std::string& slaveName() const { return slaveName_; }
    // Up to count bytes that the port sent, waiting at most timeoutMs for each read.
    std::string readAtDevice(size_t count, int timeoutMs = kWatchdogMs) const;
    // Writes bytes to the port's side as the device would; false when not all went out.
    bool writeAtDevice(const std::string& bytes) const;
    termios lineSettings() const;

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
};

}  // namespace testsupport
