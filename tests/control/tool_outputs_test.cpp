// Tool, head and spindle switching, the intensity and spindle-speed outputs, the spindle current and
// the motion parameters, on the simulated bus machine with its calls stamped in clock time.
#include "config/qorcontrol_prefs.h"
#include "control/status_message.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/work_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using testsupport::DriverCall;
using testsupport::FeedHarness;
using testsupport::RecordedCall;

constexpr double kTicksPerMs = 1e6;  // the virtual clock's 1e9 ticks per second

// One digital output write as writes() extracts it from the driver log. The value stays an int, 0
// or 1, so that a test can add up several writes: a sum of 0 proves that all of them were off.
struct TimedWrite {
    unsigned output;
    int on;
    double ms;  // clock time of the write
};

// Gives each test a controller on the simulated machine with tool 1 selected and intensity channel
// 0 configured. A test changes the tool record or channel, calls the controller, and then reads
// back what the driver recorded. Delays pass on the virtual clock, so tests measure them as
// differences between call stamps or nowMs() readings. The script names are set for all tests, but
// a tool runs scripts only once a test sets its script flags.
class ToolOutputs : public ::testing::Test {
  protected:
    ToolOutputs()
        : h(testsupport::HarnessMachine::Bus, [](QorControlPrefs& p) { p.enable_mode_3d = true; }),
          c(h.controller()),
          machine(*h.machine()) {
        c.currentTool = 1;
        tool() = ToolRecord{};
        tool().active = true;
        tool().outputs[0] = 3;
        IntensityChannel& channel = c.intensityChannels[0];
        channel.output = 2;
        // With the range 100 to 1100, intensity 0.5 becomes 100 + 0.5 * 1000 = 600, the value the
        // intensity tests look for.
        channel.minIntensity = 100;
        channel.maxIntensity = 1100;
        // An intensity equal to the last value is not written again. -1 lies outside the channel's
        // range, so the first setting always reaches the driver.
        channel.lastValue = -1;
        channel.spindleDirectionOutput = -1;
        c.intensityOutputActive = true;
        c.intensityScale = 1;
        std::strcpy(h.prefs().tool_enable_script, "tool_on.cnc");
        std::strcpy(h.prefs().tool_disable_script, "tool_off.cnc");
        std::strcpy(h.prefs().spindle_script, "spindle.cnc");
        // Drops whatever construction sent to the driver, so that tests can compare exact call
        // counts.
        machine.clearLog();
    }

    // Fixed to slot 1; it does not follow c.currentTool. Tests of the head, which is tool 0,
    // address c.tools[0] directly.
    ToolRecord& tool() { return c.tools[1]; }
    double nowMs() { return double(h.clock().current()) / kTicksPerMs; }

    // Relies on calls() and callTimes() running in parallel: entry i of one stamps entry i of the
    // other. Other driver calls are skipped and the order is kept, so neighbouring entries show
    // the delay between two writes.
    std::vector<TimedWrite> writes() const {
        std::vector<TimedWrite> found;
        for (size_t i = 0; i < machine.calls().size(); ++i) {
            const RecordedCall& call = machine.calls()[i];
            if (call.call == DriverCall::WriteOutput) {
                found.push_back({call.number, call.value, double(machine.callTimes()[i]) / kTicksPerMs});
            }
        }
        return found;
    }

    // The ticks of motion the switching let stay queued.
    int firstQueueWait() const {
        const std::vector<RecordedCall> waits = machine.callsOf(DriverCall::WaitQueueLevel);
        // -1 means that no wait was made at all, which differs from a wait for an empty queue,
        // recorded as 0.
        return waits.empty() ? -1 : waits.front().value;
    }

    std::vector<RecordedCall> analogWrites() const { return machine.callsOf(DriverCall::WriteAnalogOutput); }

    // Must stay declared before c and machine: members are initialised in declaration order, and
    // both references are taken from h.
    FeedHarness h;
    QorControlFeed& c;
    testsupport::SimMachineDriver& machine;
    testsupport::FakeScriptRunner scripts;
};

