// Homing on bus drives over the simulated machine: the order of the axes homed alone, the search and
// release ending every axis just off its switch, the braking length, the ready input, the fine
// tuning by rotor positions, the gantry slaves and a stop mid-search.
#include "tests/control/bus_homing_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using bushoming::kEdge;
using bushoming::kStart;
using testsupport::DriverCall;
using testsupport::ScopedEnv;

// Runs whole homings on a simulated machine and judges them by what the drives were told. A test
// builds the controller, changes axes, switches, rotor positions or the environment, and then
// calls homeAll, which returns when homing has ended or been stopped. Anything that must happen in
// between is queued on the event clock beforehand. Afterwards the recorded ticks, driver calls,
// drive positions and log are compared with the controller's own flags and axis positions. Each
// build replaces the controller and machine, so settings on either must follow it.
class BusHoming : public bushoming::BusHomingTest {
  protected:
    // Every drive reports this rotor position.
    void rotorsAt(int position) {
        for (int drive = 0; drive < QorControlFeed::kDrives; ++drive) {
            m().scriptRegister(128 + drive, {position});
        }
    }
    // The switch is on below 1000, so a released drive stands at 1000 or just above. At 3.33 mm/s,
    // 1220.7 ticks a second and 0.00025 mm a step, a release tick is 11 steps, which allows 1000
    // to 1010. The tick is worked out from X's step, so the axes passed in need the same one.
    void expectHomed(std::initializer_list<int> homed) {
        // Off the switch by less than one release tick at the start speed.
        const int64_t releaseTick = std::lround(c().startSpeed / 1220.7 / axis(kAxisX).stepDistance);
        for (int i : homed) {
            EXPECT_GE(m().drivePosition(i), kEdge) << i;
            EXPECT_LT(m().drivePosition(i), kEdge + releaseTick) << i;
            EXPECT_EQ(axis(i).position, axis(i).homeSteps) << i;
        }
        EXPECT_FALSE(c().mustHome);
        EXPECT_FALSE(c().homing);
    }
};

// homedAlone collects letters in the order of the homeAxis calls. Y, named after the star, is not
// among them, yet it must end home like the others.
TEST_F(BusHoming, TheSequenceHomesItsAxesAloneThenAllTogether) {
    build({kAxisX, kAxisY, kAxisZ, kAxisX2});
    setSequence("ZX*Y");
    c().homeAll();
    EXPECT_EQ(c().homedAlone, "ZXx");
    expectHomed({kAxisX, kAxisY, kAxisZ, kAxisX2});
    EXPECT_EQ(m().cardMode(), 0);
    EXPECT_EQ(m().homedConfirmations, 1);  // QorBUS-UDP cards are told
}

TEST_F(BusHoming, AMidTravelAxisOnItsSwitchLeavesItBackwardsFirst) {
    build({kAxisX});
    // Home at 250 mm is the middle of the 0 to 500 mm travel. The drive starts at step 500, on its
    // switch, so the first tick that moves must be positive, towards the edge at 1000.
    axis(kAxisX).homeSteps = axis(kAxisX).toSteps(250);
    m().setDrivePosition(kAxisX, kEdge - 500);
    c().homeAll();
    EXPECT_EQ(c().homedAlone, "X");
    const std::vector<int> x = ticksOf(kAxisX);
    const auto first = std::find_if(x.begin(), x.end(), [](int v) { return v != 0; });
    ASSERT_NE(first, x.end());
    EXPECT_GT(*first, 0);
    expectHomed({kAxisX});
}

TEST_F(BusHoming, BrakingLengthFollowsTheHomeSpeed) {
    struct Case {
        double homeSpeed;
        int ticks;
    };
    for (const Case& row : {Case{40, 24}, Case{100, 38}, Case{60, 27}}) {
        SCOPED_TRACE(row.homeSpeed);
        build({kAxisX});
        c().homeSpeed = row.homeSpeed;
        // Far enough above the switch for the axis to reach its home speed before it has to brake.
        m().setDrivePosition(kAxisX, 60000);
        c().homeAll();
        const std::vector<int> x = ticksOf(kAxisX);
        const int atHomeSpeed = -int(std::lround(row.homeSpeed / 1220.7 / axis(kAxisX).stepDistance));
        // Searching from the end finds the last tick at full speed, -131 for 40 mm/s, and base()
        // is the tick after it. From there each negative tick must be slower than the one before:
        // 23 of them and the closing zero make the 24.
        const auto last = std::find(x.rbegin(), x.rend(), atHomeSpeed);
        ASSERT_NE(last, x.rend());
        int braking = 0;
        for (auto it = last.base(); it != x.end() && *it < 0; ++it) {
            EXPECT_GT(*it, *(it - 1));
            ++braking;
        }
        EXPECT_EQ(braking + 1, row.ticks);  // the last pass stops the axis with a zero tick
        expectHomed({kAxisX});
    }
}

