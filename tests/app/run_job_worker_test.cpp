// The job-run worker on the recording controller: what it adds to the job's own calls at the end of
// a run (parking, homing, the safe state after a stop, the pause-interrupt recovery), the requests
// it leaves, and one run on the bus-drive controller; the park point arithmetic and the tool-sensor
// check on their own.
#include "app/job_run_worker.h"

#include "app/job_end_park.h"
#include "app/start_options.h"
#include "app/thread_launcher.h"
#include "app/tool_sensor_check.h"
#include "app/worker_threads.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/path_point.h"
#include "geometry/angles.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "tests/app/worker_fixture.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

using Lines = std::vector<std::string>;

// The two lines do not touch: the first ends at 20, 0 and the second starts at 20, 10. The job's
// last point is therefore 40, 10, the position the end-of-run cases below start from.
const point3d kFirstLine[] = {{10, 0, 0}, {20, 0, 0}};
const point3d kSecondLine[] = {{20, 10, 0}, {40, 10, 0}};

// Calls the test's hook after each path, where an operator's stop or pause would come in.
class HookedController : public testsupport::RecordingController {
  public:
    // The base class records the path before the hook runs, so a stop set by the hook finds this
    // path already in the trace and shows as the next path missing.
    void movePath(const PointList& path, double speed, double maxSpeed, bool noFilter) override {
        RecordingController::movePath(path, speed, maxSpeed, noFilter);
        if (afterPath) {
            afterPath();
        }
    }
    // Called on the worker's thread, in the middle of the job, while the test waits in the join.
    // Empty means no interruption.
    std::function<void()> afterPath;
};

// Used for the fixture's controller and for the reference one in jobOwnTrace alike; the two traces
// can be compared because both start with the same active tools.
void activateHeadTools(QorControl& controller) {
    for (int tool = 0; tool <= 2; ++tool) {
        controller.tools[tool].active = true;
    }
}

// Builds a new job at each call, because a run changes the job's state. Two polylines are needed
// so that a stop after the first leaves work undone.
std::shared_ptr<Job> twoLineJob() {
    auto job = std::make_shared<Job>();
    job->addPolyline(new Polyline(2, kFirstLine), 1, 10, 0, 0);
    job->addPolyline(new Polyline(2, kSecondLine), 1, 10, 0, 0);
    job->state = kJobReady;
    return job;
}

// These flags are globals and outlive a run, so a request left by one case would read as the
// result of the next.
void clearEndRequests() {
    g_measure_length_request = false;
    g_measure_radius_request = false;
    g_repeat_request = false;
    g_worker_started = false;
    g_worker_finished = false;
}

// The worker runs on a thread of its own, as the launcher starts it, and is joined.
void runWorkerThread() {
    // A failed assertion returns from this helper alone, before the join; the calling test goes on
    // and its own expectations then fail too.
    ASSERT_TRUE(startThread(runJobThread, nullptr, false));
    workertest::joinLastWorker();
}

// Home 50 above the table, so the lifts show; homing skipped unless a case asks for it.
class RunJobWorker : public ::testing::Test {
  protected:
    // Everything the worker reads through globals is set here, before a test starts the thread.
    // The controller's own mustHome is off as well as g_do_homing.
    RunJobWorker() {
        prefs->home_pos = {0, 0, 50};
        controller.simulation = false;
        controller.mustHome = false;
        activateHeadTools(controller);
        g_controller = &controller;
        g_do_homing = false;
        clearEndRequests();
    }
    // The body runs before the members are destroyed, so the global controller pointer is cleared
    // while the controller still exists. Homing goes back to on for the tests that follow.
    ~RunJobWorker() override {
        g_controller = nullptr;
        setCurrentJob(nullptr);
        g_do_homing = true;
        clearEndRequests();
    }

