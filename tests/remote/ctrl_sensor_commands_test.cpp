// The sensor searches over a loopback client: every argument error replies before the bus
// controller of the simulated machine (60 inputs) sends a tick; the input ranges of each command, a
// search that finds nothing and the rotary axes in degrees on the wire and radians on the drives,
// against drives that record what they were asked.
#include "config/qorcontrol_prefs.h"
#include "drivers/logic_input.h"
#include "geometry/angles.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/remote/remote_bus_fixture.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/program/recording_controller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Tests the sensor searches against two kinds of controller. RemoteSensorCmd uses the bus machine
// and compares its tick count before and after each bad line. RemoteSensorCmdProbe runs its own
// server on a ProbeController, whose searches write down their arguments and return an outcome set
// by the test. The ranges tested depend on this input count: 60 itself is accepted by locateSensor
// and locateSensorAlongAxis but refused by moveToSensor.
constexpr int kInputCount = 60;  // the simulated machine's

class RemoteSensorCmd : public ctrltest::RemoteBusTest {
  protected:
    // The list grows as ticks are sent, so an equal count before and after a command means that it
    // sent none.
    size_t ticksSent() { return m().ticks().size(); }
};

TEST_F(RemoteSensorCmd, ArgumentErrorsReplyBeforeAnythingMoves) {
    // The rows with 60 and 61 lie on the edge of the range only if the machine has this many
    // inputs, so another count ends the test.
    ASSERT_EQ(c().driver->getNumInputs(), kInputCount);
    // Rows with two bad arguments fix the order of the checks: a speed of 0 with input 999 is
    // reported as the speed. The axis must be one capital letter, so x and XY both fail. A second
    // input of -1 is refused by locateSensor, and -2 by locateSensorAlongAxis.
    const std::pair<const char*, const char*> cases[] = {
        {"locateSensor 1 2", "ERROR: No Coordinates"},
        {"locateSensor 1 2 inf 10 5", "ERROR: No Coordinates"},
        {"locateSensor 1 2 3 0 999", "ERROR: Invalid speed."},  // the speed is checked first
        {"locateSensor 1 2 3 inf 5", "ERROR: Invalid speed."},
        {"locateSensor 1 2 3 10", "ERROR: Invalid sensor input 1."},
        {"locateSensor 1 2 3 10 -1", "ERROR: Invalid sensor input 1."},
        {"locateSensor 1 2 3 10 61", "ERROR: Invalid sensor input 1."},
        {"locateSensor 1 2 3 10 5 -1", "ERROR: Invalid sensor input 2."},
        {"locateSensor 1 2 3 10 5 61", "ERROR: Invalid sensor input 2."},
        {"locateSensorAlongAxis", "ERROR: Invalid Axis"},
        {"locateSensorAlongAxis x 5 10 5", "ERROR: Invalid Axis"},
        {"locateSensorAlongAxis XY 5 10 5", "ERROR: Invalid Axis"},
        {"locateSensorAlongAxis U 5 10 5", "ERROR: Invalid Axis"},
        {"locateSensorAlongAxis X", "ERROR: No Coordinates"},
        {"locateSensorAlongAxis X 5 0 999", "ERROR: Invalid speed."},
        {"locateSensorAlongAxis X 5 10", "ERROR: Invalid sensor input 1."},
        {"locateSensorAlongAxis X 5 10 5 -2", "ERROR: Invalid sensor input 2."},
        {"locateSensorAlongAxis X 5 10 5 61", "ERROR: Invalid sensor input 2."},
        {"locateSensorAlongAxis X 5 10 5 5 2", "ERROR: Invalid fine-tune argument."},
        {"moveToSensor 1 2 3 0 0", "ERROR: Insuficient Coordinates"},
        {"moveToSensor 1 2 3 0 0 nan 10 5", "ERROR: Insuficient Coordinates"},
        {"moveToSensor 1 2 3 0 0 0 0 999", "ERROR: Invalid speed."},
        {"moveToSensor 1 2 3 0 0 0 10", "ERROR: Invalid sensor input 1."},
        {"moveToSensor 1 2 3 0 0 0 10 60", "ERROR: Invalid sensor input 1."},
    };
    for (const auto& [command, reply] : cases) {
        const size_t before = ticksSent();
        EXPECT_EQ(ask(command), reply) << command;
        EXPECT_EQ(ticksSent(), before) << command;
    }
}

