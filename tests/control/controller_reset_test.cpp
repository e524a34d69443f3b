// The reset and the recovery after a stop.
#include "tests/control/reset_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using resettest::Controller;
using testsupport::DriverCall;

class ControllerReset : public resettest::ResetTest {};
class ControllerResume : public resettest::ResetTest {};

// Makes the controller's state dirty, resets it and checks the fields one by one. Both values of
// mustHome are tried, since a single one could not tell a kept flag from one that the reset
// forces.
TEST_F(ControllerReset, ClearsTheStateWithoutToolChangeOrMotion) {
    for (bool mustHome : {false, true}) {
        Controller& k = c();
        for (std::atomic<bool>* flag :
             {&k.paused, &k.pauseDrivesOff, &k.interruptRequested, &k.toolSwitching, &k.toolOffRequested,
              &k.stopRequested, &k.manualStopRequested, &k.driveMoveActive, &k.slowJog}) {
            *flag = true;
        }
        // The work marks are raised through beginWork and not assigned like the flags above; the
        // reset has to lower both sorts.
        for (WorkMark* mark : {&k.delaying, &k.homing, &k.jogging}) {
            k.beginWork(*mark);
        }
        k.alarmIndex = 4;
        k.outsideLimits = true;
        // Each field differs from the idle request expected below ('1', -1, 0.001, -1, -1), so a
        // field the reset forgets will show.
        k.plcAxisRequest.store({'X', 3, 0.5, 7, 8});
        k.jogRotationStep = 5;
        k.toolOffset = {1, 2, 3};
        k.cOffset = 0.5;
        k.correctionTarget.x = 2;
        k.correctionPending = true;
        // The last value is the block field n, the one part of the point that must survive the
        // reset.
        k.lastCommandedPoint = {1, 2, 3, 4, 5, 6, 7, 8, 1};
        k.currentTool = 3;
        k.intensityChannel = 1;
        k.toolEnabled = true;
        k.blockNumber = 12;
        k.plcFlags[2] = true;
        k.numericRegisters[5] = 9;
        // Tool 3 is current and active with its output 5 switched on, which gives the reset
        // something to turn off. It must do so directly, without running a tool change.
        k.tools[3].active = true;
        k.tools[3].outputs[0] = 5;
        k.driver->writeOutput(5, true);
        k.mustHome = mustHome;
        // Forgets the output write of the set-up, so that the calls checked below come from the
        // reset.
        m().clearLog();

        k.reset();

        EXPECT_FALSE(k.paused || k.pauseDrivesOff || k.interruptRequested || k.toolSwitching ||
                     k.toolOffRequested || k.delaying || k.stopRequested || k.manualStopRequested ||
                     k.homing || k.driveMoveActive || k.slowJog || k.jogging);
        EXPECT_EQ(k.alarmIndex, -1);
        EXPECT_FALSE(k.outsideLimits);
        // Loads the request once, so the five fields compared belong to the same published value.
        const PlcAxisRequest request = k.plcAxisRequest.load();
        EXPECT_EQ(request.axis, '1');
        EXPECT_EQ(request.index, -1);
        EXPECT_EQ(request.value, 0.001);
        EXPECT_EQ(request.param1, -1);
        EXPECT_EQ(request.param2, -1);
        EXPECT_EQ(k.jogRotationStep, 1.0);
        EXPECT_EQ(k.toolOffset.x + k.toolOffset.y + k.toolOffset.z + k.cOffset, 0);
        EXPECT_EQ(k.correctionTarget.x, 0);
        // The resting correction target has a feed of 10000, not 0 like its coordinates.
        EXPECT_EQ(k.correctionTarget.f, 10000);
        EXPECT_FALSE(k.correctionPending);
        EXPECT_EQ(k.lastCommandedPoint.x + k.lastCommandedPoint.c + k.lastCommandedPoint.f, 0);
        EXPECT_EQ(k.lastCommandedPoint.n, 1) << "the block field is kept";
        EXPECT_EQ(k.currentTool, 0);
        EXPECT_EQ(k.intensityChannel, 0);
        EXPECT_FALSE(k.toolEnabled);
        EXPECT_EQ(k.blockNumber, 0);
        EXPECT_FALSE(k.plcFlags[2]);
        EXPECT_EQ(k.numericRegisters[5], 0);
        EXPECT_EQ(k.mustHome, mustHome) << "homing is not the reset's to decide";
        EXPECT_FALSE(m().output(5)) << "the tool's output is switched off";
        EXPECT_TRUE(m().callsOf(DriverCall::MotionTick).empty()) << "no tool-change motion";
        EXPECT_TRUE(k.calls.empty());
        EXPECT_TRUE(scripts.runs.empty());
    }
}

