// moveToAndWait as a step of the window's hold: the vision target offsets and working Z on the simulated
// machine in both interpolation modes, C turned first in spline mode, a hold taken while the controller
// runs, and no controller at all.
#include "app/worker_move_to.h"
#include "app/worker_threads.h"
#include "control/controller.h"
#include "tests/app/worker_fixture.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/gui/gui_session.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using workertest::ScopedTimeout;

void setTargetLocation(QorControlPrefs& p) {
    p.target_location_offset_x = 10;
    p.target_location_offset_y = 20;
    p.target_location_working_z = 5;
}

TEST(MoveToAndWait, SimulatedMachineReachesThePointPlusTheTargetOffsets) {
    workertest::ensureLauncher();
    for (const bool spline : {true, false}) {
        SCOPED_TRACE(spline ? "spline interpolator" : "blending");
        testsupport::FeedHarness h(testsupport::HarnessMachine::Bus, [spline](QorControlPrefs& p) {
            p.enable_mode_3d = true;
            p.limit_max.z = 50;  // the default table stops Z at 0
            p.spline_interpolator = spline;
            setTargetLocation(p);
        });
        g_controller = &h.controller();

        {
            WindowHold hold(WorkerOptions{});
            EXPECT_TRUE(moveToAndWait(hold, 100, 50));
        }

        workertest::joinLastWorker();
        g_controller = nullptr;
        const PathPoint reached = h.position();
        const double step = h.controller().axes[kAxisX]->stepDistance;
        EXPECT_NEAR(reached.x, 110, step);
        EXPECT_NEAR(reached.y, 70, step);
        EXPECT_NEAR(reached.z, 5, step);
    }
}

class MoveToAndWaitTrace : public workertest::WorkerFixture {
  protected:
    MoveToAndWaitTrace() {
        setTargetLocation(*prefs);
        PathPoint at;
        at.a = 0.25;
        at.b = 0.5;
        at.c = 1.5;
        controller->setMachinePosition(at);
    }
};

TEST_F(MoveToAndWaitTrace, SplineModeTurnsCBeforeTheLinearMove) {
    struct Case {
        bool spline;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {true, {"positionCAxis 1.5", "moveTo 110 70 5 1000"}},
        {false, {"moveToPoint 110 70 5 0.25 0.5 1.5 1000"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.spline ? "spline interpolator" : "blending");
        controller->splineInterpolator = k.spline;
        controller->clearTrace();
        WindowHold hold(WorkerOptions{});
        EXPECT_TRUE(moveToAndWait(hold, 100, 50));
        EXPECT_EQ(controller->trace(), k.trace);
    }
}

// The controller is running when the hold is posted: its worker gives it a second, then holds and
// moves when it has stopped running meanwhile, and refuses when it still runs: the operator is told and
// the move answers false (the other run ends only then).
TEST_F(MoveToAndWaitTrace, AHoldPostedWhileTheControllerRunsWaitsThenMovesOrRefuses) {
    ASSERT_TRUE(testsupport::startGui());  // the operator's message window
    using Clock = std::chrono::steady_clock;
    struct Case {
        bool stillRunning;
        std::vector<std::string> trace;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {false, {"positionCAxis 1.5", "moveTo 110 70 5 1000"}, {}},
        {true, {}, {"message_dialog \"Controller is running !\" [stop] -> ok"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stillRunning ? "still running after a second" : "stopped running meanwhile");
        controller->clearTrace();
        controller->beginWork(controller->running);
        ScopedTimeout otherRunEnds(5, [this, &k] {
            if (k.stillRunning && !g_worker_started) {
                return true;
            }
            controller->endWork(controller->running);
            return false;
        });
        const Clock::time_point posted = Clock::now();
        testsupport::PromptRobot robot({{"message_dialog", testsupport::PromptAnswer::Ok}});
        WorkerOptions options;
        options.busyRetryMs = kMoveBusyRetryMs;
        WindowHold hold(options);

        EXPECT_EQ(moveToAndWait(hold, 100, 50), !k.stillRunning);

        EXPECT_EQ(controller->trace(), k.trace);
        EXPECT_EQ(robot.transcript(), k.told);
        if (k.stillRunning) {
            EXPECT_GE(Clock::now() - posted, std::chrono::milliseconds(1000));
            EXPECT_TRUE(g_worker_finished);
        }
    }
}

TEST_F(MoveToAndWaitTrace, WithoutAControllerBothMarksAreSetAndNothingMoves) {
    withoutController();
    WindowHold hold(WorkerOptions{});
    EXPECT_FALSE(moveToAndWait(hold, 100, 50));
    EXPECT_TRUE(g_worker_started);
    EXPECT_TRUE(g_worker_finished);
    EXPECT_TRUE(controller->trace().empty());
}

}  // namespace