TEST_F(ToolOutputs, LeadLetsTheLastTicksOfMotionRun) {
    struct Case {
        const char* what;
        int outputCount;
        double firstDelay;
        double anticipation;
        int lead;
    };
    // 50 ms at 1220.7 ticks/s is 61.04 ticks, so 61 may stay queued. A first delay of 40 caps this
    // at 40. A positive second value, or a second output, leaves no lead, and the queue must run
    // empty.
    const Case cases[] = {
        {"50 ms at 1220.7 ticks/s", 1, 100, -50, 61},
        {"limited by the first delay", 1, 40, -50, 40},
        {"a delay, not an anticipation", 1, 100, 20, 0},
        {"two outputs", 2, 100, -50, 0},
    };
    for (const Case& k : cases) {
        tool().outputCount = k.outputCount;
        tool().onDelays[0] = k.firstDelay;
        // With one output the second delay slot is free, and a negative value there is the
        // anticipation. With two outputs the same slot belongs to the second output, which is why
        // the last row expects 0.
        tool().onDelays[1] = k.anticipation;
        // firstQueueWait() takes the first wait in the log, so waits of earlier rows have to go.
        machine.clearLog();
        c.enableTool(false);
        EXPECT_EQ(firstQueueWait(), k.lead) << k.what;
    }
    // The last row left two outputs, and with two there would be no anticipation.
    tool().outputCount = 1;
    // If the first delay limited switching off as it does switching on, the result would be 10,
    // not 61.
    tool().offDelays[0] = 10;
    tool().offDelays[1] = -50;
    machine.clearLog();
    c.disableTool(false);
    EXPECT_EQ(firstQueueWait(), 61) << "tool off: no limit by the first delay";
}

TEST_F(ToolOutputs, HeadWithoutScriptsWritesNoOutput) {
    c.currentTool = 0;
    c.tools[0].active = true;
    c.tools[0].outputs[0] = 9;
    c.enableTool(false);
    EXPECT_TRUE(c.toolEnabled);
    EXPECT_NE(c.toolOnTicks, 0);
    // 2000 ms on the virtual clock; usageTime counts in seconds, hence the 2.0 below.
    h.clock().sleep(2000);
    c.disableTool(false);
    EXPECT_TRUE(writes().empty());
    EXPECT_FALSE(c.toolEnabled);
    EXPECT_EQ(c.toolOnTicks, 0);
    EXPECT_NEAR(c.tools[0].usageTime, 2.0, 1e-3);
    EXPECT_TRUE(scripts.runs.empty());
}

TEST_F(ToolOutputs, OutputsSwitchInOrderWithTheirDelays) {
    ToolRecord& t = tool();
    t.outputCount = 3;
    const int outputs[] = {3, 4, 5};
    const double on[] = {10, 20, 30}, off[] = {5, 15, 25};
    for (int i = 0; i < 3; ++i) {
        t.outputs[i] = outputs[i];
        t.onDelays[i] = on[i];
        t.offDelays[i] = off[i];
    }
    c.enableTool(false);
    // Taken right after the call, so that the last output's delay can be measured from its write
    // to the return: 10 ms separate outputs 3 and 4, 20 ms separate 4 and 5, and 30 ms follow 5.
    const double end = nowMs();
    std::vector<TimedWrite> w = writes();
    ASSERT_EQ(w.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w[i].output, unsigned(outputs[i]));
        EXPECT_EQ(w[i].on, 1);
        const double next = i < 2 ? w[i + 1].ms : end;
        EXPECT_NEAR(next - w[i].ms, on[i], 0.5) << "on " << i;
    }

    machine.clearLog();
    c.disableTool(false);
    w = writes();
    // Switching off runs backwards through the outputs and writes each one twice, before and after
    // its delay: 5, 5, 4, 4, 3, 3 with gaps of 25, 15 and 5 ms.
    ASSERT_EQ(w.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        const TimedWrite &first = w[2 * i], &again = w[2 * i + 1];
        EXPECT_EQ(first.output, unsigned(outputs[2 - i]));
        EXPECT_EQ(again.output, first.output);
        // Both values are 0 or 1, so a sum of 0 means that both writes switched off.
        EXPECT_EQ(first.on + again.on, 0);
        EXPECT_NEAR(again.ms - first.ms, off[2 - i], 0.5) << "off " << i;
    }

    // The gap between the second and third write is the second output's delay. 250 ms exceeds the
    // 100 ms cap, while the other delays, 10 and 30 ms, are already below it.
    t.onDelays[1] = 250;
    c.shortToolDelays = true;
    machine.clearLog();
    c.enableTool(false);
    w = writes();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[2].ms - w[1].ms, 100, 0.5) << "shortened delays last at most 100 ms";
    EXPECT_FALSE(c.shortToolDelays) << "one tool-on only";
}

