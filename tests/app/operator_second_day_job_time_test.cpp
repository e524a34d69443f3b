// The running time (T:) on a second working day: it is the job's, summed over a stop and the
// resumed run, and it stands still once the run has stopped or ended, while the machine homes,
// jogs or idles. The job runs on the refresh's recording controller; time passes only on its
// virtual clock.
#include "tests/app/refresh_timer_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class OperatorSecondDayJobTime : public timertest::RefreshTimerTest {
  protected:
    // Four lines of 10 mm along Y, each look at the clock a second on while the job runs; returns
    // whether the run reached the job's end.
    bool runJob(Job& job) {
        clock_.setStep(clock_.ticksOf(1000));
        const bool done = job.execute(controller_.get());
        clock_.setStep(0);
        return done;
    }
    std::shared_ptr<Job> fourLines() {
        std::shared_ptr<Job> job = makeCurrentJob(kJobReady);
        for (double y : {0.0, 10.0, 20.0, 30.0}) {
            const point3d points[] = {{0, y, 0}, {10, y, 0}};
            job->addPolyline(new Polyline(2, points), 1, 10, 0, 0);
        }
        return job;
    }
    // T: as the refresh shows it while the machine is busy (homing, jogging, moving by hand).
    std::string shownWhileBusy() {
        controller_->beginWork(controller_->running);
        tick();
        controller_->endWork(controller_->running);
        return entryText("elapsed_time_entry");
    }
    void standIdle(double seconds) { clock_.advance(clock_.ticksOf(seconds * 1000)); }
};

double secondsOf(const std::string& shown) {
    int minutes = 0;
    double seconds = 0;
    return std::sscanf(shown.c_str(), "%d:%lf", &minutes, &seconds) == 2 ? minutes * 60 + seconds : -1;
}

TEST_F(OperatorSecondDayJobTime, TheRunningTimeIsTheWholeJobsAndStandsStillAfterARun) {
    prefs_->home_pos = {0, 0, 0};
    for (int tool = 0; tool <= 2; ++tool) {
        controller_->tools[tool].active = true;
    }
    std::shared_ptr<Job> job = fourLines();
    controller_->stopAfterLength = 35;  // StopJob within the third line
    EXPECT_FALSE(runJob(*job));
    const std::string stopped = shownWhileBusy();
    EXPECT_GT(secondsOf(stopped), 0) << stopped;

    standIdle(60);
    controller_->resetJobTimer();  // Home
    EXPECT_EQ(shownWhileBusy(), stopped) << "homing after the stop";

    controller_->stopAfterLength = -1;
    controller_->stopRequested = false;
    EXPECT_TRUE(runJob(*job));  // F2, No: the run goes on where it stopped
    const double resumed = controller_->getElapsedTime(true);
    const std::string done = shownWhileBusy();
    EXPECT_NEAR(secondsOf(done), secondsOf(stopped) + resumed, 2.5) << done;

    standIdle(60);  // Jog, long after the end
    EXPECT_EQ(shownWhileBusy(), done) << "jogging after the end";
    controller_->resetJobTimer();
    EXPECT_EQ(shownWhileBusy(), done) << "homing after the end";
}

}  // namespace