// The recording controller with drives that search: each search leaves its arguments in the trace
// and finds what the test set.
class ProbeController : public testsupport::RecordingController {
  public:
    // Fills the result even when the search is set to fail, so a test can tell that a failed
    // search is reported as such and its position is not.
    bool driveMoveAxis(char axis, double target, double* result, double speed, int input, int input2,
                       bool fineTune) override {
        // The axis is made into a string first, as adding a char to a literal would move a pointer
        // instead of joining text.
        searches.push_back(std::string(1, axis) + ' ' + number(target) + ' ' + number(speed) + ' ' +
                           std::to_string(input) + ' ' + std::to_string(input2) + ' ' +
                           std::to_string(fineTune));
        *result = found;
        return driveMoveSucceeds;
    }
    // Puts the machine at the target whatever the outcome, so a position read after the search is
    // the target. locateSensor does not come through here: its call shows in the trace as
    // driveMoveTo.
    bool driveMoveAxes(const PathPoint* target, double speed, int input) override {
        searches.push_back("axes " + number(target->x) + ' ' + number(target->y) + ' ' + number(target->z) +
                           ' ' + number(target->a) + ' ' + number(target->b) + ' ' + number(target->c) + ' ' +
                           number(speed) + ' ' + std::to_string(input));
        setMachinePosition(*target);
        return driveMoveSucceeds;
    }
    // Six significant digits, so the expected texts hold rounded radians: 90 degrees is "1.5708"
    // and 20 degrees "0.349066".
    static std::string number(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }

    std::vector<std::string> searches;
    // In the drives' own units, so radians for a rotary axis.
    double found = 0;
};

class RemoteSensorCmdProbe : public ::testing::Test {
  protected:
    RemoteSensorCmdProbe() {
        // The login at the end of this constructor uses these credentials, so they must be stored
        // before it.
        std::strcpy(prefs_->server_username_a[0], "user1");
        std::strcpy(prefs_->server_password_a[0], "secret1");
        // Set before the server starts, so that no command can find the pointer empty.
        g_controller = &controller_;
        runner_ = std::make_unique<ctrltest::ServerRunner>();
        client_ = std::make_unique<ctrltest::TestClient>(runner_->port());
        // Takes the greeting off the stream, or the login below would read it as its reply.
        client_->welcome();
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(client_->ask("USER user1 secret1"), "OK: Welcome");
    }
    ~RemoteSensorCmdProbe() override {
        // The client goes first, then the server, and only then the controller pointer, so the
        // server never runs without its controller.
        client_.reset();
        runner_.reset();
        g_controller = nullptr;
    }
    std::string ask(const std::string& command) { return client_->ask(command); }

    // Declared first and so destroyed last: the preferences and the clock outlast the controller
    // and the server.
    testsupport::ScopedPrefs prefs_;
    testsupport::VirtualClock clock_;
    ProbeController controller_;
    std::unique_ptr<ctrltest::ServerRunner> runner_;
    std::unique_ptr<ctrltest::TestClient> client_;
};