    // The controller as a new run finds it after a run before.
    void freshRun() {
        // Without an empty trace the comparison in runAndTakeWorkerCalls would match the job's
        // calls against those of the run before. The position is put back because a run leaves the
        // head at the job's end or at a park point.
        controller.clearTrace();
        controller.setMachinePosition(restingPathPoint());
        clearEndRequests();
    }

    // The calls the job makes on its own, from a run of the same job on a controller of its own.
    static Lines jobOwnTrace(const std::function<void(Job&)>& adjust) {
        // Runs the job on the calling thread, without the worker, on a controller set up like the
        // fixture's. It uses the preferences in force now, so call it after a case has adjusted
        // them; the lists expected below then need to hold the worker's additions alone.
        testsupport::RecordingController alone;
        alone.simulation = false;
        alone.mustHome = false;
        activateHeadTools(alone);
        std::shared_ptr<Job> job = twoLineJob();
        adjust(*job);
        job->execute(&alone);
        return alone.trace();
    }

    // Runs the worker on a fresh two-line job; every call made.
    Lines runTwoLineJob() {
        // Returns the whole trace, for runs that are cut short and so do not begin with the full
        // list of the job's own calls. The job is kept in the member because the hooks reach it
        // through the fixture.
        job = twoLineJob();
        setCurrentJob(job);
        runWorkerThread();
        return controller.trace();
    }

    // Runs the worker on a fresh two-line job; the calls it made after the job's own.
    Lines runAndTakeWorkerCalls(const std::function<void(Job&)>& adjust = [](Job&) {}) {
        // The same adjustment goes to the reference job and to the one the worker runs. If the job
        // alone makes n calls, the result starts at call n of the worker's trace.
        const Lines own = jobOwnTrace(adjust);
        job = twoLineJob();
        adjust(*job);
        setCurrentJob(job);
        runWorkerThread();
        const Lines& trace = controller.trace();
        EXPECT_GE(trace.size(), own.size());
        EXPECT_TRUE(std::equal(own.begin(), own.end(), trace.begin())) << "the job's own calls come first";
        return Lines(trace.begin() + std::min(own.size(), trace.size()), trace.end());
    }

    // Declared first so that they are destroyed last: the preferences, the clock and the log
    // outlast the controller and the job declared after them.
    testsupport::ScopedPrefs prefs;
    testsupport::VirtualClock clock;
    testsupport::ScopedLog log;
    HookedController controller;
    std::shared_ptr<Job> job;
};

TEST_F(RunJobWorker, AFinishedJobEndsDoneWithTheControllerFree) {
    const Lines added = runAndTakeWorkerCalls();
    EXPECT_EQ(job->state, kJobDone);
    EXPECT_TRUE(g_worker_started);
    EXPECT_TRUE(g_worker_finished);
    EXPECT_FALSE(controller.running);
    EXPECT_EQ(added, Lines({"spindleOff 1"})) << "neither park option and homing skipped: no move";
    // Still the end of the second line. A home move would have left the head at 0, 0, the
    // fixture's home position.
    const PathPoint at = controller.machinePosition();
    EXPECT_EQ(at.x, 40);
    EXPECT_EQ(at.y, 10);
    EXPECT_FALSE(g_measure_length_request || g_measure_radius_request || g_repeat_request);
}