TEST_F(ToolOutputs, DescentPlungeAndLiftWithTheEntryShift) {
    QorControlAxis& z = *c.axes[kAxisZ];
    // The limit of 9 lies above the approach height of 7 but below the up height of 11, so the
    // descent is not cut short while the lift is.
    z.minLimit = -50;
    z.maxLimit = 9;
    ToolRecord& t = tool();
    t.useZ = true;
    t.upZ = 10;
    t.approachZ = 6;
    t.downZ = 2;
    t.materialThickness = 1;
    t.approachSpeed = t.downSpeed = t.upSpeed = 50;
    t.entryAngle = 0.5;
    c.entryCorrection = {3, 0, 0};
    const PathPoint start = h.position();
    // Marks where this move's samples begin; earlier ones must not count towards the highest
    // point.
    const size_t first = h.samples().size();
    c.enableTool(false);

    // Up height 11, approach 7, depth 2: four ninths of the shift happen on the way to the approach.
    double highest = -1e9, xAtApproach = 0;
    for (size_t i = first; i < h.samples().size(); ++i) {
        // The strict comparison keeps the first sample at the greatest height. X is therefore read
        // on arrival at the approach, before the plunge shifts it further.
        if (h.samples()[i].z > highest) {
            highest = h.samples()[i].z;
            xAtApproach = h.samples()[i].x;
        }
    }
    const double step = z.stepDistance;
    EXPECT_NEAR(highest, 7, step);
    // From 11 down to 2 is 9 mm, of which 4 lie above the approach: 3 * 4 / 9 = 1.33 mm of the
    // shift is done there, and the full 3 mm at depth.
    EXPECT_NEAR(xAtApproach, start.x - 3 * 4.0 / 9, c.axes[kAxisX]->stepDistance);
    EXPECT_NEAR(h.position().z, 2, step);
    EXPECT_NEAR(h.position().x, start.x - 3, c.axes[kAxisX]->stepDistance);
    // The shift is used up by one descent; left in place, it would move the next one as well.
    EXPECT_EQ(c.entryCorrection.x, 0);

    c.disableTool(false);
    EXPECT_NEAR(h.position().z, 9, step) << "the lift stops at Z's limit";
}

TEST_F(ToolOutputs, IntensityIsWrittenWhenItChanges) {
    c.setToolIntensity(0.5);
    c.setToolIntensity(0.5);
    EXPECT_EQ(analogWrites(), (std::vector<RecordedCall>{{DriverCall::WriteAnalogOutput, 2, 600}}));
    // Resending skips the comparison with the last value, so 600 goes out a second time.
    c.resendToolIntensity();
    EXPECT_EQ(analogWrites().size(), 2u);
    EXPECT_EQ(analogWrites().back().value, 600);

    // The scale is limited to 2, and 0.5 * 2 gives full intensity, 1100. Going back to 1 yields
    // 600 again because the scale is applied to the stored intensity and does not replace it.
    c.setIntensityScale(5);
    EXPECT_EQ(c.intensityScale, 2);
    EXPECT_EQ(analogWrites().back().value, 1100);
    c.setIntensityScale(1);
    EXPECT_EQ(analogWrites().back().value, 600) << "the unscaled intensity stays";

    const std::string log = h.log();
    c.setToolIntensity(NAN);
    // Four writes so far: the first setting, the resend and two scale changes. NaN adds a log
    // entry but no write.
    EXPECT_EQ(analogWrites().size(), 4u);
    EXPECT_NE(h.log(), log);

    // Output 4 with the range 0 to 1000 and no last value: 0.25 becomes 250. The repeated speed is
    // skipped and the resend is not, which brings the count from 4 to 6.
    c.intensity2Channels[0] = {4, 0, 1000, -1};
    c.setSpindleSpeed(0.25);
    c.setSpindleSpeed(0.25);
    c.resendSpindleSpeed();
    EXPECT_EQ(analogWrites().size(), 6u);
    EXPECT_EQ(analogWrites().back(), (RecordedCall{DriverCall::WriteAnalogOutput, 4, 250}));
}

