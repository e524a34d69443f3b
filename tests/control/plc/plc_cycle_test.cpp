// One PLC cycle: when it runs at all, what the PLC is shown, and what the host does with each thing
// the PLC changes.
#include "control/status_message.h"
#include "tests/control/plc/plc_fixture.h"

#include <dlfcn.h>

#include <climits>
#include <cmath>
#include <thread>

namespace {

using plctest::PlcTest;
using testsupport::DriverCall;
using testsupport::RecordedCall;

// Drives single cycles of the scenario PLC and checks what they leave in the controller, the
// shared record, the recorded driver calls and the log. A test prepares the controller, then lets
// cycle() fill the registers that choose the scenario and its values. Many table rows build on the
// state the rows before them left, so their order matters. Some effects need a second cycle, such
// as inputs that are asked for in one and delivered in the next.
class PlcHostCycle : public PlcTest {};

TEST_F(PlcHostCycle, OnlyOneCycleRunsAtATime) {
    ASSERT_TRUE(unloadPlcProgram() == false);
    EXPECT_FALSE(cycle(kScenarioIdle)) << "no program";
    ASSERT_TRUE(loadPlcProgram(TEST_SCENARIO_PLC));
    EXPECT_TRUE(runPlcCycle(nullptr, true)) << "no controller: nothing done";

    // The PLC holds its cycle until released, as a slow PLC would while the other thread asks.
    void* plc = dlopen(TEST_SCENARIO_PLC, RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so the symbols and flags
    // found here belong to the copy the host runs. The handle holds a reference, which dlclose
    // gives back.
    ASSERT_NE(plc, nullptr);
    auto waiting = reinterpret_cast<int (*)()>(dlsym(plc, "plc_test_waiting"));
    auto release = reinterpret_cast<void (*)()>(dlsym(plc, "plc_test_release"));
    const int before = cycles();
    std::thread slow([this] { cycle(kScenarioBlock, false); });
    // Waits until the PLC is inside its cycle. This makes the next request overlap it for certain,
    // and keeps the release from coming before the PLC clears that flag.
    while (!waiting()) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(runPlcCycle(&c, true));
    release();
    slow.join();
    dlclose(plc);
    // Only the blocked cycle was counted; the refused one never reached the PLC.
    EXPECT_EQ(cycles(), before + 1);
    EXPECT_TRUE(cycle(kScenarioIdle));
}

TEST_F(PlcHostCycle, ThePlcSeesTheMachine) {
    c.beginWork(c.running);
    c.currentTool = 2;
    c.tools[2].usageTime = 42;
    c.relativeSpeed = 0.75;
    c.intensityChannels[0].minIntensity = 100;
    c.intensityChannels[0].maxIntensity = 1100;
    c.intensityChannels[0].lastValue = 350;
    c.plcFlags[4] = true;
    environment.hasTip = true;
    environment.tipOffset = {1, 2, 3};
    environment.jogDialog = true;
    c.publishView();  // the test is the running thread: the cycle reads the view it publishes
    cycle(kScenarioIdle, false);
    const PlcSharedRecord& r = g_plc_record;
    EXPECT_EQ(r.block_number, -1) << "no job";
    EXPECT_EQ(r.tool, 2);
    EXPECT_EQ(r.tool_working_time, 42);
    EXPECT_EQ(r.feed_override, 0.75);
    // The last value's place in the channel's range: (350 - 100) / (1100 - 100) = 0.25.
    EXPECT_DOUBLE_EQ(r.intensity, 0.25);
    EXPECT_EQ(r.flags[4], 1);
    EXPECT_EQ(r.fast_cycle, 0);
    EXPECT_EQ(r.jog_dialog_shown, 1);
    EXPECT_EQ(r.tool_tip_x, r.x + 1);
    EXPECT_EQ(r.tool_tip_z, r.z + 3);
    EXPECT_EQ(r.input_count, 100);
    EXPECT_NE(r.read_input, nullptr);

    environment.blockNumberShown = true;
    c.relativeSpeedEnabled = false;
    cycle(kScenarioIdle, false);
    EXPECT_EQ(g_plc_record.block_number, c.blockNumber);
    // With the override switched off the PLC sees 1.0, although relativeSpeed still holds 0.75.
    EXPECT_EQ(g_plc_record.feed_override, 1.0);
}

TEST_F(PlcHostCycle, FastCyclesExchangeTheImages) {
    h.machine()->setInput(5, true);
    h.machine()->setAnalogInput(3, 321);
    cycle(kScenarioReadInputs);  // the PLC asks
    cycle(kScenarioReadInputs);  // and is served
    // cycle() had set registers 1 and 2 to 0, so the 1 and the 321 can only come from the PLC's
    // copy of the inputs.
    EXPECT_EQ(c.numericRegisters[1], 1);
    EXPECT_EQ(c.numericRegisters[2], 321);
    EXPECT_EQ(environment.raised, environment.lowered);
    EXPECT_GT(environment.raised, 0);

    c.stopRequested = true;  // a stop pending makes the cycle slow: no exchange
    const size_t reads = calls(DriverCall::ReadInput).size();
    cycle(kScenarioReadInputs);
    EXPECT_EQ(calls(DriverCall::ReadInput).size(), reads);
    EXPECT_EQ(g_plc_record.fast_cycle, 0);
    EXPECT_EQ(g_plc_record.stop, 1);
}

TEST_F(PlcHostCycle, AStopOrAPauseIsTakenOnce) {
    cycle(kScenarioIdle);  // the host's stop flag from this controller
    for (int i = 0; i < 2; ++i) {
        // Reset in each round to show whether the stop acts again. In the second round
        // stopRequested is already set, so the PLC's stop flag is no change and mustHome stays
        // false.
        c.mustHome = false;
        c.paused = true;
        cycle(kScenarioStop, false);
        EXPECT_TRUE(c.stopRequested) << i;
        EXPECT_EQ(c.mustHome, i == 0) << "the second cycle stops nothing more";
    }
    c.stopRequested = false;
    c.paused = false;
    cycle(kScenarioPause, false);
    EXPECT_TRUE(c.paused);
}

TEST_F(PlcHostCycle, CorrectionsAddUpUntilOneIsTooLarge) {
    struct Case {
        double z, b;
        double targetZ, targetB;  // mm, degrees
        bool pending;
    };
    // Each row adds to the target so far: 0.05, then 0.10, and zeros keep it. A step of 20 mm or
    // -15.5 degrees drops the whole target, both axes, and the next small step starts again from
    // 0.
    const Case cases[] = {
        {0.05, 0, 0.05, 0, true}, {0.05, 1, 0.10, 1, true}, {0, 0, 0.10, 1, true},
        {20, 0, 0, 0, false},     {0.05, 0, 0.05, 0, true}, {0, -15.5, 0, 0, false},
    };
    for (const Case& k : cases) {
        cycle(kScenarioCorrection, true, k.z, k.b);
        EXPECT_NEAR(c.correctionTarget.z, k.targetZ, 1e-12) << k.z << " " << k.b;
        // The controller keeps the B target in radians, while the PLC gives degrees.
        EXPECT_NEAR(c.correctionTarget.b * 180 / M_PI, k.targetB, 1e-12) << k.z << " " << k.b;
        EXPECT_EQ(c.correctionPending, k.pending) << k.z << " " << k.b;
    }
}

TEST_F(PlcHostCycle, SettingsThePlcChanges) {
    IntensityChannel& channel = c.intensityChannels[0];
    channel.output = 7;
    channel.minIntensity = 100;
    channel.maxIntensity = 1100;
    cycle(kScenarioIntensity, true, 0.5);
    ASSERT_FALSE(calls(DriverCall::WriteAnalogOutput).empty());
    // Half of the channel's range: 100 + 0.5 * (1100 - 100) = 600, written to analog output 7.
    EXPECT_EQ(calls(DriverCall::WriteAnalogOutput).back(),
              (RecordedCall{DriverCall::WriteAnalogOutput, 7, 600}));

    cycle(kScenarioFrequency, true, 25);
    EXPECT_EQ(count("Set PLC frequency = 25\n"), 1u);
    EXPECT_EQ(getPlcFrequency(), 10);
    setPlcFrequency(0);
    EXPECT_EQ(getPlcFrequency(), 1);
    // The frequency outlives the fixture, so the 10 is put back.
    setPlcFrequency(10);
}

TEST_F(PlcHostCycle, ManualMotionOrAJogCommand) {
    g_plc_jog_request = false;
    g_plc_jog_end_request = false;
    struct Case {
        double x, y, z;
        bool jog, jogEnd;
        point3d target;
    };
    // With Z at 0, X = 5 sets a target, while 100 raises the jog request and 200 the jog end
    // without moving it; 150 does nothing. The flags stay raised in later rows because nothing
    // here clears them.
    const Case cases[] = {
        {5, 6, 0, false, false, {5, 6, 0}},     {150, 0, 0, false, false, {5, 6, 0}},
        {100, 0, 0, true, false, {5, 6, 0}},    {200, 0, 0, true, true, {5, 6, 0}},
        {-1, 2, -10, true, true, {-1, 2, -10}},
    };
    for (const Case& k : cases) {
        cycle(kScenarioManual, true, k.x, k.y, k.z);
        EXPECT_EQ(g_plc_jog_request, k.jog) << k.x;
        EXPECT_EQ(g_plc_jog_end_request, k.jogEnd) << k.x;
        EXPECT_EQ(c.lastCommandedPoint.x, k.target.x) << k.x;
        EXPECT_EQ(c.lastCommandedPoint.y, k.target.y) << k.x;
        EXPECT_EQ(c.lastCommandedPoint.z, k.target.z) << k.x;
    }
    // A marker the host would overwrite if it wrote the same manual values a second time.
    c.lastCommandedPoint.x = 77;
    cycle(kScenarioManual, true, -1, 2, -10);
    EXPECT_EQ(c.lastCommandedPoint.x, 77) << "nothing changed, nothing written";
    g_plc_jog_request = false;
    g_plc_jog_end_request = false;
}

TEST_F(PlcHostCycle, SerialOutGoesToCardsAboveOneHundred) {
    struct Case {
        int channel, bits;
        int sent;  // bits; 0 none
        bool cut;
    };
    // Bit counts are rounded up to whole bytes: 13 becomes 16, and 401 becomes 408, which is then
    // cut to 400. Channel 50 sends nothing.
    const Case cases[] = {
        {150, 13, 16, false}, {50, 13, 0, false},         {101, 400, 400, false}, {150, 401, 400, true},
        {150, 0, 0, false},   {150, INT_MAX, 400, false},  // rounding up must not overflow; logged with its
                                                           // own count
    };
    size_t cuts = 0;
    for (const Case& k : cases) {
        const size_t before = calls(DriverCall::SerialOut).size();
        cycle(kScenarioSerialOut, true, k.channel, k.bits);
        const auto sent = calls(DriverCall::SerialOut);
        ASSERT_EQ(sent.size(), before + (k.sent ? 1 : 0)) << k.channel << " " << k.bits;
        if (k.sent) {
            EXPECT_EQ(sent.back(), (RecordedCall{DriverCall::SerialOut, unsigned(k.channel), k.sent}));
        }
        cuts += k.cut ? 1 : 0;
        // The log keeps growing over the rows, so the expected number is a running total.
        EXPECT_EQ(count("PLC serial-out of 408 bits cut to 400\n"), cuts);
        cycle(kScenarioIdle);  // the PLC's request is cleared once sent
    }
}

TEST_F(PlcHostCycle, TheErrorTextIsLoggedOnceAndKept) {
    cycle(kScenarioError, false);
    cycle(kScenarioError, false);
    EXPECT_EQ(count("PLC ERROR: boom\n"), 1u);
    EXPECT_EQ(getPlcMessage(), "boom");
    // Clearing the message makes the same text count as new, so the next cycle logs it again.
    clearPlcMessage();
    EXPECT_EQ(getPlcMessage(), "");
    cycle(kScenarioError, false);
    EXPECT_EQ(count("PLC ERROR: boom\n"), 2u);
}

TEST_F(PlcHostCycle, OnlyChangedOutputsAreWritten) {
    struct Case {
        int output;
        bool writeFlag;
        size_t writes;
    };
    // Output 3 toggles in both of its rows and is written twice. Output 4 changes without the
    // write flag, and the last row still writes only 9.
    const Case cases[] = {{3, true, 1}, {3, true, 1}, {4, false, 0}, {9, true, 1}};
    for (const Case& k : cases) {
        const size_t before = calls(DriverCall::WriteOutput).size();
        cycle(kScenarioOutputs, true, k.output, k.writeFlag);
        const auto writes = calls(DriverCall::WriteOutput);
        ASSERT_EQ(writes.size(), before + k.writes) << k.output;
        if (k.writes) {
            EXPECT_EQ(writes.back().number, unsigned(k.output));
        }
    }
}

TEST_F(PlcHostCycle, CycleTimesOverBudgetAreLogged) {
    const PlcClockTime zero{0, 0};
    for (int i = 0; i < 40; ++i) {  // both averages down to 0
        checkPlcCycleTime(true, zero, zero);
        checkPlcCycleTime(false, zero, zero);
    }
    // Each clock reading now moves time on by 100 ms, which the cycle measures as its own length.
    h.clock().setStep(h.clock().ticksOf(100));
    cycle(kScenarioIdle);
    h.clock().setStep(1000);
    EXPECT_EQ(count("FAST (update_io) PLC Cycle max exceution time exceeded: INST=100ms\n"), 1u);
    EXPECT_EQ(count("AVG="), 0u) << "the fast average is 12";

    const char* fast = "FAST (update_io) PLC Cycle max exceution time exceeded: ";
    const char* slow = "SLOW PLC Cycle max exceution time exceeded: ";
    struct Case {
        bool fast;
        PlcClockTime start, end;
        std::string lines;
    };
    // The averages follow (7 * old + new) / 8, rounded down. Fast: (7 * 12 + 100) / 8 = 23. Slow:
    // 0 becomes 60, then 112, then (7 * 112 + 1000) / 8 = 223. The first row also crosses a full
    // second, and 480999999 ns counts as 480 ms, which is not logged.
    const Case cases[] = {
        {true, {5, 999000000}, {6, 99000000}, fast + std::string("INST=100ms\n") + fast + "AVG=23ms\n"},
        {false, {0, 0}, {0, 481000000}, slow + std::string("INST=481ms\n")},
        {false, {0, 0}, {0, 480999999}, ""},
        {false, {0, 0}, {1, 0}, slow + std::string("INST=1000ms\n") + slow + "AVG=223ms\n"},
    };
    for (const Case& k : cases) {
        const size_t before = h.log().size();
        checkPlcCycleTime(k.fast, k.start, k.end);
        EXPECT_EQ(h.log().substr(before), k.lines);
    }
}

}  // namespace