// The selected spindle's intensity is written again at its fraction; the other spindle keeps its own.
TEST_F(ControllerReset, IntensitiesAreWrittenAgainAndKept) {
    IntensityChannel& first = c().intensityChannels[0];
    first.output = 2;
    first.minIntensity = 100;
    first.maxIntensity = 1100;
    // With limits 100 and 1100, the value 600 lies at (600 - 100) / 1000 = 0.5 of the range. That
    // includes the scale of 2 set below, so the unscaled fraction is 0.25 and the reset must write
    // 100 + 0.25 * 1000 = 350.
    first.lastValue = 600;
    c().intensityChannels[1].lastValue = 700;
    c().intensityScale = 2;
    c().reset();
    EXPECT_EQ(c().intensityScale, 1);
    EXPECT_EQ(first.lastValue, 350) << "the unscaled half of the range";
    // Looks at the last analog write, so the reset may write other values before it.
    EXPECT_EQ(m().callsOf(DriverCall::WriteAnalogOutput).back().value, 350);
    EXPECT_EQ(c().intensityChannels[1].lastValue, 700);
}

TEST_F(ControllerReset, PutsTheHeadsBack) {
    addSecondHeadX();
    c().swapHeads();
    ASSERT_TRUE(c().isSecondHeadActive());
    c().reset();
    EXPECT_FALSE(c().isSecondHeadActive());
    EXPECT_EQ(c().axes[kAxisX]->letter, 'X');
    EXPECT_NE(log.text().find("Reset: Head Swap X/Y/Z/C by X2/Y2/Z2/C2\n"), std::string::npos);
    // So far the heads were swapped but not coupled, so the message for the coupled mode must not
    // have appeared yet.
    EXPECT_EQ(log.text().find("Reset 2Heads mode"), std::string::npos);

    // Making X2 the gantry slave of X is enough for isTwoHeadsMode to report true. The reset has
    // to undo that link, not just a flag.
    c().axes[kAxisX]->gantrySlave = c().axes[kAxisX2];
    ASSERT_TRUE(c().isTwoHeadsMode());
    c().reset();
    EXPECT_FALSE(c().isTwoHeadsMode());
    EXPECT_EQ(c().axes[kAxisX]->gantrySlave, nullptr);
    EXPECT_NE(log.text().find("Reset 2Heads mode\n"), std::string::npos);
}

TEST_F(ControllerResume, WithoutAKeptPointOnlyHomes) {
    struct Case {
        const char* driver;
        bool mustHome;
        bool referenced;
    };
    // Resuming from where the drives stand takes both UDP drives and a kept reference. Each case
    // lacks one of the two, so both fall back to plain homing.
    const Case cases[] = {
        {"QorBUS-Serial", true, true},
        {"QorBUS-UDP", true, false},
    };
    for (const Case& k : cases) {
        m().setName(k.driver);
        c().calls.clear();
        c().mustHome = k.mustHome;
        c().referenced = k.referenced;
        c().resumePoint.n = 0;
        c().resume();
        EXPECT_TRUE(c().moves.empty()) << k.driver;
        EXPECT_EQ(c().calls.back(), "homeAll") << k.driver;
        EXPECT_EQ(std::count(c().calls.begin(), c().calls.end(), "homeAll"), 1) << k.driver;
        // A reverse search from position 0 can match only at the start of the string, so this
        // counts the calls that begin with homeAxis.
        EXPECT_EQ(std::count_if(c().calls.begin(), c().calls.end(),
                                [](const std::string& call) { return call.rfind("homeAxis", 0) == 0; }),
                  0)
            << k.driver;
    }
}

