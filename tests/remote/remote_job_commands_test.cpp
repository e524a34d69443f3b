// The job commands over a loopback client: the polyline replies byte for byte, the status and stop
// commands on the recording controller, and the soft stop's wait in virtual time.
#include "program/cnc_program.h"
#include "tests/remote/remote_job_fixture.h"
#include "tests/support/control/work_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ctrltest::RemoteJobTest;

namespace {

using RemoteJobCmd = RemoteJobTest;

// Two points only, so filtering has nothing to take out and the replies show N2.
const std::vector<point3d> kTenAlongX = {{0, 0, 0}, {10, 0, 0}};

}  // namespace

TEST_F(RemoteJobCmd, JobLineRepliesCarryIdPartToolSpeedPointsAndDoneMark) {
    struct Case {
        double speed;
        int warehouseTool;
        bool done;
        const char* reply;
    };
    // An unset speed and 12000 both come out as 10000.0, while 250 and 0.1 pass unchanged. The
    // warehouse tool replaces the line's own tool only on a done line: 7 is shown as T7 with D1,
    // but 5 leaves T2 with D0.
    const Case cases[] = {
        {Polyline::kSpeedNotSet, 0, false,
         "OK: Polyline 7/-1 T2 S10000.0 N2 X0.000 Y0.000 Z0 X10.000 Y0.000 Z0  D0 \r\n"},
        {250, 0, false, "OK: Polyline 7/-1 T2 S250.0 N2 X0.000 Y0.000 Z0 X10.000 Y0.000 Z0  D0 \r\n"},
        {12000, 7, true, "OK: Polyline 7/-1 T7 S10000.0 N2 X0.000 Y0.000 Z0 X10.000 Y0.000 Z0  D1 \r\n"},
        {0.1, 5, false, "OK: Polyline 7/-1 T2 S0.1 N2 X0.000 Y0.000 Z0 X10.000 Y0.000 Z0  D0 \r\n"},
    };
    for (const Case& c : cases) {
        Polyline* polyline = line(kTenAlongX, 2);
        // The id and speed are set before installJob, which passes the speed on to addPolyline and
        // numbers only lines whose id is still negative, so the 7 stays.
        polyline->id = 7;
        polyline->speed = c.speed;
        polyline->toolbox_tool = c.warehouseTool;
        polyline->done = c.done;
        installJob({polyline});
        EXPECT_EQ(askRaw("getJobLine 0"), c.reply) << c.speed;
    }
}

TEST_F(RemoteJobCmd, FilteringWorksOnACopyAndTheNoFilterMarkKeepsPointsOnTheStraightWay) {
    // (1,0) lies on the straight way, and (2.01,0) within filter_precision / 5 of (2,0).
    const std::vector<point3d> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.01, 0, 0}};
    // Both lines hold the same four points. The filtered one answers with N2, having lost (1,0)
    // and (2.01,0); the one marked nofilter answers with N3, since the mark saves (1,0) on the
    // straight way but not the point that almost repeats (2,0).
    Polyline* filtered = line(points);
    Polyline* unfiltered = line(points);
    unfiltered->nofilter = true;
    const std::shared_ptr<Job> job = installJob({filtered, unfiltered});
    EXPECT_EQ(askRaw("getJobLine 0"),
              "OK: Polyline 0/-1 T1 S10000.0 N2 X0.000 Y0.000 Z0 X2.000 Y0.000 Z0  D0 \r\n");
    EXPECT_EQ(askRaw("getJobLine 1"),
              "OK: Polyline 1/-1 T1 S10000.0 N3 X0.000 Y0.000 Z0 X1.000 Y0.000 Z0 X2.000 Y0.000 Z0  D0 \r\n");
    // The reply had two points, but the job's own line must still have all four with their old X
    // values, or asking for a line would change what is cut.
    ASSERT_EQ(filtered->n_points, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(filtered->points[i].x, points[i].x);
    }
}