// The cases switch on more than one option at a time to show which wins: dynamic park, then fixed
// park, then homing. In each trace the first three numbers of moveToPoint are X, Y and Z, so a
// lift repeats the job's end, 40 10, with a new Z.
TEST_F(RunJobWorker, TheMachineIsLeftByTheFirstEndOptionThatApplies) {
    struct Case {
        const char* what;
        std::function<void(QorControlPrefs&)> adjust;
        bool homing;
        Lines added;
    } cases[] = {
        {"homing: the lift, the home move, then homeAll",
         [](QorControlPrefs& p) {
             // 3-D mode is what adds the lift: 40 10 goes up to the home Z of 50 before the move
             // across to 5 6. The next case leaves the mode off and the lift is missing.
             p.enable_mode_3d = true;
             p.home_pos = {5, 6, 50};
         },
         true,
         {"spindleOff 1", "moveToPoint 40 10 50 0 0 0 10000", "moveToPoint 5 6 50 0 0 0 10000", "homeAll"}},
        {"homing without 3-D mode: no lift",
         [](QorControlPrefs& p) {
             p.home_pos = {5, 6, 50};
         },
         true,
         {"spindleOff 1", "moveToPoint 5 6 50 0 0 0 10000", "homeAll"}},
        {"fixed park before homing: lifted to the park Z, then parked",
         [](QorControlPrefs& p) {
             // The park Z of 30 differs from the home Z of 50, so the trace tells which of them
             // the lift used. Homing is asked for too, yet no homeAll follows a park.
             p.enable_mode_3d = true;
             p.auto_park = true;
             p.park_pos = {100, 200, 30};
         },
         true,
         {"spindleOff 1", "moveToPoint 40 10 30 0 0 0 10000", "moveToPoint 100 200 30 0 0 0 10000"}},
        {"dynamic park before the fixed one: lifted to home Z, then parked",
         [](QorControlPrefs& p) {
             // Home Z is 60 here, not the usual 50, to show where the lift height comes from. The
             // lift and the park move are both expected although they name the same point.
             p.enable_mode_3d = true;
             p.dynamic_park = true;
             p.auto_park = true;
             p.home_pos = {0, 0, 60};
         },
         false,
         // park_pos 0 in X and Y keeps the head where it stands.
         {"spindleOff 1", "moveToPoint 40 10 60 0 0 0 10000", "moveToPoint 40 10 60 0 0 0 10000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedPrefs casePrefs;
        // Set before the case's own adjustment, so that a case giving another home position, such
        // as 5, 6, 50, overrides it.
        casePrefs->home_pos = {0, 0, 50};
        c.adjust(*casePrefs);
        g_do_homing = c.homing;
        freshRun();
        EXPECT_EQ(runAndTakeWorkerCalls(), c.added);
    }
}

// Each measuring request needs two preferences, the measuring enabled and its on-finish option;
// the length case with the first alone asks for nothing. A maximum of 3 asks for a repeat after
// this first run, a maximum of 1 does not.
TEST_F(RunJobWorker, RequestsFollowTheFinishedRun) {
    struct Case {
        const char* what;
        std::function<void(QorControlPrefs&)> adjust;
        bool length, radius, repeat;
    } cases[] = {
        {"nothing asked", [](QorControlPrefs&) {}, false, false, false},
        {"three repetitions", [](QorControlPrefs& p) { p.job_repeat_max = 3; }, false, false, true},
        {"one repetition", [](QorControlPrefs& p) { p.job_repeat_max = 1; }, false, false, false},
        {"tool length on finish",
         [](QorControlPrefs& p) {
             p.tool_measuring_enabled = true;
             p.tool_measuring_on_finish = true;
         },
         true, false, false},
        {"tool length measuring without on-finish",
         [](QorControlPrefs& p) { p.tool_measuring_enabled = true; }, false, false, false},
        {"radius on finish",
         [](QorControlPrefs& p) {
             p.radius_measuring_enabled = true;
             p.radius_measuring_on_finish = true;
         },
         false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedPrefs casePrefs;
        c.adjust(*casePrefs);
        // Clears the requests of the case before: the repeat request of the three repetitions
        // would otherwise still stand when one repetition is checked.
        freshRun();
        runAndTakeWorkerCalls();
        EXPECT_EQ(g_measure_length_request, c.length);
        EXPECT_EQ(g_measure_radius_request, c.radius);
        EXPECT_EQ(g_repeat_request, c.repeat);
        EXPECT_TRUE(g_worker_finished);
    }
}

// The preferences ask for a length measurement in both passes; the M444 I0 line in the program is
// the one difference, and it holds the request back.
TEST_F(RunJobWorker, AProgramAsksForMeasuringUnlessItSaysNot) {
    prefs->tool_measuring_enabled = true;
    prefs->tool_measuring_on_finish = true;
    testsupport::TempDir dir;
    for (const bool suppressed : {false, true}) {
        SCOPED_TRACE(suppressed ? "M444 I0" : "no M444");
        const std::string path = dir.file(suppressed ? "quiet.cnc" : "plain.cnc");
        // The stream is a temporary, closed at the end of this statement, so the whole program is
        // on disk before CncProgram opens the file.
        std::ofstream(path) << (suppressed ? "M444 I0\n" : "") << "G1 X10 Y0 F600\nG1 X10 Y10\n";
        auto program = std::make_shared<Job>();
        program->is_drawing = false;
        program->state = kJobReady;
        program->cnc_program = std::make_unique<CncProgram>(path.c_str(), nullptr, false, nullptr, false);
        setCurrentJob(program);
        // The first pass leaves the length request set. Without this reset the second, which
        // expects none, would see the old one.
        freshRun();
        runWorkerThread();
        EXPECT_EQ(program->state, kJobDone);
        EXPECT_EQ(g_measure_length_request, !suppressed);
    }
}

// The operator stopped the job, the controller itself did not stop: the tool goes away and the lit
// auxiliary outputs go off but are remembered for a resume; nothing parks and nothing is asked for.
TEST_F(RunJobWorker, AnOperatorStopPutsTheToolAwayAndHoldsTheAuxOutputs) {
    // Parking, repeating and measuring are all switched on, so their absence below comes from the
    // stop and not from the preferences.
    prefs->auto_park = true;
    prefs->job_repeat_max = 3;
    prefs->tool_measuring_enabled = true;
    prefs->tool_measuring_on_finish = true;
    // Output 7 takes the first pause-off place and is lit before the run, which gives the stop
    // something to switch off and to remember in pauseOffStates[0].
    controller.pauseOffOutputs[0] = 7;
    controller.recordingDriver().writeOutput(7, true);
    controller.afterPath = [this] { job->stop_requested = true; };

    const Lines trace = runTwoLineJob();

    EXPECT_EQ(job->state, kJobExecuting) << "neither done nor in error";
    // The path 20,10 to 40,10 is missing, since the stop came after the first line. The closing
    // selectTool 0 is the tool being put away.
    EXPECT_EQ(trace, Lines({"moveTo 10 0 50 10000", "headDown", "selectTool 1",
                            "movePath 10 10000 0 10,0,0 20,0,0", "spindleOff 1", "selectTool 0"}));
    EXPECT_FALSE(controller.recordingDriver().output(7));
    EXPECT_TRUE(controller.pauseOffStates[0]) << "remembered for the resume";
    EXPECT_EQ(log.text().find("moveToParkPosition"), std::string::npos);
    EXPECT_FALSE(g_measure_length_request || g_repeat_request);
    EXPECT_TRUE(g_worker_finished);
    EXPECT_FALSE(controller.running);
}

TEST_F(RunJobWorker, APauseInterruptIsRecoveredAndEndsTheRunThere) {
    prefs->auto_park = true;
    prefs->job_repeat_max = 3;
    // Unlike a plain stop, this marks the controller as paused and interrupted besides stopping
    // the job, and the worker then takes its recovery path.
    controller.afterPath = [this] {
        controller.paused = true;
        controller.interruptRequested = true;
        job->stop_requested = true;
    };
    // Drops the driver calls made during set-up, so that a wait for the queue level found below
    // belongs to this run.
    controller.recordingDriver().clearLog();

    const Lines trace = runTwoLineJob();

    EXPECT_NE(log.text().find("Recover from pause-interrupt\n"), std::string::npos);
    // The run is cut after the first line as with an operator's stop, but ends with disableTool 0
    // and spindleOff 0 in place of selectTool 0.
    EXPECT_EQ(trace,
              Lines({"moveTo 10 0 50 10000", "headDown", "selectTool 1", "movePath 10 10000 0 10,0,0 20,0,0",
                     "spindleOff 1", "disableTool 0", "spindleOff 0"}));
    // Recovery has to clear all three marks; a stopRequested left standing would keep the next run
    // from starting, as the test below shows.
    EXPECT_FALSE(controller.paused || controller.interruptRequested || controller.stopRequested);
    EXPECT_FALSE(controller.recordingDriver().callsOf(testsupport::DriverCall::WaitQueueLevel).empty());
    EXPECT_EQ(log.text().find("moveToParkPosition"), std::string::npos);
    EXPECT_FALSE(g_repeat_request);
    EXPECT_TRUE(g_worker_finished);
    EXPECT_FALSE(controller.running);
}

// A stop found before the run: nothing starts, and the marks stay as they were.
TEST_F(RunJobWorker, AStopBeforeTheRunStartsNothing) {
    controller.stopRequested = true;
    controller.toolOutputsInhibited = true;
    job = twoLineJob();
    setCurrentJob(job);
    // Taken before the thread starts. The count changes even for a run that does nothing, whereas
    // g_worker_finished stays false, so a caller waiting for the end has to watch the count.
    const unsigned runs = g_worker_runs;
    runWorkerThread();
    EXPECT_TRUE(controller.trace().empty());
    EXPECT_EQ(job->state, kJobReady);
    EXPECT_FALSE(g_worker_started);
    EXPECT_FALSE(g_worker_finished);
    EXPECT_FALSE(controller.toolOutputsInhibited);
    EXPECT_NE(g_worker_runs, runs) << "a waiting caller still sees the end";
}

// Runs the same job through the harness's feed controller instead of the recording one, so the
// result is judged by where the machine ends and not by a trace. The fixture is not used, and the
// globals are set and put back by hand.
TEST(RunJobWorkerBus, ATwoLineJobOnTheBusDriveController) {
    testsupport::FeedHarness h(testsupport::HarnessMachine::Bus, [](QorControlPrefs& p) {
        p.home_pos = {0, 0, 20};
        p.enable_mode_3d = true;
    });
    h.controller().mustHome = false;
    g_controller = &h.controller();
    g_do_homing = false;
    clearEndRequests();
    std::shared_ptr<Job> job = twoLineJob();
    setCurrentJob(job);

    runWorkerThread();

    // The harness goes out of scope with this test, so the global pointer to its controller is
    // cleared first.
    g_controller = nullptr;
    setCurrentJob(nullptr);
    g_do_homing = true;
    EXPECT_EQ(job->state, kJobDone);
    EXPECT_TRUE(g_worker_finished);
    EXPECT_FALSE(h.controller().running);
    const PathPoint at = h.position();
    // The end position is compared to within one step of the X axis, because a stepping axis stops
    // on whole steps and need not hit 40 or 10 exactly.
    const double step = h.controller().axes[kAxisX]->stepDistance;
    EXPECT_NEAR(at.x, 40, step);
    EXPECT_NEAR(at.y, 10, step);
    clearEndRequests();
}

// Each axis is worked out by itself. A negative park value is added to the box's minimum, 200 - 50
// = 150; a positive one to its maximum, 1450 + 40 = 1490; zero keeps the current position. The
// result is then clamped: 200 - 250 = -50 becomes 0, and 980 + 30 = 1010 becomes 1000.
TEST(JobEndParkPoint, BesideTheJobWithinTheLimits) {
    testsupport::ScopedPrefs prefs;
    prefs->limit_min = {0, 0, 0};
    prefs->limit_max = {1500, 1000, 0};
    prefs->home_pos = {0, 0, 70};
    prefs->a_home_angle = 90;
    prefs->park_c_pos = 180;
    PathPoint current;
    current.x = 321;
    current.y = 654;
    current.f = 250;
    current.s = 12;
    current.n = 9;
    const JobBox box{{200, 100, -5}, {1450, 980, 3}};
    struct Case {
        point3d park;
        double x, y;
    } cases[] = {
        {{-50, -30, 0}, 150, 70},   // before the box's minimum
        {{40, 15, 0}, 1490, 995},   // after the box's maximum
        {{0, 0, 0}, 321, 654},      // where the head is
        {{-250, 0, 0}, 0, 654},     // clamped to limit_min
        {{0, 30, 0}, 321, 1000},    // clamped to limit_max
        {{100, -200, 0}, 1500, 0},  // both clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.park.x << ", " << c.park.y);
        prefs->park_pos = c.park;
        const PathPoint p = dynamicParkPoint(*prefs, current, box);
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
        // Z is the home Z and is not clamped, for the Z limits here are both 0. The angles come
        // from a_home_angle and park_c_pos, turned from degrees into radians: 90 gives pi / 2.
        EXPECT_DOUBLE_EQ(p.z, 70);
        EXPECT_DOUBLE_EQ(p.a, kPi / 2);
        EXPECT_DOUBLE_EQ(p.c, kPi);
        // These three are carried over from the current point unchanged.
        EXPECT_EQ(p.f, 250);
        EXPECT_EQ(p.s, 12);
        EXPECT_EQ(p.n, 9);
    }
}

// Answers the tool-sensor input from a script of readings, counting them.
class ScriptedSensorDriver : public testsupport::RecordingDriver {
  public:
    // Each call uses up one reading, and an exhausted script answers off. The check on 12 ties the
    // call to the input the test configures.
    bool readInput(unsigned n, int*) override {
        EXPECT_EQ(n, 12u);
        ++reads;
        const bool on = !readings.empty() && readings.front();
        if (!readings.empty()) {
            readings.pop_front();
        }
        return on;
    }
    std::deque<bool> readings;
    int reads = 0;
};

// A single off reading is not believed: off then on keeps tool 3 in use, and two offs in a row set
// it to -1. An on at the first reading ends the check, so the count of reads matters as much as
// the result.
TEST(ToolSensorCheck, TwoReadingsOffMeanNoToolInUse) {
    struct Case {
        const char* what;
        bool configured;
        std::deque<bool> readings;
        int reads;
        int inUse;
    } cases[] = {
        {"on at the first reading", true, {true}, 1, 3},
        {"on at the second reading", true, {false, true}, 2, 3},
        {"off twice", true, {false, false}, 2, -1},
        {"no sensor input", false, {false, false}, 0, 3},
    };
    // Kept to be put back after the loop, as each case installs a table that lives for one pass.
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedPrefs prefs;
        prefs->use_toolbox = true;
        prefs->tool_changing = true;
        prefs->check_tool_loaded_input = c.configured ? 12 : -1;
        ToolBoxTable table;
        table.entries[3].holder = 1;
        table.setToolInUse(3);
        // The table is on the stack, so the shared pointer handed over must not delete it.
        setCurrentToolbox(testsupport::unowned(&table));
        testsupport::RecordingController controller;
        // Only the sensor is read here: the recording controller's own driver is not needed.
        auto sensor = std::make_unique<ScriptedSensorDriver>();
        // The reference is taken before the driver moves into the controller; it stays valid
        // because the controller then owns the same object.
        ScriptedSensorDriver& driver = *sensor;
        driver.readings = c.readings;
        controller.driver = std::move(sensor);
        g_controller = &controller;

        checkToolSensorInput();

        EXPECT_EQ(driver.reads, c.reads);
        EXPECT_EQ(table.tool_in_use, c.inUse);
        g_controller = nullptr;
    }
    setCurrentToolbox(previous);
}

}  // namespace
