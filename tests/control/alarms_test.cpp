// The alarm sensors and their poll: which inputs fire, the debounce, the tool an alarm belongs to,
// what each kind of alarm does, the pause input, the latched error and the poll's rate limits.
#include "tests/control/stop_fixture.h"

#include <cstring>

namespace {

using stoptest::StopTest;
using testsupport::DriverCall;

// Checks which alarm entries fire and what the controller then does, by filling its alarm table,
// switching simulated inputs and polling. Some checks ask an entry directly through isActive; the
// others go through pollAlarms, which answers with an index or -1 and leaves its effect in
// alarmIndex, paused, stopRequested and mustHome. The table, those flags and the clock last for a
// whole test, so a loop over cases puts back what an earlier row may have left. The rate limits
// hang on the global time of the last scan, which the poll helper zeroes.
constexpr int kAlarmSensor = 20;

class ControllerAlarms : public StopTest {
  protected:
    // Leaves requiredTool, onState and timeout as they were, so a test that sets one of these
    // carries it into its next watch of the same entry.
    AlarmEntry& watch(int i, int input, bool error = false, bool pause = false) {
        AlarmEntry& entry = c().alarms[i];
        entry.active = true;
        entry.input = input;
        entry.generateError = error;
        entry.generatePause = pause;
        // Asks the controller's own driver alone, so an input of an appended driver counts as not
        // existing; numbers from 900 up are let through as they are not machine inputs.
        entry.inputExists = c().driver->isInputValid(unsigned(input)) || input >= 900;
        return entry;
    }
    // A poll as the motion loops make it, the rate limits out of the way.
    int poll(bool localOnly = true) {
        g_last_alarm_scan = 0;
        return c().pollAlarms(localOnly, true);
    }
    size_t inputReads() { return m().count(DriverCall::ReadInput); }
};

TEST_F(ControllerAlarms, InputsPlcFlagsAndTools) {
    struct Case {
        const char* what;
        int input;
        int requiredTool;
        int currentTool;
        bool toolOn;
        bool fires;
    };
    const Case cases[] = {
        {"machine input", kAlarmSensor, 0, 0, false, true},
        {"PLC flag 5", 905, 0, 0, false, true},
        {"beyond the PLC flags", 916, 0, 0, false, false},
        {"any tool, none on", kAlarmSensor, -1, 2, false, false},
        {"any tool, tool 2 on", kAlarmSensor, -1, 2, true, true},
        {"tool 3, tool 2 on", kAlarmSensor, 3, 2, true, false},
        {"tool 3, tool 3 on", kAlarmSensor, 3, 3, true, true},
    };
    // The sensor and all PLC flags are on, so a row that does not fire is held back by its tool
    // condition or, for 916, by its number.
    m().setInput(kAlarmSensor, true);
    for (std::atomic<bool>& flag : c().plcFlags) {
        flag = true;
    }
    for (const Case& k : cases) {
        AlarmEntry& entry = watch(0, k.input);
        entry.requiredTool = k.requiredTool;
        c().currentTool = k.currentTool;
        c().toolEnabled = k.toolOn;
        EXPECT_EQ(entry.isActive(c()), k.fires) << k.what;
        EXPECT_EQ(poll(), k.fires ? 0 : -1) << k.what;
    }
    // Input 905 is flag 5 (905 - 900). The last row left tool 3 both required and running, so only
    // the cleared flag can keep the entry quiet.
    c().plcFlags[5] = false;
    EXPECT_FALSE(watch(0, 905).isActive(c()));
    m().setInput(kAlarmSensor, false);
    watch(0, kAlarmSensor).onState = false;
    EXPECT_TRUE(c().alarms[0].isActive(c())) << "the level that means alarm may be low";
}

TEST_F(ControllerAlarms, DebounceNeedsTheConditionUnbroken) {
    m().setInput(kAlarmSensor, true);
    AlarmEntry& entry = watch(0, kAlarmSensor);
    for (double timeout : {0.05, -1.0}) {
        entry.timeout = timeout;
        EXPECT_TRUE(entry.isActive(c())) << timeout << ": fires on the first reading";
    }
    entry.timeout = 2.0;
    auto activeAfter = [&](double ms) {
        clock.advance(clock.ticksOf(ms));
        return entry.isActive(c());
    };
    EXPECT_FALSE(activeAfter(0)) << "the first reading starts the count";
    EXPECT_FALSE(activeAfter(1900));
    m().setInput(kAlarmSensor, false);
    EXPECT_FALSE(activeAfter(0));
    // The count starts again at 2200 ms: at 4100 ms it has reached 1900, short of the 2 s timeout,
    // and at 4300 ms it is 2100 and the entry fires.
    m().setInput(kAlarmSensor, true);
    EXPECT_FALSE(activeAfter(300)) << "one off reading restarts the count";
    EXPECT_FALSE(activeAfter(1900));
    EXPECT_TRUE(activeAfter(200));
    c().clearAlarmTimers();
    EXPECT_FALSE(entry.isActive(c()));
}

TEST_F(ControllerAlarms, WhatEachKindDoes) {
    struct Case {
        const char* what;
        bool error;
        bool pause;
        bool stops;
        bool pauses;
    };
    const Case cases[] = {
        {"error", true, false, true, false},
        {"error and pause", true, true, true, false},
        {"pause", false, true, false, true},
        {"warning", false, false, false, false},
    };
    m().setInput(kAlarmSensor, true);
    for (const Case& k : cases) {
        watch(3, kAlarmSensor, k.error, k.pause);
        // An error row leaves the stop and homing flags set and a pause row leaves paused set;
        // without this the next row would be judged on them.
        c().stopRequested = false;
        c().paused = false;
        c().mustHome = false;
        c().alarmIndex = -1;
        EXPECT_EQ(poll(), 3) << k.what;
        EXPECT_EQ(c().alarmIndex, 3) << k.what;
        EXPECT_EQ(c().stopRequested, k.stops) << k.what;
        EXPECT_EQ(c().mustHome, k.stops) << k.what;
        EXPECT_EQ(c().paused, k.pauses) << k.what;
    }
    m().setInput(kAlarmSensor, false);
    EXPECT_EQ(poll(), -1);
    EXPECT_EQ(c().alarmIndex, -1) << "a clean scan clears a pause or warning";
}

// The scan goes on past the pause in entry 0 to the error in entry 5, and the pause met on the way
// is not applied.
TEST_F(ControllerAlarms, ErrorBeatsAnEarlierPause) {
    m().setInput(kAlarmSensor, true);
    m().setInput(kAlarmSensor + 1, true);
    watch(0, kAlarmSensor, false, true);
    watch(5, kAlarmSensor + 1, true);
    EXPECT_EQ(poll(), 5);
    EXPECT_FALSE(c().paused);
}

TEST_F(ControllerAlarms, ReadingThatDoesNotHoldFiresNothing) {
    m().setInput(kAlarmSensor, true);
    watch(2, kAlarmSensor, true);
    // The poll's first clock read schedules the drop for its next one: the time taken before the
    // third reading.
    clock.after(0, [this] { clock.after(0.0005, [this] { m().setInput(kAlarmSensor, false); }); });
    EXPECT_EQ(poll(), -1) << "the third reading, after the time is taken, no longer holds";
    EXPECT_FALSE(c().stopRequested);
}

TEST_F(ControllerAlarms, ChainedInputScannedOnlyByFullPolls) {
    testsupport::RecordingDriverOptions options;
    options.inputs = {100, 60};
    auto chained = std::make_unique<testsupport::RecordingDriver>(options);
    chained->setInput(150, true);
    c().appendDriver(std::move(chained));
    watch(1, 150, true);
    EXPECT_FALSE(c().alarms[1].inputExists);
    EXPECT_EQ(poll(true), -1);
    EXPECT_EQ(poll(false), 1);
}

TEST_F(ControllerAlarms, PauseInputComesBeforeTheTable) {
    c().pauseInput = kAlarmSensor;
    m().setInput(kAlarmSensor, true);
    m().setInput(kAlarmSensor + 1, true);
    watch(0, kAlarmSensor + 1, true);
    // 9 is a marker that no watched entry has: a scan of the table would have met the error in
    // entry 0 and requested a stop.
    c().alarmIndex = 9;
    EXPECT_EQ(poll(), 9) << "the old index, the table not scanned";
    EXPECT_TRUE(c().paused);
    EXPECT_FALSE(c().stopRequested);
}

TEST_F(ControllerAlarms, LatchedErrorReadsNothing) {
    m().setInput(kAlarmSensor, true);
    watch(4, kAlarmSensor, true);
    EXPECT_EQ(poll(), 4);
    c().checkStop(true);
    ASSERT_EQ(c().alarmIndex, 4);
    m().clearLog();
    // With the sensor off a fresh scan would find nothing, so the 4 can only come from the latch,
    // which holds until the reset.
    m().setInput(kAlarmSensor, false);
    EXPECT_EQ(poll(), 4);
    EXPECT_EQ(inputReads(), 0u);
    c().reset();
    EXPECT_EQ(poll(), -1);
}

// With the PLC at 10 cycles a second the poll may run the PLC every 0.1 s, but scans the table at
// most twice a second, or once on the serial bus.
TEST_F(ControllerAlarms, RateLimits) {
    for (const auto& [driverType, scanMs] : {std::pair<int, double>{4, 500}, {3, 1000}}) {
        prefs->driver_type = driverType;
        m().clearLog();
        m().setInput(kAlarmSensor, true);
        watch(0, kAlarmSensor);
        // The first poll must make a clean scan that stamps the time without raising an alarm. The
        // entry is switched on only afterwards, so a later hit proves a new scan.
        c().alarms[0].active = false;
        EXPECT_EQ(poll(), -1);
        const int64_t scanned = g_last_alarm_scan;
        ASSERT_GT(scanned, 0);
        c().alarms[0].active = true;

        const size_t calls = m().callCount();
        EXPECT_EQ(c().pollAlarms(true, true), -1);
        EXPECT_EQ(m().callCount(), calls) << "within 1/f: no driver call";

        clock.advance(clock.ticksOf(100));
        const int refreshes = m().refreshes;
        EXPECT_EQ(c().pollAlarms(true, true), -1);
        EXPECT_GT(m().refreshes, refreshes) << "the PLC's turn: inputs refreshed";
        EXPECT_EQ(inputReads(), 0u) << "but no scan";

        // The time since the scan is now 1 ms short of the limit, 499 or 999 ms; the 2 ms added
        // next carry it past, to 501 or 1001.
        clock.advance(clock.ticksOf(scanMs - 100 - 1));
        EXPECT_EQ(c().pollAlarms(true, true), -1) << driverType;
        clock.advance(clock.ticksOf(2));
        EXPECT_EQ(c().pollAlarms(true, true), 0) << driverType;
        m().clearLog();
        c().alarmIndex = -1;
    }
}

// Even a full poll returns -1 without a driver, yet it still counts as a poll:
// cyclesSinceAlarmPoll goes from 50 back to 0.
TEST_F(ControllerAlarms, SimulationNeverScans) {
    stoptest::Controller simulated(*prefs, true, nullptr);
    simulated.cyclesSinceAlarmPoll = 50;
    simulated.alarms[0] = c().alarms[0];
    EXPECT_EQ(simulated.pollAlarms(false, true), -1);
    EXPECT_EQ(simulated.cyclesSinceAlarmPoll, 0);
}

}  // namespace