// 3 mm/s is below the start speed of 3.33, which leaves nothing to ramp between; the search must
// still cover the 3000 steps to the switch.
TEST_F(BusHoming, AHomeSpeedNoHigherThanTheStartSpeedKeepsCreepingUntilTheSwitch) {
    build({kAxisX});
    c().homeSpeed = 3;
    c().homeAll();
    expectHomed({kAxisX});
}

// While the drive travels to its switch the coordinates show where it is, as its own counter tells
// (the window reads the view the homing publishes, here every 10 ms of the clock); once homed, the
// home position.
TEST_F(BusHoming, TheCoordinatesFollowTheDriveToItsSwitchThenShowHome) {
    constexpr int64_t kFar = 200000;  // drive steps: 50 mm above the switch
    constexpr double kLookMs = 10;
    build({kAxisX});
    m().setDrivePosition(kAxisX, kFar);
    axis(kAxisX).position = kFar - kEdge;  // the switch at 0, home
    const double step = axis(kAxisX).stepDistance;
    const double start = double(kFar - kEdge) * step;
    std::set<double> onTheWay;
    std::optional<double> notWhereBeen;
    double lowest = start;  // where the drive has been
    bool looking = true;
    std::function<void()> look = [&] {
        if (!looking) {
            return;
        }
        const double x = c().currentView().position.x;
        // The view may lag behind the drive, so x is held against the whole stretch covered so
        // far, with one step to spare, and not against the present position.
        lowest = std::min(lowest, double(m().drivePosition(kAxisX) - kEdge) * step);
        if (x < lowest - step || x > start + step) {
            notWhereBeen = notWhereBeen.value_or(x);
        } else if (x > 1 && x < start - 1) {
            onTheWay.insert(x);
        }
        clock.after(kLookMs, look);
    };
    c().currentView();  // as the window saw the idle machine
    clock.after(kLookMs, look);
    c().homeAll();
    // The queued look refers to this test's local variables, so it has to run out while they still
    // exist.
    looking = false;
    clock.sleep(kLookMs);  // the look still due stops looking

    expectHomed({kAxisX});
    EXPECT_FALSE(notWhereBeen) << *notWhereBeen;
    // The set holds distinct values more than 1 mm from either end, so a view stuck at one place
    // on the way would count once.
    EXPECT_GE(onTheWay.size(), 10u) << "shown on the way";
    EXPECT_NEAR(c().currentView().position.x, 0, step / 2);
}

TEST_F(BusHoming, TheReadyInputOffTwiceStopsBeforeAnyMotion) {
    build({kAxisX});
    c().readyForHomeInput = 55;
    // Cleared so that the check below shows homeAll itself asking for a new homing.
    c().mustHome = false;
    c().homeAll();
    EXPECT_TRUE(m().ticks().empty());
    EXPECT_TRUE(c().stopRequested);
    EXPECT_TRUE(c().mustHome);
    EXPECT_EQ(m().count(DriverCall::ReadInput), 2u);
}

TEST_F(BusHoming, DebugHomingLogsEveryDrivesHomeOffset) {
    ScopedEnv debug("QORCONTROL_DEBUG_HOMING", std::string("1"));
    build({kAxisX}, 6);
    m().setEncoderDivisor(2);
    // The divisor of 2 turns this offset of 800 into the 400 pulses expected in the log for drive
    // 3.
    m().setPositionOffset(3, 800);
    axis(kAxisX).homeSteps = 0;
    rotorsAt(0);
    c().homeAll();
    const std::string text = log.text();
    for (int drive = 0; drive < 6; ++drive) {
        EXPECT_NE(text.find("axis " + std::to_string(drive) + " home offset = "), std::string::npos) << drive;
    }
    EXPECT_EQ(text.find("axis 6 home offset"), std::string::npos);
    EXPECT_NE(text.find("axis 3 home offset = 400 pulses.\n"), std::string::npos);
}

