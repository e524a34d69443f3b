// The bus-drive controller's tick output on the simulated machine: drive values, gantry slaves,
// intensity modes, the alarm-poll counter, the vacuum update, stops, drive channels beyond ten, and
// the motion checker itself.
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/motion_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::DriverCall;
using testsupport::FeedHarness;
using testsupport::HarnessMachine;
using testsupport::MotionChecks;

// Index of the intensity's entry in a tick's values. The tests read that entry straight from the
// vector, so it must stay below the ten entries a tick carries and off the drives of the axes.
constexpr int kIntensityDrive = 8;
// Zone i switches output kFirstZoneOutput + i, so two zones take 10 and 11, clear of the pump on
// 5.
constexpr int kFirstZoneOutput = 10;

// One tick at speed to (x, 0, z) through the 3-D slot; the drive values it carried.
std::vector<int> tick3D(FeedHarness& h, double x, double speed, int mode = 0, double value = 0,
                        double z = 0) {
    // Y stays at 0, and value means something different in each mode: a C angle, a factor or a raw
    // intensity. The call's result is dropped because callers judge only the tick it pushed, which
    // is the newest in the log.
    h.controller().outputSample3D({x, 0, z}, speed, true, mode, value);
    return h.machine()->ticks().back();
}

int substring(const std::string& text, const std::string& part) {
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// X moves ten steps, so its drive must carry 10. A slave on a drive of its own repeats that value
// there, while a slave sharing the master's drive must leave it at 10 and not add up to 20.
TEST(BusTick, DriveValuesOfAxesAndGantrySlaves) {
    struct Case {
        const char* what;
        int slaveDrive;  // -1: no gantry
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"disabled axes keep their entries", -1, {10, 0, 0, 0, 0, 77, 0, 0, 0, 0}},
        {"slave on its master's drive", 0, {10, 0, 0, 0, 0, 77, 0, 0, 0, 0}},
        {"slave on a drive of its own", 7, {10, 0, 0, 0, 0, 77, 0, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        FeedHarness h(HarnessMachine::Bus, [&](QorControlPrefs& p) {
            // A single number picks the case: -1 turns the gantry off, and 0 or more turns it on
            // with that drive for the slave.
            p.enable_gantry = c.slaveDrive >= 0;
            p.gantry_master_axis = 'X';
            p.uv_drive = c.slaveDrive;
        });
        QorControlFeed& feed = h.controller();
        ASSERT_TRUE(feed.axes[kAxisX]->enabled) << c.what;
        // The tick fills in entries of enabled axes only, so a value planted on a disabled axis's
        // drive has to come out unchanged.
        feed.driveSteps[5] = 77;  // A's drive: A is disabled
        // A whole multiple of the step distance leaves no fraction of a step over, which is why
        // pendingSteps can be compared with exactly 0 below.
        const double x = 10 * feed.axes[kAxisX]->stepDistance;
        EXPECT_EQ(tick3D(h, x, 10), c.expected) << c.what;
        EXPECT_EQ(feed.axes[kAxisX]->position, 10);
        EXPECT_EQ(feed.axes[kAxisX]->pendingSteps, 0);
    }
}

// The speed law runs from the minimum of 100 up to the set value: at 500 of 1000 it gives 100 +
// (800 - 100) x 0.5 = 450, and past the reference speed it stays at 800. A raw value is cut to a
// whole number (300.7 gives 300) and is not held to the set value, even when that is 200. On a
// chained path below the surface the result is 0 in each mode tried. Without a reference speed,
// motion gets the full value and standstill the minimum.
TEST(BusTick, IntensityModesAndTheBridgeRule) {
    struct Case {
        const char* what;
        int mode;
        double value, speed, referenceSpeed, z;
        bool chained;
        int lastValue;
        int expected;
    };
    const Case cases[] = {
        {"raw value", 3, 300.7, 500, 1000, 0, false, 800, 300},
        {"raw value above the set value", 3, 300.7, 500, 1000, 0, false, 200, 300},
        {"half the reference speed", 0, 0, 500, 1000, 0, false, 800, 450},
        {"twice the reference speed", 0, 0, 2000, 1000, 0, false, 800, 800},
        {"C mode follows the speed law", 1, 0, 500, 1000, 0, false, 800, 450},
        {"scaled by a half", 2, 0.5, 1000, 1000, 0, false, 800, 400},
        {"bridge, speed law", 0, 0, 500, 1000, -0.005, true, 800, 0},
        {"bridge, scaled", 2, 0.5, 500, 1000, -0.005, true, 800, 0},
        {"bridge, raw", 3, 300.7, 500, 1000, -0.005, true, 800, 0},
        {"chained above the surface", 0, 0, 500, 1000, 0.005, true, 800, 450},
        {"no reference speed, moving", 0, 0, 500, 0, 0, false, 800, 800},
        {"no reference speed, standing", 0, 0, 0, 0, 0, false, 800, 100},
    };
    FeedHarness h(HarnessMachine::Bus, [](QorControlPrefs& p) {
        p.enable_intensity = true;
        p.interp_intensity_axis = kIntensityDrive;
        p.min_intensity = 100;
    });
    QorControlFeed& feed = h.controller();
    ASSERT_EQ(feed.intensityChannels[0].interpAxis, kIntensityDrive);
    // One harness serves all the cases, so x keeps growing across them and each tick moves on from
    // the last position. The fields that a case depends on are set again for each row.
    double x = 0;
    for (const Case& c : cases) {
        feed.intensityChannels[0].lastValue = c.lastValue;
        feed.maxDiameterSpeed = c.referenceSpeed;
        feed.chainedPath = c.chained;
        x += 0.1;
        EXPECT_EQ(tick3D(h, x, c.speed, c.mode, c.value, c.z)[kIntensityDrive], c.expected) << c.what;
    }
}

// The two candidate limits are set far apart so the result tells which one was used: 500 of the
// tool's 1000 gives 450, whereas 500 against the diameter speed of 100 would reach the cap of 800.
// In the six-axis slot the speed travels in the sample's f.
TEST(BusTick, SixAxisTicksTakeTheToolLimitAsReferenceSpeed) {
    FeedHarness h(HarnessMachine::Bus, [](QorControlPrefs& p) {
        p.enable_intensity = true;
        p.interp_intensity_axis = kIntensityDrive;
        p.min_intensity = 100;
    });
    QorControlFeed& feed = h.controller();
    feed.intensityChannels[0].lastValue = 800;
    feed.maxDiameterSpeed = 100;
    feed.currentTool = 1;
    feed.tools[1].speedLimit = 1000;
    PathPoint sample = restingPathPoint();
    sample.x = 0.5;
    sample.f = 500;
    ASSERT_TRUE(feed.outputSample6D(sample));
    EXPECT_EQ(h.machine()->ticks().back()[kIntensityDrive], 450);
    EXPECT_EQ(h.samples().back().x, 0.5);
}

// C is asked to turn to 1.0 in one tick. The drive gets only minEdgeSteps of that turn, while the
// recorded sample shows the full angle asked for, so drive and sample differ on purpose here.
TEST(BusTick, CTurnsAtMostItsEdgeStepsPerTick) {
    FeedHarness h(HarnessMachine::Bus, [](QorControlPrefs& p) { p.enable_orient = true; });
    QorControlFeed& feed = h.controller();
    QorControlAxis& c = *feed.axes[kAxisC];
    ASSERT_TRUE(c.enabled);
    // With a limit of 0 the comparison below could pass on a C axis that never turned.
    ASSERT_GT(c.minEdgeSteps, 0);
    const std::vector<int> values = tick3D(h, 0.5, 100, 1, 1.0);
    EXPECT_EQ(values[c.drive], c.minEdgeSteps);
    EXPECT_EQ(h.samples().back().c, 1.0);
}

// A poll needs both a count of at least 110 and a tick that sends. The first multiple of four from
// 110 is 112; counting again from there, 110 more ticks lead to 222, and the next sending tick is
// 224.
TEST(BusTick, AlarmPollOnTheFirstSendingTickFromThe110th) {
    FeedHarness h;
    QorControlFeed& feed = h.controller();
    // A message every fourth tick: ticks 4, 8, ... send.
    h.machine()->setSendPattern({false, false, false, true});
    std::vector<int> polls;
    for (int t = 1; t <= 240; ++t) {
        tick3D(h, t * 0.01, 10);
        // The counter grows with each tick and returns to 0 at a poll, so a zero right after a
        // tick marks that tick as the one that polled.
        if (feed.cyclesSinceAlarmPoll == 0) {
            polls.push_back(t);
        }
    }
    EXPECT_EQ(polls, (std::vector<int>{112, 224}));

    // A low queue holds the poll back however long it is due. The count stood at 16 after tick 240
    // (240 - 224) and runs on to 166, well past 110, without a reset.
    h.machine()->setQueueLow(true);
    for (int t = 1; t <= 150; ++t) {
        tick3D(h, 2.4 + t * 0.01, 10);
    }
    EXPECT_EQ(feed.cyclesSinceAlarmPoll, 16 + 150);
}

// The update needs more than one zone, an enabled tool and a tool number other than 0; each later
// row takes away one of these. The 120 ticks cover more than two spans of 55, so a lone entry of
// 55 also shows that a zone already on is not written again.
TEST(BusTick, VacuumZonesFollowTheToolAtTheFiftyFifthTick) {
    struct Case {
        const char* what;
        int zones;
        bool toolOn;
        int tool;
        bool switched;
    };
    const Case cases[] = {
        {"two zones, tool working", 2, true, 1, true},
        {"one zone", 1, true, 1, false},
        {"tool off", 2, false, 1, false},
        {"the head itself", 2, true, 0, false},
    };
    for (const Case& c : cases) {
        FeedHarness h;
        QorControlFeed& feed = h.controller();
        feed.vacuumZoneCount = c.zones;
        feed.vacuumPumpOutput = 5;
        for (int i = 0; i < c.zones; ++i) {
            feed.vacuumZones[i] = VacuumZone{};
            feed.vacuumZones[i].enabled = true;
            feed.vacuumZones[i].output = kFirstZoneOutput + i;
            // The box is far larger than the 1.2 mm walked, so the tool is inside every zone
            // throughout and only the row's conditions decide.
            feed.vacuumZones[i].lowerLeft = {-1000, -1000, -1000};
            feed.vacuumZones[i].upperRight = {1000, 1000, 1000};
        }
        feed.toolEnabled = c.toolOn;
        feed.currentTool = c.tool;
        std::vector<int> writeTicks;
        for (int t = 1; t <= 120; ++t) {
            // Comparing the count before and after a tick ignores writes made while the harness
            // was built, and several writes in one tick still give one entry.
            const size_t before = h.machine()->callsOf(DriverCall::WriteOutput).size();
            tick3D(h, t * 0.01, 10);
            if (h.machine()->callsOf(DriverCall::WriteOutput).size() > before) {
                writeTicks.push_back(t);
            }
        }
        EXPECT_EQ(writeTicks, c.switched ? std::vector<int>{55} : std::vector<int>{}) << c.what;
        EXPECT_EQ(h.machine()->output(kFirstZoneOutput), c.switched) << c.what;
    }
}

// The run goes past both the 55th and the 110th tick, where the vacuum update and the poll would
// otherwise fall due. A stop does not hold back the ticks themselves: 120 from the 3-D slot and
// one from the six-axis slot make 121. The slots answer differently, false from the first and true
// from the second.
TEST(BusTick, StopSuppressesPollAndVacuumAndEndsTheMotion) {
    FeedHarness h;
    QorControlFeed& feed = h.controller();
    feed.vacuumZoneCount = 2;
    feed.toolEnabled = true;
    feed.currentTool = 1;
    h.machine()->clearLog();  // the construction's reset switched the tools off
    feed.stopRequested = true;
    for (int t = 1; t <= 120; ++t) {
        EXPECT_FALSE(feed.outputSample3D({t * 0.01, 0, 0}, 10, true, 0, 0));
    }
    PathPoint sample = restingPathPoint();
    EXPECT_TRUE(feed.outputSample6D(sample));
    EXPECT_EQ(feed.cyclesSinceAlarmPoll, 0);
    EXPECT_TRUE(h.machine()->callsOf(DriverCall::WriteOutput).empty());
    EXPECT_EQ(h.machine()->ticks().size(), 121u);
}

// Unlike a stop, which the six-axis slot still answers with true, a driver fault makes it return
// false.
TEST(BusTick, DriverFaultFailsTheSixAxisTick) {
    FeedHarness h;
    h.machine()->setFault("card 2 - no answer");
    EXPECT_FALSE(h.controller().outputSample6D(restingPathPoint()));
}

TEST(BusTick, RandomWalkOnEveryAxisKeepsCountersOnTheRecordedSteps) {
    FeedHarness h(HarnessMachine::Bus, [](QorControlPrefs& p) {
        p.spline_interpolator = false;
        p.enable_mode_3d = true;
        p.enable_orient = true;
        p.enable_a_axis = true;
        p.enable_b_axis = true;
    });
    QorControlFeed& feed = h.controller();
    for (int i = kAxisX; i <= kAxisC; ++i) {
        ASSERT_TRUE(feed.axes[i]->enabled) << i;
    }
    const PathPoint start = h.position();
    // The fixed seed repeats the same walk on every run, so a failure can be reproduced.
    std::mt19937 random(25);
    std::uniform_real_distribution<double> step(-0.002, 0.002);
    PathPoint sample = start;
    for (int t = 0; t < 5000; ++t) {
        for (int i = kAxisX; i <= kAxisC; ++i) {
            // axisField gives a pointer to the PathPoint member of axis i, so one loop can move
            // all the axes by their own random amounts.
            sample.*testsupport::axisField(i) += step(random);
        }
        ASSERT_TRUE(feed.outputSample6D(sample));
    }
    const testsupport::MotionReport report = MotionChecks(feed, feed.tickRate).check(h.record(start));
    EXPECT_EQ(report.endpointSteps.excess, 0) << report.describe();
    EXPECT_EQ(report.stepSum.excess, 0) << report.describe();
    for (int i = kAxisX; i <= kAxisC; ++i) {
        const QorControlAxis& axis = *feed.axes[i];
        // The drive counts from where the walk began and axis.position is absolute, so the steps
        // of the starting point are taken off before comparing.
        EXPECT_EQ(h.machine()->drivePosition(axis.drive),
                  axis.position - axis.toSteps(start.*testsupport::axisField(i)))
            << axis.letter;
    }
}

// Feeds X samples of one move through the six-axis slot and judges them.
testsupport::MotionReport judge(FeedHarness& h, const std::vector<double>& xs) {
    const PathPoint start = h.position();
    // Remembering where the logs stand now limits the report to this move, since one harness may
    // be judged several times.
    const size_t firstSample = h.samples().size();
    const size_t firstTick = h.machine()->ticks().size();
    PathPoint sample = start;
    for (double x : xs) {
        sample.x = x;
        h.controller().outputSample6D(sample);
    }
    return MotionChecks(h.controller(), h.controller().tickRate)
        .check(h.record(start, firstSample, firstTick));
}

TEST(BusTick, MotionChecksPassSmoothMotionAndFlagOneJump) {
    FeedHarness h;
    const QorControlAxis& x = *h.controller().axes[kAxisX];
    const double t = 1 / h.controller().tickRate;
    // Speeding up and slowing at 0.9 of the limits, 100 ticks each.
    std::vector<double> smooth;
    double position = 0, velocity = 0;
    for (int i = 0; i < 100; ++i) {
        velocity += 0.9 * x.maxAcceleration * t;
        position += velocity * t;
        smooth.push_back(position);
    }
    while (velocity > 1e-12) {
        // The clamp ends the move at a speed of exactly 0 when the last change would overshoot it.
        velocity = std::max(0.0, velocity - 0.9 * x.maxDeceleration * t);
        position += velocity * t;
        smooth.push_back(position);
    }
    const testsupport::MotionReport passed = judge(h, smooth);
    EXPECT_TRUE(passed.passes()) << passed.describe();

    std::vector<double> jumped = smooth;
    // Every sample from 50 on is shifted, not just one, so the speed jumps for a single tick and
    // then continues as before.
    for (size_t i = 50; i < jumped.size(); ++i) {
        jumped[i] += 0.01;  // one tick 12 mm/s faster, beyond 0.1 x a x T
    }
    // The samples are absolute positions and the first move has already shifted X, so the second
    // has to start from where that one ended.
    const double base = h.position().x;
    for (double& p : jumped) {
        p += base;
    }
    const testsupport::MotionReport flagged = judge(h, jumped);
    EXPECT_FALSE(flagged.passes());
    EXPECT_EQ(flagged.velocityChange.tick, 50);
    EXPECT_EQ(flagged.velocityChange.axis, 'X');
    // The drives did follow the jump, so the step count at the end still agrees; only the shape of
    // the motion is at fault.
    EXPECT_EQ(flagged.endpointSteps.excess, 0);
}

// Moves start and end at rest: the default start and stop speeds are one tick's speed change away.
TEST(BusTick, DefaultStartAndStopSpeedsLieWithinOneTickOfRest) {
    FeedHarness h;
    const QorControlFeed& feed = h.controller();
    for (int i : {kAxisX, kAxisY}) {
        const QorControlAxis& axis = *feed.axes[i];
        // Acceleration divided by the tick rate is the most the speed may change in one tick: at
        // 1220.7 ticks a second, 1220.7 mm/s² allows 1 mm/s.
        EXPECT_LE(feed.startSpeed, axis.maxAcceleration / feed.tickRate) << axis.letter;
        EXPECT_LE(feed.stopSpeed, axis.maxDeceleration / feed.tickRate) << axis.letter;
    }
}

// Channel 11 exists on this driver but lies past the ten entries the controller keeps, so Y is
// disabled rather than given a drive. The surplus is reported once, and ticks keep their ten
// entries.
TEST(BusTick, TwelveChannelsGiveTenEntriesAndAxesBeyondAreDisabled) {
    testsupport::RecordingDriverOptions options = FeedHarness::busMachineOptions();
    options.axes = 12;
    FeedHarness h(
        HarnessMachine::Bus, [](QorControlPrefs& p) { p.y_drive = 11; }, options);
    QorControlFeed& feed = h.controller();
    EXPECT_EQ(feed.driveCount, QorControlFeed::kDrives);
    EXPECT_FALSE(feed.axes[kAxisY]->enabled);
    const std::string log = h.log();
    EXPECT_EQ(substring(log, "Driver has 12 drive channels"), 1) << log;
    EXPECT_GE(substring(log, "Disabling Y Axis: Wrong input/drive number!\n"), 1) << log;
    EXPECT_EQ(tick3D(h, 0.1, 10).size(), size_t(QorControlFeed::kDrives));
}

// The distance is speed divided by tick rate, so a speed equal to the rate of 1220.7 covers
// exactly 1 in a tick.
TEST(BusTick, StepDistanceIsOneTickAtTheSpeed) {
    FeedHarness h;
    EXPECT_DOUBLE_EQ(h.controller().stepDistance(1220.7), 1.0);
    EXPECT_DOUBLE_EQ(h.controller().stepDistance(0), 0.0);
}

}  // namespace