TEST_F(ToolOutputs, RegisterOutputsFillTheNumericRegisters) {
    struct Case {
        int output;
        int registerIndex;  // -1: none filled
    };
    // Outputs 805 and 815 lead to registers 5 and 15, the number less 800. 816 is past the last
    // register reachable this way and must fill none.
    for (const Case& k : {Case{805, 5}, Case{815, 15}, Case{816, -1}}) {
        std::fill(std::begin(c.numericRegisters), std::end(c.numericRegisters), 0.0);
        c.intensityChannels[0].output = k.output;
        // Each row sets the same 600; without this reset the later rows would be skipped as
        // unchanged.
        c.intensityChannels[0].lastValue = -1;
        c.setToolIntensity(0.5);
        for (int r = 0; r < QorControl::kNumericRegisters; ++r) {
            EXPECT_EQ(c.numericRegisters[r], r == k.registerIndex ? 600 : 0) << k.output << " register " << r;
        }
    }
    // Holds for 816 too: a number past the registers does not fall through to an analog output.
    EXPECT_TRUE(analogWrites().empty());
}

TEST_F(ToolOutputs, FailedIntensityWriteStopsARunningJob) {
    // The failure is reported and followed by a pause of at least 100 ms in both rounds, but a
    // stop is raised only while a job runs. The idle round comes first, with stopRequested cleared
    // before each.
    for (bool running : {false, true}) {
        testsupport::markWork(c, c.running, running);
        c.stopRequested = false;
        c.intensityChannels[0].lastValue = -1;
        machine.lastExchangeOk = false;
        const double before = nowMs();
        c.setToolIntensity(0.5);
        EXPECT_NE(h.log().find("Error setting tool intensity / spindle speed"), std::string::npos);
        ASSERT_TRUE(g_status_message.get());
        EXPECT_EQ(*g_status_message.get(), "Error setting tool intensity / spindle speed");
        EXPECT_GE(nowMs() - before, 100);
        EXPECT_EQ(c.stopRequested, running);
    }
    // Withdraws the mark that the second round set with markWork.
    c.endWork(c.running);
    // The status message is global and still holds the intensity error; it must be empty before
    // the spindle speed can be shown to leave it alone.
    g_status_message.set(nullptr);
    c.intensity2Channels[0] = {4, 0, 1000, -1};
    c.setSpindleSpeed(0.25);
    EXPECT_FALSE(g_status_message.get()) << "the spindle speed is not checked";
}

