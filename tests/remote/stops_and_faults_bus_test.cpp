// A drive fault that the QorBUS card reports while the machine works: other clients learn of it from
// the status, and a remote wait ends on it, though beside work only the working thread asks the bus.
// The machine is served with the QorBUS-UDP driver, its one card the tests' simulated card on loopback,
// whose status answer turns to the fault when the test switches it on.
#include "control/controller.h"
#include "control/controller_use.h"
#include "drivers/qorbus_card.h"
#include "tests/remote/served_machine.h"
#include "tests/remote/stopped_waits.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/drivers/qorbus_sim_card.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>

namespace {

using ctrltest::TestClient;
using testsupport::QorBusSimUdpBus;

constexpr const char* kCardHost = "127.255.255.1";
constexpr int kQorBusUdpDriver = 4;
constexpr int kFollowingError = 5;  // the card's code for a following error of its second motor
constexpr int kLoadedMachineWaitScale = 4;
constexpr int kAskAgainMs = 10;

// A late answer of the simulated card on a loaded machine, under ThreadSanitizer above all, would be
// taken for a silent card: a fault of its own.
struct StretchedBusWaits {
    StretchedBusWaits() { setQorBusWaitScale(kLoadedMachineWaitScale); }
    ~StretchedBusWaits() { setQorBusWaitScale(1); }
};

class BusMachine {
  public:
    BusMachine() : served_([this](QorControlPrefs& prefs) { pointAtTheCard(prefs); }) {}

    ctrltest::ServedMachine& served() { return served_; }
    testsupport::QorBusSimCard& card() { return bus_.card(0); }

    // The card's status answer reports the fault from now on (0: none).
    void switchFault(int code) {
        testsupport::QorBusSimState state = card().state();
        state.driveFault = code;
        card().setState(state);
    }

  private:
    void pointAtTheCard(QorControlPrefs& prefs) const {
        prefs.driver_type = kQorBusUdpDriver;
        prefs.qorbus_udp_ncards = 1;
        prefs.qorbus_udp_port = bus_.port();
        std::strcpy(prefs.qorbus_ipaddr[0], kCardHost);
        std::strcpy(prefs.qorbus_ipaddr[std::size(prefs.qorbus_ipaddr) - 1], QorBusSimUdpBus::kBroadcastHost);
    }

    testsupport::ScopedLog log_;  // the card's fault reports
    StretchedBusWaits waits_;
    QorBusSimUdpBus bus_{{kCardHost}};
    ctrltest::ServedMachine served_;
};

// Asks getEmergency until it reports the stop; false when it never did within the watchdog.
bool emergencyReported(TestClient& client) {
    const testsupport::Stopwatch watch;
    while (watch.seconds() < testsupport::kWatchdogSeconds) {
        if (client.ask("getEmergency") == "ERROR: Emergency") {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kAskAgainMs));
    }
    return false;
}

bool statusSays(TestClient& client, const std::string& field) {
    return client.ask("getStatus").find(" " + field + " ") != std::string::npos;
}

}  // namespace

// The fault alone ends each wait: its reply comes within the client's 20 s read.
TEST(StopsAndFaultsBus, AFaultSwitchedOnDuringARemoteWaitIsReportedAndEndsTheWait) {
    for (const ctrltest::StoppedWait& c : ctrltest::kStoppedWaits) {
        BusMachine machine;
        auto waiting = machine.served().login();
        auto other = machine.served().login();
        ASSERT_EQ(other->ask("getEmergency"), "OK: Ready") << c.command;
        ASSERT_TRUE(machine.served().beginWait(*waiting, c.command)) << c.command;
        machine.switchFault(kFollowingError);
        EXPECT_TRUE(emergencyReported(*other)) << c.command;
        EXPECT_TRUE(statusSays(*other, "emergency=1")) << c.command;
        EXPECT_EQ(waiting->line(), c.reply) << c.command;
    }
}

// This thread works the machine as the window's workers do, running the stop test as their loops do;
// the status tells what that test found, the fault and its end, and the server's thread leaves the
// bus alone meanwhile.
TEST(StopsAndFaultsBus, BesideWorkTheStatusTellsWhatTheWorkingThreadsStopTestFound) {
    struct Case {
        int fault;
        const char* emergency;
        const char* statusField;
    };
    const Case cases[] = {
        {kFollowingError, "ERROR: Emergency", "emergency=1"},
        {0, "OK: Ready", "emergency=0"},
    };
    BusMachine machine;
    auto other = machine.served().login();
    const ControllerUse work(ControllerHold::kWork);
    ASSERT_TRUE(work);
    for (const Case& c : cases) {
        machine.switchFault(c.fault);
        work->driver->clearError();  // as a reset does: only the card's next answer tells
        work->checkStop(true);
        machine.card().clearFrames();
        EXPECT_EQ(other->ask("getEmergency"), c.emergency) << c.fault;
        EXPECT_TRUE(statusSays(*other, c.statusField)) << c.fault;
        EXPECT_TRUE(machine.card().requests().empty()) << c.fault << ": the bus is the working thread's";
    }
}