TEST_F(BusHoming, FineTuningTurnsEachDriveOntoItsHomeRotorPosition) {
    build({kAxisX});
    c().homeRotorPositions[kAxisX] = 10;
    rotorsAt(160);
    c().homeAll();
    const std::vector<int> x = ticksOf(kAxisX);
    // 32 ticks of 50 make 1600 drive steps, and at 0.00025 mm each that is the 0.4 mm in the log.
    // The drive thus ends well off the switch edge, which is why expectHomed is not used here.
    EXPECT_EQ(std::count(x.begin(), x.end(), 50), 32);
    EXPECT_NE(log.text().find("Fine tuning X by 50 steps = 0.4000mm\n"), std::string::npos);
    EXPECT_FALSE(c().mustHome);
}

// Too large a correction is refused: the two rotor positions are logged, motion is flushed and the
// axis counts as not homed, though no stop was requested.
TEST_F(BusHoming, AFineTuningBeyondAQuarterTurnEndsAsStopped) {
    build({kAxisX});
    c().homeRotorPositions[kAxisX] = 70;
    rotorsAt(10);
    c().homeAll();
    EXPECT_NE(log.text().find("Error fine tuning axis X home position 70->10\n"), std::string::npos);
    EXPECT_TRUE(c().mustHome);
    EXPECT_FALSE(c().homing);
    EXPECT_TRUE(called(DriverCall::FlushMotion, 0, 1));
}

TEST_F(BusHoming, AnUnknownHomeRotorPositionSkipsTheFineTuning) {
    build({kAxisX});
    c().homeRotorPositions[kAxisX] = -1;
    c().homeAll();
    EXPECT_EQ(m().count(DriverCall::ReadDriveRegister), 0u);
    expectHomed({kAxisX});
}

TEST_F(BusHoming, SkippedHomingSetsEveryAxisHome) {
    struct Case {
        const char* name;
        int driverType;
        bool fineTuning;
    };
    ScopedEnv off("QORCONTROL_DISABLE_HOMING", std::string("1"));
    for (const Case& row : {Case{"QorBUS-UDP", 4, true}, Case{"Null Driver", 0, false}}) {
        SCOPED_TRACE(row.name);
        prefs->driver_type = row.driverType;
        build({kAxisX, kAxisY});
        m().setName(row.name);
        QorControlAxis& slave = addSlave(kAxisX, 7, 47, true);
        slave.position = 99;
        axis(kAxisX).position = 123;
        c().homeRotorPositions[kAxisX] = 0;
        c().homeRotorPositions[kAxisY] = 0;
        c().homeRotorPositions[7] = 0;
        // Rotors and home positions agree at 0, so the fine tuning pushes its ticks without moving
        // X from its start.
        rotorsAt(0);
        c().homeAll();
        EXPECT_EQ(slave.position, slave.homeSteps);
        EXPECT_EQ(axis(kAxisX).position, axis(kAxisX).homeSteps);
        EXPECT_FALSE(c().mustHome);
        EXPECT_EQ(m().drivePosition(kAxisX), kStart);
        EXPECT_EQ(m().count(DriverCall::ReadDriveRegister) > 0, row.fineTuning);
        EXPECT_EQ(m().ticks().size(), row.fineTuning ? 34u : 0u);
        EXPECT_EQ(m().homedConfirmations, row.fineTuning ? 1 : 0);
    }
}

TEST_F(BusHoming, ASecondZOutputIsUsedOnlyFromZeroTo99) {
    struct Case {
        const char* value;
        int output;
    };
    for (const Case& row : {Case{"7", 7}, Case{"99", 99}, Case{"100", -1}, Case{"-1", -1}, Case{"x5", -1}}) {
        SCOPED_TRACE(row.value);
        ScopedEnv second("SECOND_Z_ON_OUTPUT", std::string(row.value));
        build({kAxisX, kAxisZ});
        c().homeAll();
        EXPECT_EQ(c().homedAlone, row.output >= 0 ? "Z" : "");
        if (row.output >= 0) {
            EXPECT_TRUE(called(DriverCall::WriteOutput, unsigned(row.output), 1));
            EXPECT_FALSE(m().output(unsigned(row.output)));
        }
        // 5 is what a lenient reading of x5 would give, and the last is what -1 becomes as an
        // unsigned output number.
        for (unsigned never : {100u, 5u, unsigned(-1)}) {
            EXPECT_FALSE(called(DriverCall::WriteOutput, never, 1)) << never;
        }
        expectHomed({kAxisX, kAxisZ});
    }
}

