// The execution-time estimate with simulation controllers the test's factory makes: the time shown,
// the operator's close of "please wait", the job guard while the estimate runs, and its refusals.
#include "commands/exec_time_estimate.h"
#include "config/qorcontrol_prefs.h"
#include "drivers/dummy_driver.h"
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/commands/job_execution_fixture.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// In milliseconds: 125400 is 2 minutes (120000) with 5400 left over, so a text in whole seconds
// shows 5 and drops the 0.4.
constexpr double kSimulatedMs = 125400;

// Its Null Driver has simulated 2 min 5.4 s by the end of the run.
class TimedController : public testsupport::RecordingController {
  public:
    TimedController() {
        auto simulated = std::make_unique<IBDummyDriver>(true);
        simulated->simulatedTime = kSimulatedMs;
        driver = std::move(simulated);
        mustHome = false;
    }
};

// Atomic because the controller's run writes them while the GTK timer and the test body read them.
// They live outside the controller so that they can still be read once it is deleted.
std::atomic<bool> g_estimate_in_run{false};
std::atomic<bool> g_deleted_mid_run{false};
// Raised by the factory and reset in SetUp; a zero after a refusal shows that no controller was
// made for it.
int g_controllers_made = 0;

// Cuts until it is stopped; notes whether it is deleted while its run still goes on.
class EndlessController : public testsupport::RecordingController {
  public:
    EndlessController() {
        mustHome = false;
        tools[1].active = true;
    }
    // Keeps the state at the moment of deletion: true means that untilStopped had not yet left.
    // The load() is needed because one atomic cannot be assigned to another.
    ~EndlessController() override { g_deleted_mid_run = g_estimate_in_run.load(); }
    // These three motions share one wait, so the run blocks whichever of them the job calls first.
    void movePath(const PointList&, double, double, bool) override { untilStopped(); }
    void moveTo(const point3d&, double) override { untilStopped(); }
    void moveToPoint(const PathPoint&, double) override { untilStopped(); }

  private:
    void untilStopped() {
        g_estimate_in_run = true;
        while (!stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A caller that asks for the stop and deletes without waiting for the run falls into these
        // 20 ms, and the destructor then notes true.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a slow way out of the run
        g_estimate_in_run = false;
    }
};

template <class Controller>
std::unique_ptr<QorControl> makeTestController(const QorControlPrefs&) {
    ++g_controllers_made;
    return std::make_unique<Controller>();
}

class ExecTimeEstimateGui : public jobexec::JobExecutionGui {
  protected:
    void SetUp() override {
        JobExecutionGui::SetUp();
        g_controllers_made = 0;
    }
    void TearDown() override {
        // Takes the test's factory out again, so that a later test which installs none gets the
        // program's own simulation controller.
        installSimulationControllerFactory(nullptr);
        JobExecutionGui::TearDown();
    }
};

TEST_F(ExecTimeEstimateGui, TheSimulatedTimeInMinutesAndSeconds) {
    installSimulationControllerFactory(makeTestController<TimedController>);
    auto job = squareJob();
    testsupport::DrivePromptAnswerer answerer(true);

    activate("calculate_exec_time");

    EXPECT_EQ(answerer.seen(), Lines{"stop: Aprox. Execution time: 2 min 5 sec"});
    EXPECT_EQ(job->state, kJobReady) << "the estimate leaves the job rewound";
    EXPECT_TRUE(controller().trace().empty()) << "the live controller is never touched";
    EXPECT_FALSE(g_simulation_in_progress);
}

// The program's own simulation controller on the Null Driver: the job's cut takes simulated time.
TEST_F(ExecTimeEstimateGui, TheSimulationControllerTimesARealCut) {
    // One straight cut 500 units long, from x 10 to x 510, enough for the time shown to differ
    // from zero.
    drawingJob({{{10, 10, 0}, {510, 10, 0}}});
    testsupport::DrivePromptAnswerer answerer(true);

    activate("calculate_exec_time");

    ASSERT_EQ(answerer.seen().size(), 1u);
    // With position 0, rfind can match only at the start, so this tests the prefix and leaves the
    // time itself open.
    EXPECT_EQ(answerer.seen()[0].rfind("stop: Aprox. Execution time: ", 0), 0u) << answerer.seen()[0];
    EXPECT_NE(answerer.seen()[0], "stop: Aprox. Execution time: 0 min 0 sec");
    EXPECT_TRUE(controller().trace().empty());
}

// While the estimate runs, the start refuses; then the operator closes "please wait".
TEST_F(ExecTimeEstimateGui, ClosingPleaseWaitStopsTheSimulationBeforeItsControllerGoes) {
    installSimulationControllerFactory(makeTestController<EndlessController>);
    squareJob();
    testsupport::DrivePromptAnswerer answerer(true);
    bool acted = false;
    const guint operatorTimer = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
            bool& done = *static_cast<bool*>(data);
            if (!done && g_estimate_in_run && GTK_WIDGET_VISIBLE(g_message_dialog)) {
                // Later ticks can still find the run in its 20 ms way out; the flag keeps them
                // from acting again.
                done = true;
                startCurrentJob();  // refused while the estimate runs the job
                gtk_widget_hide(g_message_dialog);
            }
            // Keeps the timer installed, so that its id is still valid for g_source_remove below.
            return TRUE;
        },
        &acted);

    activate("calculate_exec_time");

    // The timer holds a pointer to the local acted, so it must go before the test returns.
    g_source_remove(operatorTimer);
    // The outer parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(answerer.seen(), (Lines{"stop: Controller is running !", "stop: Simulation stopped."}));
    EXPECT_FALSE(g_deleted_mid_run);
    EXPECT_FALSE(g_estimate_in_run);
    EXPECT_EQ(jobexec::g_posts, 0);
}

TEST_F(ExecTimeEstimateGui, RefusalsAndThePartlyRunJobsQuestion) {
    installSimulationControllerFactory(makeTestController<TimedController>);
    {
        testsupport::DrivePromptAnswerer answerer(true);
        activate("calculate_exec_time");
        EXPECT_EQ(answerer.seen(), Lines{"stop: There is no current Job !"});
    }
    auto job = drawingJob({{{10, 10, 0}, {20, 10, 0}}, {{30, 10, 0}, {40, 10, 0}}});
    // One of two polylines done and the state set to executing make a partly run job, which brings
    // up the question.
    job->markDone(*job->polylines[0]);
    job->state = kJobExecuting;
    {
        testsupport::DrivePromptAnswerer answerer(false);
        activate("calculate_exec_time");
        EXPECT_EQ(answerer.seen(), Lines{"question: Restart job from the begin ?"});
        EXPECT_EQ(g_controllers_made, 0);
        EXPECT_TRUE(job->polylines[0]->done) << "the restart point is kept";
    }
    // Marks the live controller as running by hand. The job is still partly run, yet only the
    // refusal is expected, so this check has to come before the restart question.
    controller().beginWork(controller().running);
    testsupport::DrivePromptAnswerer answerer(true);
    activate("calculate_exec_time");
    controller().endWork(controller().running);
    EXPECT_EQ(answerer.seen(), Lines{"stop: Controller is running !"});
    EXPECT_EQ(g_controllers_made, 0);
}

}  // namespace
