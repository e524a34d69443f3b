// The stop test: when it answers true, what a pending stop does at each call, the alarm index an
// error keeps through the reset, driver faults, and the resume point a stop leaves.
#include "tests/control/stop_fixture.h"
#include "tests/support/control/work_marks.h"

#include <functional>
#include <tuple>

namespace {

using stoptest::StopTest;
using testsupport::DriverCall;

class ControllerCheckStop : public StopTest {};

// The rows show two grounds for a true answer with no stop pending: a controller that is not
// initialised, and an asked interrupt once currentSpeed is 0. At 0.1 the interrupt has to wait, so
// the motion can run out first. None of these answers may leave a stop request or a forced homing
// behind.
TEST_F(ControllerCheckStop, AnswersWithoutAStop) {
    struct Case {
        const char* what;
        bool initialised;
        bool interrupt;
        double speed;
        bool stops;
    };
    const Case cases[] = {
        {"not initialised", false, false, 0, true},
        {"paused, interrupt asked, standing", true, true, 0, true},
        {"paused, interrupt asked, still moving", true, true, 0.1, false},
        {"nothing pending", true, false, 0, false},
    };
    // mustHome and stopRequested are not put back between rows, so a row that wrongly set one
    // would also fail the rows after it.
    for (const Case& k : cases) {
        c().initialised = k.initialised;
        c().paused = true;
        c().interruptRequested = k.interrupt;
        c().currentSpeed = k.speed;
        EXPECT_EQ(c().checkStop(true), k.stops) << k.what;
        EXPECT_FALSE(c().stopRequested) << k.what;
        EXPECT_FALSE(c().mustHome) << k.what;
    }
}

// Each row asks twice with the same stop pending, so a count of 2 means the action is repeated at
// every polled call, not done once per stop. With referenced drives the action is EnableDrives
// plus spindleOff and no Reset. Without a poll, or with an interrupt asked, the answer is still
// true but nothing is sent.
TEST_F(ControllerCheckStop, PendingStopResetsAtEveryPolledCall) {
    struct Case {
        const char* what;
        bool poll;
        bool interrupt;
        bool referenced;
        size_t resets;
        size_t drivesOff;
    };
    const Case cases[] = {
        {"polled", true, false, false, 2, 0},
        {"not polled", false, false, false, 0, 0},
        {"polled while an interrupt is asked", true, true, false, 0, 0},
        {"polled, drives referenced", true, false, true, 0, 2},
    };
    for (const Case& k : cases) {
        c().interruptRequested = k.interrupt;
        c().referenced = k.referenced;
        // Both records are emptied before the stop is raised, so the counts below belong to this
        // row alone.
        c().operations.clear();
        m().clearLog();
        c().stopRequested = true;
        EXPECT_TRUE(c().checkStop(k.poll)) << k.what;
        EXPECT_TRUE(c().checkStop(k.poll)) << k.what;
        EXPECT_TRUE(c().stopRequested) << k.what << ": the flag stays until the operator resets";
        EXPECT_EQ(m().count(DriverCall::Reset), k.resets) << k.what;
        EXPECT_EQ(m().count(DriverCall::EnableDrives), k.drivesOff) << k.what;
        // Compares the whole list, so with drivesOff 0 it also proves that no operation of another
        // kind was recorded.
        EXPECT_EQ(c().operations, std::vector<std::string>(k.drivesOff, "spindleOff")) << k.what;
        c().stopRequested = false;
    }
}

// Alarm 4 generates an error and keeps its index through the reset, so the operator can still be
// told the cause. Alarm 6 only generates a pause, and its index falls back to -1.
TEST_F(ControllerCheckStop, ErrorAlarmStaysNamedThroughTheReset) {
    c().alarms[4].generateError = true;
    c().alarms[6].generatePause = true;
    for (const auto& [alarm, kept] : {std::pair<int, int>{4, 4}, {6, -1}}) {
        c().alarmIndex = alarm;
        c().stopRequested = true;
        EXPECT_TRUE(c().checkStop(true));
        EXPECT_EQ(c().alarmIndex, kept) << alarm;
    }
}

TEST_F(ControllerCheckStop, DriverFaultForcesHomingWithoutAStopRequest) {
    // The count of resets below must be 0, so calls logged during set-up have to go first.
    m().clearLog();
    m().setFault("X drive following error");
    EXPECT_TRUE(c().checkStop(false));
    EXPECT_TRUE(c().mustHome);
    EXPECT_FALSE(c().stopRequested);
    EXPECT_EQ(m().count(DriverCall::Reset), 0u);
    // Nothing here clears mustHome, yet the next answer is false: it is the driver's fault, not
    // the homing it forced, that makes checkStop answer true.
    m().clearError();
    EXPECT_FALSE(c().checkStop(false)) << "the machine is free again once the fault is cleared";
}

// A stop records where the job was, and whether it stood still; a stop met while homing is
// already forced keeps the point recorded before.
TEST_F(ControllerCheckStop, ResumeKindFollowsTheMotion) {
    // The axis stands at 12 while the tool offset is 2 in X, so a point recorded without the
    // offset would miss 12 by far more than the one step allowed below.
    c().axes[kAxisX]->position = c().axes[kAxisX]->toSteps(12);
    c().toolOffset = {2, 0, 0};
    struct Case {
        const char* what;
        bool running;
        double speed;
        bool paused;
        int kind;
    };
    // Kind 2 stands for a point where the machine was at rest: idle, or paused with speed 0. While
    // running, speed 0 alone is not enough, since without the pause the last row still gives kind
    // 1.
    const Case cases[] = {
        {"idle", false, 0, false, 2},
        {"running, moving", true, 5, false, 1},
        {"running, standing, paused", true, 0, true, 2},
        {"running, standing, not paused", true, 0, false, 1},
    };
    for (const Case& k : cases) {
        testsupport::markWork(c(), c().running, k.running);
        c().currentSpeed = k.speed;
        c().paused = k.paused;
        // The row before leaves homing forced, and a stop met in that state keeps the old point,
        // so without this line only the first row would record anything.
        c().mustHome = false;
        c().resumePoint = restingPathPoint();
        c().emergencyStop();
        EXPECT_TRUE(c().mustHome) << k.what << ": forced before the asker is answered";
        // When idle, emergencyStop records the point itself. When running it only forces homing,
        // and the point appears at the next checkStop, even one that does not poll.
        if (k.running) {
            EXPECT_EQ(c().resumePoint.n, 0) << k.what << ": the point is the moving thread's to record";
            c().checkStop(false);  // that thread's next stop test
        }
        EXPECT_EQ(c().resumePoint.n, k.kind) << k.what;
        EXPECT_NEAR(c().resumePoint.x, 12, c().axes[kAxisX]->stepDistance)
            << k.what << ": the machine position, offset added back";
        EXPECT_TRUE(c().mustHome) << k.what;
        c().stopRequested = false;
    }
    // The last row has left mustHome true, which is the precondition for this part. The stops are
    // held as std::function because each lambda has a type of its own and an array needs one type.
    const std::function<void()> laterStops[] = {[this] { c().emergencyStop(); },
                                                [this] {
                                                    m().setFault("fault");
                                                    c().checkStop(false);
                                                }};
    for (const auto& stop : laterStops) {
        // Set to 0 so that a new recording, which would write 1 or 2, cannot go unnoticed.
        c().resumePoint.n = 0;
        stop();
        EXPECT_EQ(c().resumePoint.n, 0) << "homing was forced already";
    }
}

// checkHardware answers in two ways. During work it returns hardwareOk as it stands, here false.
// When idle it looks again, finds the hardware good and drops the old stop request without forcing
// homing.
TEST_F(ControllerCheckStop, HardwareCheckWhileIdle) {
    c().beginWork(c().running);
    c().hardwareOk = false;
    EXPECT_FALSE(c().checkHardware()) << "while running the last known state answers";
    c().endWork(c().running);
    c().stopRequested = true;
    EXPECT_TRUE(c().checkHardware());
    EXPECT_FALSE(c().stopRequested) << "an idle check forgets an old stop";
    EXPECT_FALSE(c().mustHome);
}

// The answer is true only when tool 0 is active, has at least one output and that output is on;
// each later row breaks one of these conditions.
TEST_F(ControllerCheckStop, HeadInputReadsToolZerosFirstOutput) {
    ToolRecord& head = c().tools[0];
    head.outputs[0] = 11;
    // The first element spells out std::tuple and so sets the type of the list; the braces after
    // it convert to that type.
    for (const auto& [active, count, on, expected] : {std::tuple{true, 1, true, true},
                                                      {true, 1, false, false},
                                                      {false, 1, true, false},
                                                      {true, 0, true, false}}) {
        head.active = active;
        head.outputCount = count;
        m().writeOutput(11, on);
        EXPECT_EQ(c().checkHeadInput(), expected) << active << count << on;
    }
}

}  // namespace
