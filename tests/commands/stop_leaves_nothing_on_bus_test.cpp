// What a stop leaves behind on the simulated QorBUS-UDP card, its drives referenced (the stop switches the
// drives off and keeps their reference) or not (the stop resets the controller): the outputs the stop cut
// short stay off whatever the work asks after it, and the tool is not marked on. The stop is asked as the
// window's Emergency asks it, from a hook at the instant named: the first moving tick of a tool's
// descent, the output action's wait for the motion queue, the first tick of a feed hold's Z return.
#include "tests/commands/one_work_fixture.h"

#include "control/feed_hold.h"
#include "program/action_context.h"
#include "program/machine_actions.h"
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

// Named, not anonymous: the folder's test files share translation units.
namespace stopleavesnothingonbus {

using oneworkatatime::Drives;
using oneworkatatime::drivesName;
using oneworkatatime::referenceDrives;
using testsupport::DriverCall;
using testsupport::FeedHarness;
using testsupport::RecordedCall;

constexpr int kTool = 1;
constexpr unsigned kToolOutput = 6;
constexpr unsigned kProgramOutput = 9;
constexpr int kQueuedTicksBeforeOutput = 30;  // what the output action lets stay queued
constexpr unsigned kHeldOutputs[] = {3, 5, 7};
constexpr int kStartInput = 12;

// The table, with a feed hold that switches the tool and three outputs off and parks Z.
void holdingTable(QorControlPrefs& p) {
    oneworkatatime::tableMachine(p);
    std::strcpy(p.on_pause_disable_outputs, "3;5 7");
    p.on_pause_disable_tool = true;
    p.on_pause_park_z = true;
    p.start_input = kStartInput;
    p.start_input_status = true;
}

class StopLeavesNothingOnBus : public ::testing::Test {
  protected:
    // The machine at rest at its home with the tool's Z heights, working (marked running) as a job or a
    // command.
    void build(Drives drives) {
        h_.emplace(testsupport::HarnessMachine::Bus, holdingTable);
        switchedOnAfterStop_.clear();
        stopAsked_ = false;
        QorControl& c = controller();
        c.mustHome = false;
        if (drives == Drives::Referenced) {
            referenceDrives(c);
        }
        ToolRecord& tool = c.tools[kTool];
        tool.active = tool.useZ = true;
        tool.outputs[0] = int(kToolOutput);
        tool.upZ = 5;
        tool.approachZ = 2;
        tool.downZ = -3;
        tool.upSpeed = tool.approachSpeed = tool.downSpeed = 50;
        c.autoToolZ = true;
        c.currentTool = kTool;
        machine().setOutputHook([this](unsigned n, bool on) {
            if (on && stopAsked_) {
                switchedOnAfterStop_.push_back(n);
            }
        });
        controller().setRunning(true);
    }
    // The machine let go as the work ends, with its stop performed by then.
    void endWork() {
        controller().setRunning(false);
        machine().setTickHook(nullptr);
        machine().setCallHook(nullptr);
        machine().setOutputHook(nullptr);
    }
    void askStop() {
        stopAsked_ = true;
        controller().emergencyStop();
    }
    // Asks the stop once, at the first moving tick that when answers true for.
    void stopAtFirstMovingTick(std::function<bool()> when) {
        machine().setTickHook([this, when = std::move(when)](size_t) {
            if (!stopAsked_ && oneworkatatime::moves(machine().ticks().back()) && when()) {
                askStop();
            }
        });
    }
    // None is the test's failure.
    std::string switchedOnAfterStop() const {
        std::string text;
        for (unsigned n : switchedOnAfterStop_) {
            text += " " + std::to_string(n);
        }
        return text;
    }

    QorControlFeed& controller() { return h_->controller(); }
    testsupport::SimMachineDriver& machine() { return *h_->machine(); }
    bool stopAsked() const { return stopAsked_; }

  private:
    std::optional<FeedHarness> h_;
    std::vector<unsigned> switchedOnAfterStop_;
    bool stopAsked_ = false;
};

// The descent's stop test performs the stop: the tool's output never goes on, and the tool is marked off.
TEST_F(StopLeavesNothingOnBus, ToolCutInItsDescentStaysOffAndIsMarkedOff) {
    for (Drives drives : {Drives::Referenced, Drives::NotReferenced}) {
        SCOPED_TRACE(drivesName(drives));
        build(drives);
        stopAtFirstMovingTick([] { return true; });
        controller().enableTool(false);
        const bool markedOn = controller().toolEnabled;
        endWork();
        ASSERT_TRUE(stopAsked());
        EXPECT_FALSE(machine().output(kToolOutput));
        EXPECT_EQ(switchedOnAfterStop(), "") << "switched on after the stop";
        EXPECT_FALSE(markedOn) << "the tool marked enabled with its output off";
    }
}

// M8 (or M1000 + n) asked while the path before it still plays out: a stop then keeps its output off.
TEST_F(StopLeavesNothingOnBus, ProgramOutputMetByTheStopInItsQueueWaitStaysOff) {
    for (Drives drives : {Drives::Referenced, Drives::NotReferenced}) {
        SCOPED_TRACE(drivesName(drives));
        build(drives);
        machine().setCallHook([this](const RecordedCall& call) {
            if (call.call == DriverCall::WaitQueueLevel && call.value == kQueuedTicksBeforeOutput) {
                askStop();
            }
        });
        ActionContext context;
        outputAction coolant(1, int(kProgramOutput), true, -1, -1);
        EXPECT_TRUE(coolant.execute(&controller(), &context)) << "the program ends on the stop";
        endWork();
        ASSERT_TRUE(stopAsked());
        EXPECT_FALSE(machine().output(kProgramOutput));
        EXPECT_EQ(switchedOnAfterStop(), "") << "switched on after the stop";
    }
}

// The operator's start, pressed at the hold's first look: by then the hold has switched everything off.
testsupport::SimMachineDriver* g_heldMachine = nullptr;
bool g_startPressed = false;

void pressStart() {
    g_heldMachine->setInput(kStartInput, true);
    g_startPressed = true;
}

// A hold with the tool and the listed outputs switched off and Z parked; start ends it, and the stop
// comes at the first tick of Z's way back: nothing the hold switched off comes back.
TEST_F(StopLeavesNothingOnBus, FeedHoldsResumeCutInItsZReturnPutsNothingBack) {
    for (Drives drives : {Drives::Referenced, Drives::NotReferenced}) {
        SCOPED_TRACE(drivesName(drives));
        build(drives);
        QorControlFeed& c = controller();
        c.applyInhibitionMode(true);  // Z parks in a hold, from where the tool works below home
        c.moveTo({10, 20, 0}, 50);
        c.enableTool(true);
        for (unsigned n : kHeldOutputs) {
            machine().writeOutput(n, true);
        }
        ASSERT_TRUE(c.toolEnabled && machine().output(kToolOutput));
        g_heldMachine = &machine();
        g_startPressed = false;
        const HoldPassScope operatorPresses(pressStart);
        stopAtFirstMovingTick([] { return g_startPressed; });
        c.paused = true;
        c.handlePause(false);
        endWork();
        ASSERT_TRUE(stopAsked()) << "Z went back";
        for (unsigned n : {kHeldOutputs[0], kHeldOutputs[1], kHeldOutputs[2], kToolOutput}) {
            EXPECT_FALSE(machine().output(n)) << "output " << n;
        }
        EXPECT_EQ(switchedOnAfterStop(), "") << "switched on after the stop";
        EXPECT_FALSE(c.toolEnabled);
    }
}

}  // namespace stopleavesnothingonbus