// After a stop while moving, X and Y park within a quarter of their travel of home, towards the stop.
TEST_F(ControllerResume, StoppedWhileMovingParksNearTheStop) {
    prefs->home_pos = {500, 100, 0};
    prefs->limit_min = {0, 0, -100};
    prefs->limit_max = {1000, 800, 0};
    struct Case {
        double resumeX;
        double parkX;
    };
    // X travels 1000 with home at 500, so it may park between 500 - 250 and 500 + 250. The stop at
    // 1400 is cut to 750, the one at -400 is raised to 250, and 550 is kept.
    const Case cases[] = {{1400, 750}, {550, 550}, {-400, 250}};
    for (const Case& k : cases) {
        c().calls.clear();
        c().moves.clear();
        c().mustHome = true;
        std::strcpy(c().homingSequence, "ZXY");
        c().maxManualSpeed = 80;
        // The closing 1 is the kind of stop, while moving; 0 would mean that no point is kept.
        c().resumePoint = {k.resumeX, 90, -5, 0, 0, 0, 0, 0, 1};
        c().resume();
        // All three axes are homed, in the order of the sequence, before the single parking move.
        const std::vector<std::string> expected = {"drivesReferenced", "homeAxis Z",  "homeAxis X",
                                                   "homeAxis Y",       "moveToPoint", "homeAll"};
        EXPECT_EQ(c().calls, expected) << k.resumeX;
        ASSERT_EQ(c().moves.size(), 1u);
        EXPECT_DOUBLE_EQ(c().moves[0].x, k.parkX) << k.resumeX;
        // Y may park up to 100 + 800 / 4 = 300, so 90 is kept as it is. Z parks at its home value
        // of 0 and not at the kept -5.
        EXPECT_DOUBLE_EQ(c().moves[0].y, 90);
        EXPECT_DOUBLE_EQ(c().moves[0].z, 0);
        EXPECT_EQ(c().moveSpeeds[0], 40) << "half the manual speed";
        EXPECT_FALSE(c().mustHome) << "the kept point is taken as where the machine stands";
        // The point is used up, so a later resume does not park by it again.
        EXPECT_EQ(c().resumePoint.n, 0);
    }
}

// Stopped at rest, each axis of the homing sequence goes to its park value before it is homed.
TEST_F(ControllerResume, StoppedAtRestGoesAxisByAxisAndAStopEndsIt) {
    prefs->home_pos = {10, 20, 0};
    for (bool stop : {false, true}) {
        c().calls.clear();
        c().moves.clear();
        c().mustHome = true;
        c().stopOnMove = stop;
        // The star ends the sequence: Z and X are homed one by one, and Y is left to the last move
        // and homeAll.
        std::strcpy(c().homingSequence, "ZX*Y");
        c().resumePoint = {300, 200, -5, 0, 0, 0, 0, 0, 2};
        c().resume();
        // With the stop, the first move is still recorded, but the axis it was made for must not
        // be homed.
        if (stop) {
            EXPECT_EQ(c().moves.size(), 1u);
            EXPECT_EQ(std::count(c().calls.begin(), c().calls.end(), "homeAxis Z"), 0);
            EXPECT_EQ(c().calls.back(), "drivesReferenced") << "the stop test, and nothing after it";
            continue;
        }
        EXPECT_EQ(c().calls,
                  (std::vector<std::string>{"drivesReferenced", "moveToPoint", "homeAxis Z", "moveToPoint",
                                            "homeAxis X", "moveToPoint", "homeAll"}));
        ASSERT_EQ(c().moves.size(), 3u);
        // The moves build on each other: first Z goes to 0 with X still at 300, then X goes to 10
        // with Y still at 200, and last Y goes to 20.
        EXPECT_EQ(c().moves[0].z, 0);
        EXPECT_EQ(c().moves[0].x, 300) << "X waits for its turn";
        EXPECT_EQ(c().moves[1].x, 10);
        EXPECT_EQ(c().moves[1].y, 200) << "Y lies after the sequence's end";
        EXPECT_EQ(c().moves[2].y, 20) << "the park point at last";
    }
}

TEST_F(ControllerResume, ReferencedUdpDrivesResumeFromWhereTheyStand) {
    c().mustHome = true;
    c().referenced = true;
    c().resumePoint.n = 0;
    std::strcpy(c().homingSequence, "X");
    c().resume();
    // No point is kept, yet the machine moves, because the drives can tell their positions. These
    // are read and the gantry is checked before the first move; motion based on unread counters
    // would start from the wrong place.
    EXPECT_EQ(c().calls,
              (std::vector<std::string>{"drivesReferenced", "readDrivePositions", "checkGantryAlignment",
                                        "moveToPoint", "homeAxis X", "moveToPoint", "homeAll"}));
}

}  // namespace