TEST_F(ToolOutputs, SpindleSwitchesWithItsDelays) {
    ToolRecord& t = tool();
    t.hasStart = true;
    t.startOutput = 6;
    t.startDelay = 40;
    t.stopDelay = 70;
    IntensityChannel& channel = c.intensityChannels[0];
    channel.spindleDirectionOutput = 8;
    channel.spindleDefaultDirection = channel.spindleDirectionCwState = true;

    double before = nowMs();
    c.spindleOn();
    EXPECT_GE(nowMs() - before, 40);
    EXPECT_TRUE(c.isSpindleOn());
    before = nowMs();
    // The argument true skips the 70 ms stop delay; the output is switched off all the same.
    c.spindleOff(true);
    EXPECT_LT(nowMs() - before, 1) << "no stop delay";
    EXPECT_FALSE(c.isSpindleOn());
    c.spindleOn();
    before = nowMs();
    c.spindleOff(false);
    EXPECT_GE(nowMs() - before, 70);
    // Stands for a spindleOff already under way. The call below then returns without writing, so
    // the spindle started just before keeps turning.
    g_spindle_off_busy = true;
    c.spindleOn();
    c.spindleOff(false);
    EXPECT_TRUE(c.isSpindleOn()) << "a second spindleOff returns at once";
    g_spindle_off_busy = false;

    const std::vector<TimedWrite> w = writes();
    // Three starts write the direction output and the start output, 6 writes; two stops write one
    // each. The refused stop adds nothing.
    ASSERT_EQ(w.size(), 8u);
    EXPECT_EQ(w[0].output, 8u);
    EXPECT_EQ(w[0].on, 1);
    // The direction has to be set before the spindle starts, so output 8 comes ahead of output 6.
    EXPECT_EQ(w[1].output, 6u);

    machine.clearLog();
    t.useSpindleScripts = true;
    c.spindleOn();
    c.spindleOff(false);
    ASSERT_EQ(scripts.runs.size(), 2u);
    EXPECT_EQ(scripts.runs[0].path, "spindle.cnc");
    EXPECT_EQ(scripts.runs[0].variable(3001), 1) << "spindle on";
    EXPECT_EQ(scripts.runs[1].variable(3001), 0) << "spindle off";
    EXPECT_EQ(writes().size(), 1u) << "the direction output only";
    t.spindleScriptOn = false;
    EXPECT_FALSE(c.isSpindleOn()) << "a script spindle turns by its script's mark, not the output";
    t.spindleScriptOn = true;
    EXPECT_TRUE(c.isSpindleOn());
}

// A stop raised while the switching waits after switching an output on (the tool's activation delay, the
// selected spindle's start delay, the head's delay) leaves that output as the stop left it: the write
// after the delay does not switch it on again, whoever runs the switching.
TEST_F(ToolOutputs, AStopDuringTheDelayAfterAnOutputWentOnKeepsItOff) {
    constexpr unsigned kOutput = 6;
    constexpr double kDelayMs = 50;
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; kOutput and
        // kDelayMs are constexpr and can be used without capture.
        void (*switchOn)(QorControlFeed& c);  // the output set up as kOutput, its delay as kDelayMs
    };
    const Row rows[] = {
        {"the tool",
         [](QorControlFeed& c) {
             c.tools[1].outputs[0] = int(kOutput);
             c.tools[1].onDelays[0] = kDelayMs;
             c.enableTool(true);
         }},
        {"the selected tool's spindle",
         [](QorControlFeed& c) {
             ToolRecord& t = c.tools[2];
             t.active = t.hasStart = true;
             t.startOutput = int(kOutput);
             t.startDelay = kDelayMs;
             c.autoToolZ = true;
             c.selectTool(2, true);
         }},
        {"the head",
         [](QorControlFeed& c) {
             ToolRecord& head = c.tools[0];
             head.active = true;
             head.outputs[0] = int(kOutput);
             head.onDelays[0] = kDelayMs;
             c.headDown();
         }},
    };
    for (const Row& row : rows) {
        const uint64_t stopsBefore = c.stopsSoFar();
        bool on = false;
        int onAfterStop = 0;
        machine.setOutputHook([&](unsigned n, bool value) {
            if (n == kOutput && value) {
                on = true;
                // Counts only switch-on writes made after the stop count has moved; the regular
                // first write comes before that.
                onAfterStop += c.stopsSoFar() != stopsBefore ? 1 : 0;
            }
        });
        h.clock().setSleepHook([&] {
            // Waiting for the output to be on places the stop inside the delay. The comparison of
            // the counts raises it once, however often the clock sleeps.
            if (on && c.stopsSoFar() == stopsBefore) {
                c.emergencyStop();
            }
        });
        row.switchOn(c);
        // Both hooks refer to locals of this round and must be removed before those go out of
        // scope.
        h.clock().setSleepHook(nullptr);
        machine.setOutputHook(nullptr);
        EXPECT_TRUE(on) << row.name;
        EXPECT_NE(c.stopsSoFar(), stopsBefore) << row.name << ": no stop raised in the delay";
        EXPECT_EQ(onAfterStop, 0) << row.name << ": switched on after the stop";
        // The next row uses the same output and needs a controller without a pending stop and an
        // output that is off.
        c.clearStopsBefore(c.stopsSoFar());
        c.driver->writeOutput(kOutput, false);
    }
}

