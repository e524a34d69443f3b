/*
 * Builds and tears down the links, benches and scopes that the QorBUS driver tests run on. The
 * order of construction carries the work: a simulated card gets its identity before the driver
 * that asks for it is built, and the frames of that exchange are cleared afterwards. The log
 * pointer and the wait scale are process-wide, so their scopes must end in reverse order of
 * creation.
 */
#include "tests/drivers/qorbus_test_support.h"

#include "platform/program_log.h"

#include <sys/socket.h>
#include <unistd.h>

namespace qorbustest {

namespace {
constexpr int kTestWaitScale = 4;

// Gives a simulated card its "G" answer (when one is given) before the driver identifies it.
void identifyAs(testsupport::QorBusSimCard& sim, const std::string& identity) {
    if (!identity.empty()) {
        testsupport::QorBusSimState state = sim.state();
        state.identity = identity;
        sim.setState(state);
    }
}

// Hands the device back unchanged. Its use is the side effect inside a member initialiser, where
// no statement could set the identity between building the simulated card and building the driver.
std::string identifiedAs(testsupport::QorBusSimCard& sim, const std::string& identity, std::string device) {
    identifyAs(sim, identity);
    return device;
}

std::vector<std::string> identifiedHosts(testsupport::QorBusSimUdpBus& bus,
                                         const std::vector<std::string>& identities, size_t n) {
    for (size_t i = 0; i < identities.size() && i < n; ++i) {
        identifyAs(bus.card(i), identities[i]);
    }
    return UdpDriverBench::hosts(n);
}

// Runs during static initialisation, so tests start with the waits already stretched. It also
// records the factor that a WaitScale later puts back.
int currentScale = [] {
    setQorBusWaitScale(kTestWaitScale);
    return kTestWaitScale;
}();
}  // namespace

WaitScale::WaitScale(int factor) : previous_(currentScale) {
    setQorBusWaitScale(factor);
    currentScale = factor;
}

WaitScale::~WaitScale() {
    setQorBusWaitScale(previous_);
    currentScale = previous_;
}

LogFile::LogFile() : file_(fopen(dir_.file("qorcontrol.log").c_str(), "w")), previous_(g_log_file) {
    g_log_file = file_;
}

LogFile::~LogFile() {
    // The old log is put back before the file is closed, so that g_log_file does not point at a
    // closed stream.
    g_log_file = previous_;
    fclose(file_);
}

std::string LogFile::text() {
    fflush(file_);
    return testsupport::readFile(dir_.file("qorcontrol.log"));
}

SerialLink::SerialLink() : peer(pty.master(), simCard), card(pty.slaveName()) {}

UdpLink::UdpLink()
    : bus({"127.255.255.1"}),
      socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
      card("127.255.255.1", bus.port(), socket) {}

SerialDriverBench::SerialDriverBench(const std::string& identity)
    : driver(identifiedAs(sim, identity, pty.slaveName()), false) {
    sim.clearFrames();
}

UdpDriverBench::UdpDriverBench(size_t n, const std::vector<std::string>& identities)
    : bus(hosts(n)),
      driver(unsigned(n), identifiedHosts(bus, identities, n), testsupport::QorBusSimUdpBus::kBroadcastHost,
             bus.port()) {
    for (size_t i = 0; i < n; ++i) {
        bus.card(i).clearFrames();
    }
}

std::vector<std::string> UdpDriverBench::hosts(size_t n) {
    std::vector<std::string> list;
    for (size_t i = 1; i <= n; ++i) {
        list.push_back("127.255.255." + std::to_string(i));
    }
    return list;
}

UdpLink::~UdpLink() {
    close(socket);
}

}  // namespace qorbustest