TEST_F(RemoteJobCmd, LineNumbersWrapAndNumbersPrintAsPrintfPrintsThem) {
    // Values at the edges of the two formats: three decimals turn -0.0004 into -0.000, and %lg
    // turns 0.1 + 0.2 into 0.3, -1e-7 into -1e-07 and 1234567 into 1.23457e+06.
    Polyline* odd = line({{-1.0005, 1e12, 0.1 + 0.2}, {2.5, -0.0004, -1e-7}, {3, 4, 1234567}});
    odd->nofilter = true;
    installJob({line(kTenAlongX), line(kTenAlongX), odd});
    EXPECT_EQ(askRaw("getJobLine 3").rfind("OK: Polyline 0/-1 ", 0), 0u);
    char expected[256];
    // snprintf works out the expected text from the same numbers, so the test does not depend on a
    // rounding of -1.0005 done by hand.
    snprintf(
        expected, sizeof expected,
        "OK: Polyline 2/-1 T1 S10000.0 N3 X%.3lf Y%.3lf Z%lg X%.3lf Y%.3lf Z%lg X%.3lf Y%.3lf Z%lg  D0 \r\n",
        -1.0005, 1e12, 0.1 + 0.2, 2.5, -0.0004, -1e-7, 3.0, 4.0, 1234567.0);
    EXPECT_EQ(askRaw("getJobLine 5"), expected);
    EXPECT_EQ(ask("getJobNLines"), "OK: NLines 3");
}

TEST_F(RemoteJobCmd, ProgramJobsAnswerFromTheirPreview) {
    auto job = std::make_shared<Job>();
    job->is_drawing = false;
    job->state = kJobReady;
    job->cnc_program = std::make_unique<CncProgram>("/nonexistent/none.cnc", nullptr, false, nullptr, false);
    setCurrentJob(job);
    // An empty preview has no line to wrap to, so even number 0 is an error.
    EXPECT_EQ(ask("getJobLine 0"), "ERROR: Invalid path sequence number");
    PreviewPolyline preview;
    preview.tool = 3;
    preview.points = {{1, 2, 3}};
    preview.done = true;
    job->cnc_program->preview.push_back(preview);
    // With one preview line, number 5 wraps to it, but the reply shows the 5 that was asked for,
    // unlike a drawing, which shows the line's own id. This has to be asked before getJobNLines,
    // which replaces the preview.
    EXPECT_EQ(askRaw("getJobLine 5"), "OK: Polyline 5/0 T3 S0.0 N1 X1.000 Y2.000 Z3  D1 \r\n");
    EXPECT_EQ(ask("getJobNLines"), "OK: NLines 0");  // rebuilt from the program, which has no paths
}

TEST_F(RemoteJobCmd, StatusCommandsWithoutJobWithAJobAndWhileItRuns) {
    // Without a job, getJobLine reports a missing number before it looks for a job, and pauseJob
    // and continueJob answer "Idle" without touching the paused flag, as the check below confirms.
    expectReplies({
        {"getJobName", "ERROR: No Job"},
        {"getJobNLines", "OK: NLines 0"},
        {"getPageOffset", "OK: 0.000000 0.000000"},
        {"getJobMaterialThickness", "ERROR: Failed"},
        {"getJobMaterialType", "ERROR: Failed"},
        {"getJobProgress", "ERROR: Failed"},
        {"isExecutingJob", "Not Running"},
        {"getJobLine", "ERROR: No line sequence number"},
        {"getJobLine 0", "ERROR: No job loaded"},
        {"pauseJob", "OK: Idle"},
        {"continueJob", "OK: Idle"},
    });
    EXPECT_FALSE(controller_.paused);

    const std::shared_ptr<Job> job = installJob({line(kTenAlongX)});
    job->id = 42;
    std::strcpy(job->name, "panel.xml");
    std::strcpy(job->material_type_name, "MDF");
    job->thickness[1] = -3.2;
    job->page_origin = {120.5, -4, 0};
    // The three lengths 200, 50 and 75 differ, so the progress reply fails the check if any two
    // change places: 75 comes from the controller, 50 and 200 from the job.
    job->total_length = 200;
    job->done_length = 50;
    controller_.pathLengthShown.follow(75);
    expectReplies({
        {"getJobName", "OK: Job = 'panel.xml'"},
        {"getJobMaterialThickness", "OK: Thickness = -3.2"},
        {"getJobMaterialType", "OK: Type = 'MDF'"},
        {"getPageOffset", "OK: 120.500000 -4.000000"},
        {"getJobLine -1", "ERROR: Invalid line sequence number"},
        {"isExecutingJob", "Not Running"},
    });
    const std::string progress = ask("getJobProgress");
    // Only this part of the reply is compared; what stands before or after it may change without
    // failing the test.
    EXPECT_NE(progress.find(" Status=1 ExecCurveLen=75.000 ExecPerim=50.000 TotalPerim=200.000"),
              std::string::npos)
        << progress;

    // From here the job counts as running: the controller has begun work, simulation is off and
    // the job is executing. Switching simulation on alone is enough to bring back "Not Running"
    // further down.
    controller_.beginWork(controller_.running);
    controller_.simulation = false;
    job->state = kJobExecuting;
    job->executing = true;
    EXPECT_EQ(ask("isExecutingJob"), "OK: Running Job 42");
    EXPECT_EQ(ask("pauseJob"), "OK: Paused");
    EXPECT_TRUE(controller_.paused);
    EXPECT_EQ(ask("continueJob"), "OK: Continue");
    EXPECT_FALSE(controller_.paused);
    controller_.simulation = true;
    EXPECT_EQ(ask("isExecutingJob"), "Not Running");
    controller_.simulation = false;
    job->state = kJobEmpty;  // an empty job is no job
    EXPECT_EQ(ask("getJobName"), "ERROR: No Job");
}