TEST_F(ToolOutputs, HeadSwitchesItsOutputOrRunsItsScript) {
    ToolRecord& head = c.tools[0];
    head.active = true;
    head.outputs[0] = 9;
    head.onDelays[0] = 30;
    head.offDelays[0] = 20;
    c.headDown();
    c.headUp();
    const std::vector<TimedWrite> w = writes();
    ASSERT_EQ(w.size(), 4u);
    // Each direction writes its output twice, with the delay in between: twice on 30 ms apart,
    // then twice off 20 ms apart.
    EXPECT_EQ(w[0].on + w[1].on, 2);
    EXPECT_NEAR(w[1].ms - w[0].ms, 30, 0.5);
    EXPECT_EQ(w[2].on + w[3].on, 0);
    EXPECT_NEAR(w[3].ms - w[2].ms, 20, 0.5);

    head.useToolScripts = true;
    machine.clearLog();
    c.mustHome = false;
    c.headDown();
    c.headUp();
    // Before homing, headUp falls back to the output: the number of script runs stays at 2, and
    // the log holds the two writes of a plain headUp.
    c.mustHome = true;
    c.headUp();
    ASSERT_EQ(scripts.runs.size(), 2u);
    EXPECT_EQ(scripts.runs[0].path, "tool_on.cnc");
    EXPECT_EQ(scripts.runs[1].path, "tool_off.cnc");
    EXPECT_EQ(c.currentTool, 1) << "restored after the script";
    EXPECT_EQ(writes().size(), 2u) << "headUp must not run a script before homing";
}

TEST_F(ToolOutputs, ChannelChangeStopsTheSpindleAndResendsTheIntensity) {
    ToolRecord& t = tool();
    t.hasStart = true;
    t.startOutput = 6;
    c.spindleOn();
    IntensityChannel& second = c.intensityChannels[1];
    second = IntensityChannel{};
    second.output = 5;
    second.lastValue = 300;
    second.currentInput = 7;
    second.spindleDirectionOutput = -1;
    machine.clearLog();
    c.selectIntensityChannel(1);
    // Selecting the same channel again, or an index one past the last, must have no effect; the
    // exact list below would show additional calls.
    c.selectIntensityChannel(1);
    c.selectIntensityChannel(QorControl::kIntensityChannels);
    // The order matters: the running spindle is found and stopped first, then the new channel's
    // current is read and its own last value of 300 is sent.
    EXPECT_EQ(machine.calls(), (std::vector<RecordedCall>{{DriverCall::ReadOutput, 6, 1},
                                                          {DriverCall::WriteOutput, 6, 0},
                                                          {DriverCall::ReadAnalogInput, 7, 0},
                                                          {DriverCall::WriteAnalogOutput, 5, 300}}));
    EXPECT_EQ(c.intensityChannel, 1);

    c.intensity2Channels[2] = {4, 0, 1000, 250};
    machine.clearLog();
    c.selectSpindleSpeedChannel(2);
    EXPECT_EQ(analogWrites(), (std::vector<RecordedCall>{{DriverCall::WriteAnalogOutput, 4, 250}}));
}

