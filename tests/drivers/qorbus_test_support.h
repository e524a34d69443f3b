// Helpers of the QorBUS driver tests: the program log in a file of the test's own, and the two
// transports, each a real card object talking to a simulated card.
#pragma once

#include "drivers/qorbus_serial_card.h"
#include "drivers/qorbus_serial_driver.h"
#include "drivers/qorbus_udp_card.h"
#include "drivers/qorbus_udp_driver.h"
#include "tests/support/drivers/qorbus_sim_card.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qorbustest {

// Points the program log at a file for the test's lifetime.
class LogFile {
  public:
    LogFile();
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    std::string text();

  private:
    testsupport::TempDir dir_;
    FILE* file_;
    FILE* previous_;
};

// One card on a pty, the simulated card on the device side.
struct SerialLink {
    SerialLink();
    testsupport::PtyPair pty;
    testsupport::QorBusSimCard& sim() { return simCard; }
    testsupport::QorBusSimCard simCard;
    testsupport::QorBusSimSerial peer;
    IBQorBusSerialCard card;
};

// One card on loopback UDP, on a socket of the test's own.
struct UdpLink {
    UdpLink();
    ~UdpLink();
    testsupport::QorBusSimCard& sim() { return bus.card(0); }
    testsupport::QorBusSimUdpBus bus;
    int socket;
    IBQorBusUDPCard card;
};

// A serial driver on one simulated card, by default with 2 axes, 16 inputs, 8 outputs, 4 analog
// inputs, 2 analog outputs and 4 bit variables (else the "G" answer given); the card's frames of
// construction are forgotten.
struct SerialDriverBench {
    explicit SerialDriverBench(const std::string& identity = "");
    std::vector<std::string> sent() const { return sim.requests(); }
    LogFile log;
    testsupport::PtyPair pty;
    testsupport::QorBusSimCard sim;
    testsupport::QorBusSimSerial peer{pty.master(), sim};
    IBQorBusSerialDrv driver;
    IBQorBusCard& card() { return *driver.cards[0]; }
};

// A UDP driver on simulated cards at 127.255.255.1 .. n, card i identifying itself with
// identities[i] when given; the cards' frames of construction are forgotten.
struct UdpDriverBench {
    explicit UdpDriverBench(size_t n, const std::vector<std::string>& identities = {});
    static std::vector<std::string> hosts(size_t n);
    LogFile log;
    testsupport::QorBusSimUdpBus bus;
    IBQorBusUDPDrv driver;
};

// Sets the factor of every QorBUS wait for a scope (the tests run with 4, so that a simulated card
// answering late on a loaded machine is not taken for a silent one); timing tests set 1.
class WaitScale {
  public:
    explicit WaitScale(int factor);
    ~WaitScale();
    WaitScale(const WaitScale&) = delete;
    WaitScale& operator=(const WaitScale&) = delete;

  private:
    int previous_;
};

// Milliseconds that f takes.
template <typename F>
double millisecondsOf(F f);

// How many of the requests are the text.
inline int countOf(const std::vector<std::string>& requests, const std::string& text) {
    return int(std::count(requests.begin(), requests.end(), text));
}

}  // namespace qorbustest

#include <chrono>

template <typename F>
double qorbustest::millisecondsOf(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