TEST_F(RemoteJobCmd, HardStopsAreEmergencyStops) {
    // Only the exact word "soft" asks for the controlled stop. No argument, "hard" and the
    // upper-case "SOFT" all end in the emergency stop.
    for (const char* command : {"emergencyStop", "stopJob", "stopJob hard", "stopJob SOFT"}) {
        // Both flags are cleared each time, so every command has to set them itself and cannot
        // pass on what the one before it left.
        controller_.stopRequested = false;
        controller_.mustHome = false;
        EXPECT_EQ(ask(command), "OK: Stop") << command;
        EXPECT_TRUE(controller_.stopRequested) << command;
        EXPECT_TRUE(controller_.mustHome) << command;
    }
}

// The soft stop pauses, waits while the machine is faster than 1 mm/s (at most 20 rounds of
// 250 ms) and then ends the pause as an interrupted one, unless the machine must home.
TEST_F(RemoteJobCmd, SoftStopWaitsForTheMachineToSlowDownThenInterruptsThePause) {
    struct Case {
        bool running;
        double speed;
        bool mustHome;
        int rounds;
        bool interrupted;
    };
    // Nothing lowers currentSpeed during a case, so 5.0 waits out all 20 rounds, 5000 ms of
    // virtual time, while exactly 1.0 does not count as faster and waits for none. With mustHome
    // the wait and the pause still happen but the interrupt does not. With no work running the
    // command gives the same reply and changes nothing.
    const Case cases[] = {
        {true, 5.0, false, 20, true},
        {true, 1.0, false, 0, true},
        {true, 5.0, true, 20, false},
        {false, 5.0, false, 0, false},
    };
    const std::shared_ptr<Job> job = installJob({line(kTenAlongX)});
    for (const Case& c : cases) {
        job->state = kJobExecuting;
        job->stop_requested = false;
        testsupport::markWork(controller_, controller_.running, c.running);
        controller_.currentSpeed = c.speed;
        controller_.mustHome = c.mustHome;
        controller_.paused = false;
        controller_.stopRequested = false;
        controller_.interruptRequested = false;
        // The clock's counts run on over all the cases, so each case compares only what was added
        // during its own command.
        const int sleepsBefore = clock_.sleepCount();
        const double sleptBefore = clock_.sleptMilliseconds();
        EXPECT_EQ(ask("stopJob soft"), "OK: Controlled stop");
        EXPECT_EQ(clock_.sleepCount() - sleepsBefore, c.rounds) << c.speed;
        EXPECT_EQ(clock_.sleptMilliseconds() - sleptBefore, 250.0 * c.rounds);
        // The pause and the job's stop request depend only on whether work was running, whereas
        // the two controller flags below also need mustHome to be false.
        EXPECT_EQ(controller_.paused.load(), c.running);
        EXPECT_EQ(job->stop_requested.load(), c.running);
        EXPECT_EQ(controller_.stopRequested.load(), c.interrupted);
        EXPECT_EQ(controller_.interruptRequested.load(), c.interrupted);
    }
}
