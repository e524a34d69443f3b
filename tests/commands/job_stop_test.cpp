// Pause, stop, interrupt and emergency stop while a job runs or not, and a slave head's stop that
// reaches the master (the fake master of the shared-area client's tests logs it).
#include "config/qorcontrol_prefs.h"
#include "tests/commands/job_execution_fixture.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using Lines = std::vector<std::string>;

// Drives the stop, pause, interrupt and continue controls of the main window and checks the flags
// they leave on the job and the controller. No worker runs here: runningJob() only puts job and
// controller into the mid-run state, so a request stays visible as a flag after the handler
// returns. A test that needs a running job calls runningJob() before it touches a control.
// TearDown ends the work for every test, including those that never began it or already ended it
// themselves.
class JobStopCommandsGui : public jobexec::JobExecutionGui {
  protected:
    // The controller as the job-run worker leaves it mid-run; put back idle at the end.
    std::shared_ptr<Job> runningJob() {
        auto job = squareJob();
        job->state = kJobExecuting;
        controller().beginWork(controller().running);
        return job;
    }
    void TearDown() override {
        controller().endWork(controller().running);
        JobExecutionGui::TearDown();
    }
    // The looked-up widget is a container, so the click goes to the button that is its child.
    static void clickToolbar(const char* button) {
        gtk_button_clicked(GTK_BUTTON(gtk_bin_get_child(GTK_BIN(lookup_widget(g_main_window, button)))));
    }
};

TEST_F(JobStopCommandsGui, StopOnARunningJobInterruptsFromAPause) {
    auto job = runningJob();
    // The robot has to exist before the click, since the transcript is read as soon as the click
    // returns and must already hold the answer.
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

    clickToolbar("stop_button");

    EXPECT_EQ(robot.transcript(), Lines{"message_dialog \"Execution Interrupted\" [info] -> ok"});
    EXPECT_TRUE(job->stop_requested);
    EXPECT_TRUE(controller().paused);
    EXPECT_TRUE(controller().stopRequested);
    EXPECT_TRUE(controller().interruptRequested);
    EXPECT_FALSE(controller().mustHome) << "an interrupted pause is no emergency";
}

TEST_F(JobStopCommandsGui, StopWithNoJobRunningIsAnEmergencyStop) {
    squareJob();
    PromptRobot robot({});

    clickToolbar("stop_button");

    EXPECT_TRUE(controller().mustHome);
    // The whole trace is compared, so one more recorded controller call would fail the test.
    EXPECT_EQ(controller().trace(), Lines{"spindleOff 0"});
    EXPECT_FALSE(controller().stopRequested);
}

TEST_F(JobStopCommandsGui, PauseShowsTheToolButtonWhichSwitchesTheToolOff) {
    runningJob();
    controller().toolEnabled = true;
    GtkWidget* disableTool = lookup_widget(g_main_window, "disable_tool_button");

    activate("pause");
    EXPECT_TRUE(controller().paused);
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(disableTool));
    gtk_button_clicked(GTK_BUTTON(disableTool));
    EXPECT_TRUE(controller().toolOffRequested);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(disableTool));
    controller().toolEnabled = false;
}

TEST_F(JobStopCommandsGui, InterruptWhileMovingWaitsForTheNextPoint) {
    auto job = runningJob();
    // The nonzero speed is what makes the machine count as moving. The job is then marked to stop
    // while the controller's stopRequested stays false, unlike the stop button's case above, where
    // both are set.
    controller().currentSpeed = 50;
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

    activate("interrupt_execution");

    EXPECT_EQ(robot.transcript(), Lines{"message_dialog \"About to interrupt Execution\" [info] -> ok"});
    EXPECT_TRUE(job->stop_requested);
    EXPECT_FALSE(controller().stopRequested);
    controller().currentSpeed = 0;
}

// The top dialog's continue: a pause goes on; otherwise a run job starts over.
TEST_F(JobStopCommandsGui, TheTopDialogsContinueResumesOrStartsOver) {
    auto job = runningJob();
    controller().paused = true;
    on_button2_clicked(nullptr, nullptr);
    EXPECT_FALSE(controller().paused);
    EXPECT_EQ(jobexec::g_posts, 0);

    // Without this the controller would still count as running. Together with a finished first
    // polyline and kJobError it gives a partly run job, for which the start command would ask its
    // question; the empty robot script expects none.
    controller().endWork(controller().running);
    job->markDone(*job->polylines[0]);
    job->state = kJobError;
    PromptRobot robot({});
    on_button2_clicked(nullptr, nullptr);
    EXPECT_FALSE(job->polylines[0]->done) << "rewound without the restart question";
    EXPECT_EQ(jobexec::g_posts, 1);
}

TEST_F(JobStopCommandsGui, ASlaveHeadAsksTheMasterToStop) {
    jobexec::FakeMasterHead master;
    ASSERT_TRUE(master.started());
    currentPrefs()->shared_wa_slave = true;
    runningJob();

    activate("emergency_stop");

    // The head raises its own stop request as well as sending stopJob to the master.
    EXPECT_TRUE(controller().stopRequested);
    EXPECT_NE(master.log().find("stopJob"), std::string::npos) << master.log();
}

}  // namespace
