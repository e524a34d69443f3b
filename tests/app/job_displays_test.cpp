// What the real main window shows of the machine and the job, refreshed by its timer: the
// coordinates from the first tick and after a rebuilt controller, the share done, the status of a
// run that was stopped, and the tool button and running time that belong to one job.
#include "app/refresh_timer_state.h"
#include "app/widget_lookup.h"
#include "app/worker_threads.h"
#include "commands/job_execution.h"
#include "commands/job_execution_state.h"
#include "control/controller_use.h"
#include "jobs/polyline.h"
#include "tests/app/refresh_timer_fixture.h"
#include "tests/support/control/work_marks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class JobDisplaysGui : public timertest::RefreshTimerTest {
  protected:
    std::string statusLabel() const {
        GtkWidget* button = lookup_widget(window_, "status_button");
        return gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(button))));
    }
    bool toolButtonShown() const { return GTK_WIDGET_VISIBLE(lookup_widget(window_, "disable_tool_button")); }
    // A drawing of count lines in state, each length long, the first done of them marked.
    std::shared_ptr<Job> drawing(int state, int count, double length, int done) {
        std::shared_ptr<Job> job = makeCurrentJob(state);
        for (int i = 0; i < count; ++i) {
            const point3d points[] = {{0, double(i), 0}, {length, double(i), 0}};
            auto* line = new Polyline(2, points);
            line->done = i < done;
            job->polylines.append(line);
        }
        job->total_length = count * length > 0 ? count * length : 1;  // as the readers give it
        return job;
    }
    // Pauses the run as the operator does, with the tool on, so the tool button is offered.
    void pauseWithToolOn() {
        controller_->beginWork(controller_->running);
        controller_->paused = false;
        controller_->toolEnabled = true;
        on_pause_activate(nullptr, nullptr);
    }
};

PathPoint headAtX(double x) {
    PathPoint head;
    head.x = x;
    return head;
}

TEST_F(JobDisplaysGui, CoordinatesShowFromTheFirstTickAndAfterEveryControllerRebuild) {
    controller_->setMachinePosition(headAtX(12.5));
    tick();
    EXPECT_EQ(entryText("coord_x_entry"), "   12.500");

    // The settings' OK: another controller, here in inches, where the old one was.
    auto* rebuilt = new timertest::TimerController;
    rebuilt->initialised = rebuilt->hardwareOk = rebuilt->mustHome = true;
    rebuilt->setMachinePosition(headAtX(254));
    prefs_->length_units = 25.4;
    controller_.release();
    replaceController(rebuilt);
    controller_.reset(rebuilt);
    tick();
    EXPECT_EQ(entryText("coord_x_entry"), "   10.000");
}

// The share done reads 100 % exactly when the job is done, whatever its counts say.
TEST_F(JobDisplaysGui, TheShareDoneIsFullOnlyWhenDoneAndCountsADrawingOfDotsByItsLines) {
    const struct {
        const char* name;
        int state, lines;
        double length;
        int linesDone;
        double doneLength;
        const char* shown;
    } cases[] = {
        {"loaded after a time estimate ran it through", kJobReady, 4, 10, 0, 40, "00%"},
        {"executing, every length counted", kJobExecuting, 4, 10, 4, 40, "99%"},
        {"executing half way", kJobExecuting, 4, 10, 2, 20, "50%"},
        {"done after a stop and a resume", kJobDone, 4, 10, 4, 39.2, "100%"},
        {"dots, one of four done", kJobExecuting, 4, 0, 1, 0, "25%"},
        {"dots, all done but not finished", kJobExecuting, 4, 0, 4, 0, "99%"},
        {"dots, done", kJobDone, 4, 0, 4, 0, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawing(c.state, c.lines, c.length, c.linesDone)->done_length = c.doneLength;
        tick();
        EXPECT_EQ(entryText("percent_entry"), c.shown);
    }
}

// A stop or an emergency leaves a drawing Executing, for the resume: once its run has ended the
// status says it was interrupted.
TEST_F(JobDisplaysGui, AStoppedRunNoLongerReadsExecuting) {
    const struct {
        const char* name;
        int state;
        bool running, estimating;
        const char* shown;
    } cases[] = {
        {"running", kJobExecuting, true, false, "Executing"},
        {"stopped", kJobExecuting, false, false, "Execution Interrupted"},
        {"run by the time estimate", kJobExecuting, false, true, "Executing"},
        {"a program stopped in error", kJobError, false, false, "Error"},
        {"done", kJobDone, false, false, "Done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeCurrentJob(c.state);
        testsupport::markWork(*controller_, controller_->running, c.running);
        g_simulation_in_progress = c.estimating;
        tick();
        EXPECT_EQ(statusLabel(), c.shown);
    }
    g_simulation_in_progress = false;
}

TEST_F(JobDisplaysGui, TheToolButtonAndTheRunningTimeBelongToTheirJob) {
    makeCurrentJob(kJobExecuting);
    tick();
    pauseWithToolOn();
    tick();
    EXPECT_TRUE(toolButtonShown());
    controller_->endWork(controller_->running);
    endWorkerRun();
    tick();
    EXPECT_FALSE(toolButtonShown()) << "after the run's end";

    makeCurrentJob(kJobExecuting)->run_time.begin(*controller_);
    controller_->beginWork(controller_->running);
    controller_->pausedTicks = 0;
    controller_->jobStartTicks = clock_.current() - int64_t(62.5 * g_tsc_ticks_per_second);
    tick();
    EXPECT_EQ(entryText("elapsed_time_entry"), "   1:02.50");
    pauseWithToolOn();
    EXPECT_TRUE(toolButtonShown());
    controller_->endWork(controller_->running);
    makeCurrentJob(kJobReady);
    tick();
    EXPECT_FALSE(toolButtonShown()) << "after another job was loaded";
    EXPECT_EQ(entryText("elapsed_time_entry"), "");
}

}  // namespace