TEST_F(BusHoming, AGantrySlaveWithoutASwitchWithin50mmStopsHoming) {
    build({kAxisX});
    c().gantryAlignOutput = 35;
    QorControlAxis& slave = addSlave(kAxisX, 7, 47, false);
    // The coarser step makes 50 mm only 5000 steps. Counted from the edge at 1000, the slave must
    // have reached -4000 or lower before homing gives up.
    slave.stepDistance = 0.01;
    c().homeAll();
    EXPECT_TRUE(called(DriverCall::WriteOutput, 35, 1));
    EXPECT_FALSE(m().output(35));
    EXPECT_TRUE(c().stopRequested);
    EXPECT_TRUE(c().mustHome);
    EXPECT_FALSE(c().homing);
    // Stopped past 50 mm of single steps, not before.
    EXPECT_LE(m().drivePosition(7), kEdge - 5000);
}

TEST_F(BusHoming, AGantrySlaveIsAlignedOnItsOwnSwitch) {
    build({kAxisX});
    QorControlAxis& slave = addSlave(kAxisX, 7, 47, true);
    // The slave starts 40 steps out of line with its master, so stopping on the master's switch
    // alone would leave it that far off.
    m().setDrivePosition(7, kStart + 40);
    c().homeAll();
    // Aligned in passes of 32 single steps.
    EXPECT_GE(m().drivePosition(7), kEdge);
    EXPECT_LT(m().drivePosition(7), kEdge + 32);
    EXPECT_EQ(slave.position, slave.homeSteps);
    expectHomed({kAxisX});
}

TEST_F(BusHoming, TheAGantrySlaveIsSearchedAsC2AndPutBack) {
    prefs->enable_a_gantry = true;
    prefs->enable_c2_axis = false;
    build({kAxisA});
    QorControlAxis& slave = addSlave(kAxisA, 7, 47, true);
    m().setDrivePosition(7, kStart + 300);
    c().homeAll();
    // The search borrows the C2 axis for the slave's drive; afterwards the same slave object must
    // hang on A again and C2 be disabled as before.
    EXPECT_EQ(axis(kAxisA).gantrySlave, &slave);
    EXPECT_FALSE(axis(kAxisC2).enabled);
    EXPECT_EQ(slave.position, slave.homeSteps);
    for (int drive : {int(kAxisA), 7}) {
        EXPECT_EQ(m().drivePosition(drive), kEdge) << drive;  // released a step per tick
    }
    EXPECT_NEAR(axis(kAxisA).stepDistance, bushoming::kRotaryTurn / (100 * 200), 1e-12);
    EXPECT_FALSE(c().mustHome);
}

TEST_F(BusHoming, AStopMidSearchResetsDrainsAndPutsTheAGantrySlaveBack) {
    prefs->enable_a_gantry = true;
    prefs->enable_c2_axis = false;
    build({kAxisX, kAxisA});
    QorControlAxis& slave = addSlave(kAxisA, 7, 47, true);
    // X is almost 500 mm from its switch, over 12 s at 40 mm/s, so the event at 1500 ms falls
    // within the search. It first notes that C2 is enabled on drive 7, which proves there was
    // something to put back.
    m().setDrivePosition(kAxisX, 2000000);
    bool c2Searched = false;
    clock.after(1500, [&] {
        c2Searched = c().axes[kAxisC2]->enabled && c().axes[kAxisC2]->drive == 7;
        c().stopRequested = true;
    });
    c().homeAll();
    EXPECT_TRUE(c2Searched);
    EXPECT_EQ(axis(kAxisA).gantrySlave, &slave);
    EXPECT_FALSE(axis(kAxisC2).enabled);
    EXPECT_TRUE(c().mustHome);
    EXPECT_FALSE(c().homing);
    EXPECT_TRUE(called(DriverCall::FlushMotion, 0, 1));
    EXPECT_GT(m().count(DriverCall::Reset), 0u);
    EXPECT_NE(m().drivePosition(kAxisX), kEdge);
}

}  // namespace