TEST_F(ToolOutputs, SpindleCurrentReadings) {
    IntensityChannel& channel = c.intensityChannels[0];
    struct Case {
        const char* what;
        int raw;
        int offset;
        double scale;
        int auxRaw;  // -1: no auxiliary input
        double current;
    };
    // 0xFFF0 read as a signed 16-bit word is -16, and its magnitude counts. The others are (100 -
    // 20) / 4 = 20, |10 - 20| / 2 = 5 and 60 / 2 = 30. A reading below the minimum of 0.01 gives
    // the limit plus 1, here 11.
    const Case cases[] = {
        {"negative word", 0xFFF0, 0, 1, -1, 16},      {"offset and scale", 100, 20, 4, -1, 20},
        {"below the offset", 10, 20, 2, -1, 5},       {"the larger of two", 40, 0, 2, 60, 30},
        {"below the minimum", 0, 0, 1, -1, 10 + 1.0},
    };
    channel.currentInput = 1;
    channel.currentLimit = 10;
    channel.currentMinValue = 0.01;
    for (const Case& k : cases) {
        machine.setAnalogInput(1, k.raw);
        channel.currentOffset = k.offset;
        channel.currentScale = k.scale;
        channel.auxCurrentInput = k.auxRaw < 0 ? -1 : 2;
        machine.setAnalogInput(2, k.auxRaw);
        EXPECT_DOUBLE_EQ(c.readSpindleCurrent(), k.current) << k.what;
    }

    channel.auxCurrentInput = -1;
    channel.currentOffset = 0;
    channel.currentScale = 1;
    machine.setAnalogInput(1, 16);
    // Provides the earlier reading for the rate: from 16 to 26 within 1 ms is 10 per ms.
    c.readSpindleCurrent();
    h.clock().sleep(1);
    machine.setAnalogInput(1, 26);
    EXPECT_EQ(c.readSpindleCurrent(), 26);
    EXPECT_NEAR(channel.currentRate, 10, 0.1) << "amperes per ms";
    h.clock().sleep(1500);
    c.readSpindleCurrent();
    EXPECT_EQ(channel.currentRate, 0) << "no rate from a reading over a second old";

    c.currentTool = 0;
    EXPECT_EQ(c.readSpindleCurrent(), 11) << "no tool: nothing read, below the minimum";
    // The greatest double stands for no limit, and a reading below the minimum is then returned as
    // it is.
    channel.currentLimit = std::numeric_limits<double>::max();
    EXPECT_EQ(c.readSpindleCurrent(), 0) << "not limited";
}

TEST_F(ToolOutputs, AdaptiveLimitStaysWithinThePreferences) {
    IntensityChannel& channel = c.intensityChannels[0];
    h.prefs().spindle_current_limit = 50;
    h.prefs().spindle_current_min_value = 0.1;
    struct Case {
        double start, asked, limit;
    };
    const double none = std::numeric_limits<double>::max();
    // A request of 30 is taken, 80 is cut to 50, and 0.05, below the minimum of 0.1, leaves the
    // old limit of 10. A channel without a limit does not get one.
    for (const Case& k : {Case{10, 30, 30}, Case{10, 80, 50}, Case{10, 0.05, 10}, Case{none, 30, none}}) {
        channel.currentLimit = k.start;
        c.setAdaptiveFeedLimit(k.asked);
        EXPECT_EQ(channel.currentLimit, k.limit) << k.asked;
    }
}

TEST_F(ToolOutputs, MotionParametersAreClamped) {
    struct Case {
        double wacc, racc;
        int edge, curve;
        double radius;
        double expected[5];
    };
    // The first row is outside every bound: both accelerations rise to 5, the edge value drops
    // from 120 to 100, and the negative curve and radius become 0. The second row passes
    // unchanged.
    const Case cases[] = {
        {2, 3, 120, -4, -1, {5, 5, 100, 0, 0}},
        {300, 400, 50, 60, 2.5, {300, 400, 50, 60, 2.5}},
    };
    for (const Case& k : cases) {
        c.setMotionParams(k.wacc, k.racc, k.edge, k.curve, k.radius);
        double got[5];
        // The getter fills these two through int references, so they cannot go straight into the
        // double array.
        int edge, curve;
        c.getMotionParams(got[0], got[1], edge, curve, got[4]);
        got[2] = edge;
        got[3] = curve;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(got[i], k.expected[i]) << k.wacc << " field " << i;
        }
    }
}

}  // namespace
