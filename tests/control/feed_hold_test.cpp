// The feed hold on the simulated machine: what it switches off and puts back, in which order, what a
// stop during the hold leaves off, a nested call, and the time it counts as paused.
#include "tests/control/stop_fixture.h"

#include <cstring>

namespace {

using stoptest::StopTest;
using testsupport::DriverCall;
using testsupport::RecordedCall;

constexpr int kHoldStart = 12;
constexpr int kLamp = 9;
constexpr unsigned kHeldTicks[] = {3, 5, 7};

class ControllerFeedHold : public StopTest {
  protected:
    ControllerFeedHold() {
        std::strcpy(prefs->on_pause_disable_outputs, "3;5 7");
        prefs->on_pause_disable_tool = true;
        prefs->on_pause_stop_spindle = true;
        prefs->start_input = kHoldStart;
        prefs->start_input_status = true;
        prefs->running_output_enabled = true;
        prefs->running_output = kLamp;
        prefs->running_output_delay = 0;
    }

    // A job running with tool 1 and the spindle on, the held outputs and the lamp on.
    void startJob() {
        c().beginWork(c().running);
        c().currentTool = 1;
        c().toolEnabled = true;
        c().spindle = true;
        for (unsigned n : kHeldTicks) {
            m().writeOutput(n, true);
        }
        m().writeOutput(kLamp, true);
        m().clearLog();
        c().paused = true;
    }
    bool outputsOff() { return !m().output(3) && !m().output(5) && !m().output(7) && !m().output(kLamp); }
    // The index in the machine's calls of the last time output n was switched on; none: the end.
    size_t lastSwitchedOn(unsigned n) {
        size_t at = m().calls().size();
        for (size_t i = 0; i < m().calls().size(); ++i) {
            if (m().calls()[i] == RecordedCall{DriverCall::WriteOutput, n, 1}) {
                at = i;
            }
        }
        return at;
    }
};

TEST_F(ControllerFeedHold, HoldSwitchesOffAndStartPutsBackInOrder) {
    startJob();
    bool offDuringHold = false;
    clock.after(500, [&] { offDuringHold = outputsOff() && !c().toolEnabled && !c().spindle; });
    clock.after(1000, [this] { m().setInput(kHoldStart, true); });
    const int64_t start = clock.current();
    c().handlePause(false);

    EXPECT_TRUE(offDuringHold) << "tool, spindle, held outputs and the running lamp off";
    EXPECT_EQ(c().operations,
              (std::vector<std::string>{"disableTool(true)", "spindleOff", "spindleOn", "enableTool(true)"}));
    const size_t outputsOn = lastSwitchedOn(3);
    EXPECT_GE(outputsOn, c().operationCalls.back()) << "the outputs come back after the tool";
    EXPECT_TRUE(m().output(3) && m().output(5) && m().output(7));
    // The 2 s dwell: 18 slices of 99 ms counted as 100, then the last 200 ms.
    EXPECT_NEAR(clock.millisecondsSince(m().callTimes()[lastSwitchedOn(7)]), 18 * 99 + 200, 0.1)
        << "the outputs are given 2 s";
    EXPECT_TRUE(m().output(kLamp)) << "the running lamp is lit again";
    EXPECT_FALSE(c().paused);
    EXPECT_FALSE(g_pause_active);
    EXPECT_NEAR(double(c().pausedTicks), double(clock.ticksOf(1000)), double(clock.ticksOf(60)));
    EXPECT_LT(c().pausedTicks, clock.current() - start);
}

TEST_F(ControllerFeedHold, OnlyOutputsThatWereOnComeBack) {
    startJob();
    m().writeOutput(5, false);
    m().clearLog();
    clock.after(200, [this] { m().setInput(kHoldStart, true); });
    c().handlePause(false);
    EXPECT_EQ(lastSwitchedOn(5), m().calls().size());
    EXPECT_TRUE(m().output(3) && m().output(7));
}

TEST_F(ControllerFeedHold, StopDuringTheHoldPutsNothingBack) {
    startJob();
    clock.after(300, [this] { c().stopRequested = true; });
    c().handlePause(false);
    EXPECT_EQ(c().operations, (std::vector<std::string>{"disableTool(true)", "spindleOff"}));
    EXPECT_FALSE(m().output(3) || m().output(5) || m().output(7));
    EXPECT_FALSE(g_pause_active);
}

TEST_F(ControllerFeedHold, NestedCallReturnsAtOnce) {
    startJob();
    double nestedTookMs = -1;
    clock.after(200, [&] {
        const int64_t at = clock.current();
        c().handlePause(false);
        nestedTookMs = clock.millisecondsSince(at);
    });
    clock.after(400, [this] { m().setInput(kHoldStart, true); });
    c().handlePause(false);
    EXPECT_EQ(nestedTookMs, 0);
    EXPECT_EQ(c().operations.size(), 4u) << "one hold, put back once";
}

// The planners call the hold after every move; with nothing paused it costs no time and counts none.
TEST_F(ControllerFeedHold, NoPauseNoHold) {
    c().beginWork(c().running);
    const int sleeps = clock.sleepCount();
    c().handlePause(false);
    EXPECT_EQ(clock.sleepCount(), sleeps);
    EXPECT_EQ(c().pausedTicks, 0);
    EXPECT_TRUE(c().operations.empty());
}

TEST_F(ControllerFeedHold, PauseInputStartsAHold) {
    prefs->pause_input = 14;
    startJob();
    c().paused = false;
    m().setInput(14, true);
    clock.after(100, [this] {
        m().setInput(14, false);
        m().setInput(kHoldStart, true);
    });
    c().handlePause(false);
    EXPECT_EQ(c().operations.size(), 4u);
}

TEST_F(ControllerFeedHold, LongHoldKeepsTheDrivesAlive) {
    startJob();
    clock.after(650000, [this] { m().setInput(kHoldStart, true); });
    c().handlePause(false);
    EXPECT_EQ(c().keepAlives, 2);
    c().paused = true;
    m().setInput(kHoldStart, false);
    clock.after(400000, [this] { m().setInput(kHoldStart, true); });
    c().handlePause(true);
    EXPECT_EQ(c().keepAlives, 2) << "drives left to themselves are not kept alive";
    EXPECT_EQ(c().operations.back(), "spindleOff") << "drives not taken back: nothing is put back";
}

}  // namespace
