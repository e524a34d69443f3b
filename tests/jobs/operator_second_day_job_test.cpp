// A second working day, as the job sees it: the drawing reader of G-code says which line it could
// not read and stops at the program's end, and a run's share and time are those of the whole job,
// across a stop and the resumed run, standing still between runs.
#include "tests/jobs/job_execute_testing.h"
#include "tests/jobs/job_loading_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OperatorSecondDayJobReading = JobFileTest;

TEST_F(OperatorSecondDayJobReading, UnreadLinesAreNamedAndNothingAfterTheEndIsDrawn) {
    const struct {
        const char* name;
        const char* text;
        int state;
        int points;
        const char* failure;  // why the job stayed empty
        const char* warning;  // what a loaded job lacks
    } cases[] = {
        {"every move an expression, as a systems program writes them",
         "%\n#3=10 (pitch)\n#5=2\nG0 X [2019*#3+#5] Y [#4]\nG1 X [#3+10] Y [#5] F600\nM30\n", kJobEmpty, 0,
         "line 4 'G0 X [2019*#3+#5] Y [#4]' is a move that needs the full G-code interpreter",
         "line 2 '#3=10' needs the full G-code interpreter"},
        {"one move a parameter", "G0 X0 Y0\nG1 X10 Y0 F600\nG1 X#1 Y10\nG1 X0 Y10\n", kJobEmpty, 0,
         "line 3 'G1 X#1 Y10' is a move that needs the full G-code interpreter", ""},
        {"a move after M30", "G0 X0 Y0\nG1 X10 Y0 F600\nM30\nG1 X10 Y10\n", kJobReady, 2, "", ""},
        {"an expression after M2", "G0 X0 Y0\nG1 X10 Y0 F600\nM02\nG1 X[#1] Y10\n", kJobReady, 2, "", ""},
    };
    prefs_->auto_cnc_tool_management = true;  // the default reader
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto job = load(c.text);
        EXPECT_EQ(job->state, c.state);
        EXPECT_EQ(pointsIn(*job), c.points);
        EXPECT_EQ(job->load_failure, c.failure);
        EXPECT_EQ(job->unread_reason, c.warning);
    }
}

// Four lines of 10 mm, one after the other along Y, home above the first.
class OperatorSecondDayJobRun : public testing::Test {
  protected:
    void SetUp() override {
        f_.prefs->home_pos = {0, 0, 0};
        for (double y : {0.0, 10.0, 20.0, 30.0}) {
            f_.add({{0, y, 0}, {10, y, 0}}, 1);
        }
        f_.job.recountTotalLength();
        f_.job.state = kJobReady;
    }
    // The machine stands idle (or jogs, or homes, which starts the controller's timer anew).
    void standIdle(double seconds) {
        f_.clock.advance(int64_t(seconds * f_.clock.rate()));
        f_.controller.resetJobTimer();
    }

    jobexec::ExecuteFixture f_;
};

TEST_F(OperatorSecondDayJobRun, AResumedRunKeepsTheWholeJobsShareAndTime) {
    ASSERT_EQ(f_.job.total_length, 40);
    f_.controller.stopAfterLength = 35;  // within the third line
    EXPECT_FALSE(f_.job.execute(&f_.controller));
    const double stoppedAt = f_.job.done_length;
    EXPECT_EQ(stoppedAt, 20);
    const double stoppedTime = f_.job.run_time.seconds(false);
    EXPECT_GT(stoppedTime, 0);
    standIdle(60);
    EXPECT_EQ(f_.job.run_time.seconds(false), stoppedTime) << "the time stands still between runs";

    f_.controller.stopAfterLength = -1;
    f_.controller.stopRequested = false;
    EXPECT_TRUE(f_.job.execute(&f_.controller));
    EXPECT_EQ(f_.job.state, kJobDone);
    EXPECT_EQ(f_.job.done_length, f_.job.total_length) << "the whole job's share, 100 % at its end";
    const double doneTime = f_.job.run_time.seconds(false);
    EXPECT_GT(doneTime, stoppedTime) << "the resumed run adds to the time before";
    EXPECT_LT(doneTime, stoppedTime + 60) << "the idle minute is not the job's";
    standIdle(60);
    EXPECT_EQ(f_.job.run_time.seconds(false), doneTime) << "the time stands still after the end";

    f_.job.rewind();
    EXPECT_EQ(f_.job.run_time.seconds(false), 0) << "a run from the beginning starts from no time";
}

}  // namespace