TEST_F(RemoteSensorCmdProbe, TheInputCountIsAcceptedWhereTheCommandAcceptsIt) {
    ASSERT_EQ(controller_.driver->getNumInputs(), kInputCount);
    controller_.found = 8;
    EXPECT_EQ(ask("locateSensor 1 2 3 10 60 -2"), "OK: Location X=1.00000 Y=2.00000 Z=3.00000");
    EXPECT_EQ(ask("locateSensor 1 2 3 10 5"), "OK: Location X=1.00000 Y=2.00000 Z=3.00000");
    // A second input left out repeats the first, 5 giving "5 5", while a given -2 is passed on as
    // it stands.
    EXPECT_EQ(controller_.trace(),
              (std::vector<std::string>{"driveMoveTo 1 2 3 10 60 -2", "driveMoveTo 1 2 3 10 5 5"}));
    EXPECT_EQ(ask("locateSensorAlongAxis X 8 10 60"), "OK: AxisLocation=8.00000");
    // 59 is the highest plain input this command takes, as the inputs count from 0.
    EXPECT_EQ(ask("moveToSensor 1 2 3 0 0 0 10 59"),
              "OK: Location X=1.00000 Y=2.00000 Z=3.00000 A=0.00000 "
              "B=0.00000 C=0.00000");
    // A logic input is an input of the six-axis search while its operands exist.
    controller_.driver->setVirtualInputs(
        {IBLogicInput{false, 3, 70, 6, false, false}, IBLogicInput{false, 3, 4, 6, false, false}});
    // The two logic inputs answer to 500 and 501. 500 is refused because its operand 70 is beyond
    // the 60 inputs, 501 has operands 3 and 4 and is accepted, and 502 has no logic input behind
    // it.
    for (const auto& [input, reply] : {std::pair{500, "ERROR: Invalid sensor input 1."},
                                       std::pair{501,
                                                 "OK: Location X=1.00000 Y=2.00000 Z=3.00000 A=0.00000 "
                                                 "B=0.00000 C=0.00000"},
                                       std::pair{502, "ERROR: Invalid sensor input 1."}}) {
        EXPECT_EQ(ask("moveToSensor 1 2 3 0 0 0 10 " + std::to_string(input)), reply) << input;
    }
    // The refused 500 and 502 are absent, so they were turned down before any search began.
    EXPECT_EQ(controller_.searches, (std::vector<std::string>{"X 8 10 60 60 0", "axes 1 2 3 0 0 0 10 59",
                                                              "axes 1 2 3 0 0 0 10 501"}));
}

TEST_F(RemoteSensorCmdProbe, ASearchThatFindsNothingFailsAndAStopIsAnEmergency) {
    controller_.driveMoveSucceeds = false;
    EXPECT_EQ(ask("locateSensor 1 2 3 10 5"), "ERROR: Fail");
    EXPECT_EQ(ask("locateSensorAlongAxis Z -5 10 5 6 1"), "ERROR: Fail");
    EXPECT_EQ(ask("moveToSensor 1 2 3 0 0 0 10 5"), "ERROR: Fail");
    // A failed search must give the running mark back, or later motion commands would be refused.
    EXPECT_FALSE(controller_.running);
    // The search itself now succeeds, so the emergency reply can only come from the stop.
    controller_.driveMoveSucceeds = true;
    controller_.stopAfterCalls = 1;
    EXPECT_EQ(ask("locateSensor 4 5 6 10 5"), "ERROR: Emergency");
}

TEST_F(RemoteSensorCmdProbe, RotaryAxesTakeAndGiveDegrees) {
    // The drive finds 30 degrees in radians and the reply must turn it back. On the way in both
    // the target and the speed of a rotary axis are converted, 90 and 20 becoming 1.5708 and
    // 0.349066.
    controller_.found = radians(30);
    EXPECT_EQ(ask("locateSensorAlongAxis A 90 20 31 30 1"), "OK: AxisLocation=30.00000");
    // The linear axis is the counter-check: target, speed and result pass through unchanged.
    controller_.found = 4.25;
    EXPECT_EQ(ask("locateSensorAlongAxis Y 8 10 5"), "OK: AxisLocation=4.25000");
    EXPECT_EQ(controller_.searches, (std::vector<std::string>{"A 1.5708 0.349066 31 30 1", "Y 8 10 5 5 0"}));
    controller_.searches.clear();
    EXPECT_EQ(ask("moveToSensor 1 2 3 90 -45 180 10 5"),
              "OK: Location X=1.00000 Y=2.00000 Z=3.00000 A=90.00000 B=-45.00000 C=180.00000");
    // Only A, B and C are converted here. The speed stays 10, unlike that of a search along a
    // rotary axis.
    EXPECT_EQ(controller_.searches, std::vector<std::string>{"axes 1 2 3 1.5708 -0.785398 3.14159 10 5"});
}

}  // namespace
