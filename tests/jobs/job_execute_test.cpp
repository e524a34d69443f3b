/*
 * Runs Job::execute on a recording controller in simulated time and compares the calls it makes
 * with traces written out as text. A test sets preferences and tools, adds lines or pages to the
 * job, executes it, then reads back three things: the controller's trace, the reports sent to the
 * status reporter, and the state left in the job and its lines. The order of set-up matters,
 * because the preferences, the active tools and the lines have to stand before execute is called.
 * Tests of stopping, resuming and paging call execute more than once on the same job, so the later
 * runs depend on what the earlier ones left behind.
 */
#include "jobs/job.h"

#include "geometry/offset_polyline.h"
#include "geometry/polyline_reduction.h"
#include "tests/jobs/job_execute_testing.h"
#include "tests/support/control/scoped_log.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using jobexec::ExecuteFixture;
using jobexec::Lines;
using jobexec::Points;
using jobexec::ScopedEnv;

// One row of the table below. setUp receives a fresh fixture and may change its preferences, tools
// and lines. The trace leaves out the closing C axis move, which the loop appends to every row.
struct TraceCase {
    const char* what;
    std::function<void(ExecuteFixture&)> setUp;
    Lines trace;
};

// Milling tool 1 with automatic depth steps, its work surface (work origin 1) at Z 0; the safe height
// is then 10 above it, on the side of home.
void autoMilling(ExecuteFixture& f, Polyline& line) {
    // The line has to be in the job already, since only its fields are set here. A case that wants
    // other values must set them after this call, or they are overwritten.
    f.prefs->auto_z_control = true;
    f.prefs->tool_auto_milling_z[1] = true;
    f.prefs->default_coordsys = 1;
    f.prefs->cnc_coordsys[1] = {0, 0, 0};
    line.work_offset = 1;
    // Three passes share the depth equally: from the surface at 0 down to a line at Z -3 they run
    // at -1, -2 and -3.
    line.n_pass = 3;
    // This speed appears as the last number of the plunging moves, as in "moveTo 0 0 -1 5", while
    // the other moves run at 10000.
    line.v_speed = 5;
}

// The closing move keeps X and Y and goes to the home height of 50: after a path ending at 20,0 it
// is "moveTo 20 0 50", and after a run without motion "moveTo 0 0 50". The case without passes has
// no such move, because the approach already left the head at that height.
TEST(JobExecute, DrawingLinesByKind) {
    // The lambdas in the table capture this by reference, so it has to live until the loop has run
    // the last of them.
    const Points kLine = {{10, 0, 0}, {20, 0, 0}};
    const TraceCase cases[] = {
        {"every line done: nothing cut, but the end of the run",
         [&](ExecuteFixture& f) { f.add(kLine, 1).done = true; },
         {"selectTool 0", "moveTo 0 0 50 10000", "headUp"}},
        {"a line of a head tool",
         [&](ExecuteFixture& f) { f.add(kLine, 1); },
         {"moveTo 10 0 50 10000", "headDown", "selectTool 1", "movePath 10 10000 0 10,0,0 20,0,0",
          "selectTool 0", "moveTo 20 0 50 10000", "headUp"}},
        {"no passes: no path",
         [&](ExecuteFixture& f) { f.add(kLine, 1).n_pass = 0; },
         {"moveTo 10 0 50 10000", "headDown", "selectTool 1", "selectTool 0", "headUp"}},
        {"tool 0 with compressed rapids: done without motion",
         [&](ExecuteFixture& f) { f.add(kLine, 0); },
         {"selectTool 0", "moveTo 0 0 50 10000", "headUp"}},
        {"tool 0 without compressed rapids: cut while tool 0 is active",
         [&](ExecuteFixture& f) {
             // With compressed rapids a tool 0 line is only marked done, so this must be off for
             // its path to appear. No tool selection comes before the path; "selectTool 0" follows
             // only at the end of the run.
             f.prefs->compress_cnc_rapids = false;
             f.add(kLine, 0);
         },
         {"moveTo 10 0 50 10000", "headDown", "movePath 10 10000 0 10,0,0 20,0,0", "selectTool 0",
          "moveTo 20 0 50 10000", "headUp"}},
        {"tool 0 inactive without compressed rapids: done without motion",
         [&](ExecuteFixture& f) {
             f.prefs->compress_cnc_rapids = false;
             // The fixture activates tools 0 to 2, so tool 0 has to be switched off again. The
             // setting is the same as in the case before, which leaves the tool's state as the
             // only cause of the missing path.
             f.controller.tools[0].active = false;
             f.add(kLine, 0);
         },
         {"selectTool 0", "moveTo 0 0 50 10000", "headUp"}},
        {"a rapid point of tool -1 is a positioning move",
         [&](ExecuteFixture& f) {
             // The point's own Z of 7 is used for the move, the head is not lowered, and the run
             // then lifts to 50 above the same X and Y.
             f.add({{5, 6, 7}}, -1);
         },
         {"moveTo 5 6 7 10000", "selectTool 0", "moveTo 5 6 50 10000", "headUp"}},
        {"an inactive tool: done without motion",
         [&](ExecuteFixture& f) {
             // Tool 3 is outside the range the fixture activates; setting it here states the
             // condition the case depends on.
             f.controller.tools[3].active = false;
             f.add(kLine, 3);
         },
         {"selectTool 0", "moveTo 0 0 50 10000", "headUp"}},
        {"waiting for the vacuum before the start",
         [&](ExecuteFixture& f) {
             // The line is done beforehand, so the wait is all that is added to the trace of an
             // empty run: first the delay, then the pause.
             f.prefs->vacuum_start_wait = true;
             f.add(kLine, 1).done = true;
         },
         {"delay 20", "handlePause 0", "selectTool 0", "moveTo 0 0 50 10000", "headUp"}},
        {"automatic milling Z, open line: every pass approaches at the safe height and retracts",
         [&](ExecuteFixture& f) {
             // An open line ends 100 away from its start. Each pass therefore lifts to 10 at X
             // 100, travels back to X 0 at that height and plunges again, one step deeper.
             autoMilling(f, f.add({{0, 0, -3}, {100, 0, -3}}, 1));
         },
         {"moveTo 0 0 50 10000", "headDown", "selectTool 1",                                //
          "moveTo 0 0 10 10000", "moveTo 0 0 -1 5", "movePath 10 10000 0 0,0,-1 100,0,-1",  //
          "moveTo 100 0 10 10000",                                                          //
          "moveTo 0 0 10 10000", "moveTo 0 0 -2 5", "movePath 10 10000 0 0,0,-2 100,0,-2",  //
          "moveTo 100 0 10 10000",                                                          //
          "moveTo 0 0 10 10000", "moveTo 0 0 -3 5", "movePath 10 10000 0 0,0,-3 100,0,-3",  //
          "moveTo 100 0 10 10000",                                                          //
          "selectTool 0", "moveTo 100 0 50 10000", "headUp"}},
        {"automatic milling Z, closed line: approach before the first pass, retract after the last",
         [&](ExecuteFixture& f) {
             // The last point repeats the first, so a pass ends where the next begins and the tool
             // can plunge from -1 to -2 to -3 without lifting in between.
             autoMilling(f, f.add({{0, 0, -3}, {10, 0, -3}, {10, 10, -3}, {0, 0, -3}}, 1));
         },
         {"moveTo 0 0 50 10000", "headDown", "selectTool 1", "moveTo 0 0 10 10000",  //
          "moveTo 0 0 -1 5", "movePath 10 10000 0 0,0,-1 10,0,-1 10,10,-1 0,0,-1",   //
          "moveTo 0 0 -2 5", "movePath 10 10000 0 0,0,-2 10,0,-2 10,10,-2 0,0,-2",   //
          "moveTo 0 0 -3 5", "movePath 10 10000 0 0,0,-3 10,0,-3 10,10,-3 0,0,-3",   //
          "moveTo 0 0 10 10000", "selectTool 0", "moveTo 0 0 50 10000", "headUp"}},
        {"automatic milling Z plunges at the tool's down speed without a plunge speed of the line",
         [&](ExecuteFixture& f) {
             Polyline& line = f.add({{0, 0, -3}, {100, 0, -3}}, 1);
             autoMilling(f, line);
             // These overrides must follow autoMilling, which sets three passes and a speed of 5.
             // With one pass the plunge goes straight to -3, and with the line's speed at 0 it
             // takes the 7 set for the tool.
             line.n_pass = 1;
             line.v_speed = 0;
             f.controller.tools[1].downSpeed = 7;
         },
         {"moveTo 0 0 50 10000", "headDown", "selectTool 1", "moveTo 0 0 10 10000", "moveTo 0 0 -3 7",
          "movePath 10 10000 0 0,0,-3 100,0,-3", "moveTo 100 0 10 10000", "selectTool 0",
          "moveTo 100 0 50 10000", "headUp"}},
    };
    for (const auto& c : cases) {
        // A new fixture for each row, so that no trace, report, tool state or line of one case
        // reaches the next.
        ExecuteFixture f;
        c.setUp(f);
        EXPECT_TRUE(f.job.execute(&f.controller)) << c.what;
        // Every run that ends turns C back to its home angle.
        Lines expected = c.trace;
        expected.push_back("positionCAxis 0");
        EXPECT_EQ(f.controller.trace(), expected) << c.what;
        EXPECT_EQ(f.job.state, kJobDone) << c.what;
        // The start is reported as event 0 without a controller, the end as event 3 with it. The
        // cause is -1 in both; a change of cut phase puts the finished phase there instead.
        EXPECT_EQ(f.reports(), (Lines{"0 -1 none", "3 -1 controller"})) << c.what;
        // Lines skipped without motion must be marked done as well, which the trace alone would
        // not show.
        f.job.polylines.walk([&](Polyline* p) { EXPECT_TRUE(p->done) << c.what; });
        EXPECT_FALSE(f.job.executing) << c.what;
    }
}

// The lines use tools 3, 1 and 3 in turn. Only the two cut with the discard tool are followed by a
// move, so the tool 1 line in the middle shows that other tools leave no trace of it.
TEST(JobExecute, DiscardMovesFollowTheDiscardToolWhenTheOffsetIsNotZero) {
    struct Case {
        const char* offsetX;
        int discardMoves;
    } cases[] = {{"100", 2}, {"0", 0}};
    for (const auto& c : cases) {
        // The variables are set before the fixture is built and unset at the end of each round, so
        // the fixture and the run both see the values of the current case.
        ScopedEnv tool("QORCONTROL_DISCARD_TOOL", "3");
        ScopedEnv x("QORCONTROL_DISCARD_X", c.offsetX);
        ScopedEnv z("QORCONTROL_DISCARD_Z", "0");
        ScopedEnv delay("QORCONTROL_DISCARD_DELAY", "250");
        ExecuteFixture f;
        // The fixture leaves tool 3 inactive, and lines of an inactive tool are passed over
        // without motion.
        f.controller.tools[3].active = true;
        f.add({{10, 0, 0}, {20, 0, 0}}, 3);
        f.add({{10, 5, 0}, {20, 5, 0}}, 1);
        f.add({{10, 9, 0}, {20, 9, 0}}, 3);
        // Only the time slept during the run counts, so the clock is read before it and the
        // difference taken afterwards.
        const double sleptBefore = f.clock.sleptMilliseconds();
        ASSERT_TRUE(f.job.execute(&f.controller));
        const Lines discards = jobexec::callsOf(f.controller.trace(), "moveToPoint");
        if (c.discardMoves) {
            // Each move goes from the end of its line by the offset: X 20 + 100 = 120, with Y 0
            // after the first line and 9 after the third. Two delays of 250 make the 500 below.
            EXPECT_EQ(discards,
                      (Lines{"moveToPoint 120 0 0 0 0 0 10000", "moveToPoint 120 9 0 0 0 0 10000"}));
            EXPECT_EQ(f.clock.sleptMilliseconds() - sleptBefore, 500) << "the delay after each";
        } else {
            EXPECT_TRUE(discards.empty());
        }
    }
}

// The expected path comes from offsetPolyline itself, so the comparison shows that execute offsets
// the reduced path and sends exactly the result. The fixed corner checked at the end ties the side
// and the distance to plain numbers.
TEST(JobExecute, ToolRadiusOffsetOfTheReducedPath) {
    ExecuteFixture f;
    f.controller.tools[1].radius = 2;
    // The middle point of the first side is dropped by the reduction before the offset.
    const Points square = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    f.add(square, 1).comp_side = 1;
    ASSERT_TRUE(f.job.execute(&f.controller));

    // The same square without the point at 5,0, which is how the path should look when it reaches
    // the offset.
    Points reduced = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const PointList offset = offsetPolyline(-2, int(reduced.size()), reduced.data(), true);
    std::string expected = "movePath 10 10000 0";
    for (int i = 0; i < offset.count; ++i) {
        char text[96];
        // The text has to match the controller's trace character for character, so the numbers are
        // written with the same %g form and separators.
        snprintf(text, sizeof text, " %g,%g,%g", offset.points[size_t(i)].x, offset.points[size_t(i)].y,
                 offset.points[size_t(i)].z);
        expected += text;
    }
    EXPECT_EQ(jobexec::callsOf(f.controller.trace(), "movePath"), Lines{expected});
    // The square runs counterclockwise, so right of travel is outside: with radius 2 the corner
    // 10,0 moves to 12,-2.
    EXPECT_NE(expected.find(" 12,-2,0"), std::string::npos) << "outside, to the right of travel";
}

// A stop at 180 resumes 50 earlier, at 130, so the cut overlaps what was already made. A stop at
// 80 does not resume at 30 but cuts the line again from its start.
TEST(JobExecute, ResumeAfterAStopInASinglePassLine) {
    struct Case {
        double stopAfter;
        double resumeLength;
        const char* resumedPath;
    } cases[] = {
        {180, 130, "movePath 10 10000 0 130,0,0 300,0,0"},
        {80, 0, "movePath 10 10000 0 0,0,0 300,0,0"},
    };
    for (const auto& c : cases) {
        ExecuteFixture f;
        f.prefs->home_pos = {0, 0, 0};
        Polyline& line = f.add({{0, 0, 0}, {300, 0, 0}}, 1);
        f.controller.stopAfterLength = c.stopAfter;
        EXPECT_FALSE(f.job.execute(&f.controller));
        EXPECT_EQ(f.job.resume_length, c.resumeLength) << c.stopAfter;
        EXPECT_FALSE(line.done);
        EXPECT_EQ(f.job.done_length, 0) << "nothing of a stopped line counts as cut";
        EXPECT_EQ(f.job.state, kJobExecuting) << "a stopped run stays executing";
        EXPECT_EQ(f.reports(), (Lines{"0 -1 none", "1 -1 controller"}));

        // The length limit and the stop request both have to be put back, or the second run would
        // not be free to finish. Clearing the trace leaves only the resumed path to compare.
        f.controller.stopAfterLength = -1;
        f.controller.stopRequested = false;
        f.controller.clearTrace();
        EXPECT_TRUE(f.job.execute(&f.controller));
        EXPECT_EQ(jobexec::callsOf(f.controller.trace(), "movePath"), Lines{c.resumedPath}) << c.stopAfter;
        EXPECT_EQ(f.job.resume_length, 0);
        EXPECT_TRUE(line.done);
        // The whole length counts once the line is finished, not only the 170 cut by a run that
        // resumed at 130.
        EXPECT_EQ(f.job.done_length, 300);
    }
}

// Records when the operator was waited for, on the controller's clock.
class PauseTimingController : public testsupport::RecordingController {
  public:
    // The base class is called first so that the pause still appears in the trace; the time is
    // noted after it.
    void handlePause(bool drivesLeftOff) override {
        RecordingController::handlePause(drivesLeftOff);
        pauses.push_back(clock.now());
    }
    // Clock ticks, not seconds: a difference has to be divided by the clock's rate.
    std::vector<int64_t> pauses;
};

// Both lines lie on the same points and differ only in their cut phase, so whatever stands between
// the two paths in the trace comes from the phase change. The set-up repeats the fixture's by
// hand, because the fixture has a controller of a fixed type and this test needs the one that
// times its pauses.
TEST(JobExecute, CutPhaseChangeParksAndWaitsForTwoResumes) {
    testsupport::ScopedPrefs prefs;
    prefs->home_pos = {0, 0, 50};
    prefs->auto_park = true;
    prefs->park_pos = {700, 800, 40};
    prefs->park_c_pos = 90;
    testsupport::VirtualClock clock;
    PauseTimingController controller;
    controller.simulation = false;
    jobexec::activateDefaultTools(controller);
    testsupport::RecordingStatusReporter reporter;
    Job job;
    for (int phase : {1, 2}) {
        auto* line = new Polyline(2, Points{{10, 0, 0}, {20, 0, 0}}.data());
        line->cut_phase = phase;
        job.addPolyline(line, 1, 10, 0, 0);
    }
    ASSERT_TRUE(job.execute(&controller));
    // Between the phases the head lifts to the park height of 40 instead of home's 50, then
    // travels to the park position. The park angle is set as 90 degrees and arrives as 1.5708
    // radians. Only the end of the whole run returns to 50 and turns C back.
    const Lines expected = {"moveTo 10 0 50 10000",
                            "headDown",
                            "selectTool 1",
                            "movePath 10 10000 0 10,0,0 20,0,0",  //
                            "selectTool 0",
                            "moveTo 20 0 40 10000",
                            "headUp",
                            "moveToPoint 700 800 40 0 0 1.5708 10000",
                            "handlePause 0",
                            "handlePause 0",
                            "headDown",  //
                            "selectTool 1",
                            "movePath 10 10000 0 10,0,0 20,0,0",
                            "selectTool 0",
                            "moveTo 20 0 50 10000",
                            "headUp",
                            "positionCAxis 0"};
    EXPECT_EQ(controller.trace(), expected);
    ASSERT_EQ(controller.pauses.size(), 2u);
    // Ticks divided by the rate give seconds: the second wait begins half a second after the
    // first.
    EXPECT_NEAR(double(controller.pauses[1] - controller.pauses[0]) / clock.rate(), 0.5, 1e-3);
    // Start, stop after phase 1, start of phase 2 and end. The stop in the middle names no
    // controller, unlike a stop in the course of a line.
    ASSERT_EQ(reporter.reports.size(), 4u);
    EXPECT_EQ(reporter.reports[1].event, kJobStopEvent);
    EXPECT_EQ(reporter.reports[1].cause, 1) << "the finished cut phase";
    EXPECT_EQ(reporter.reports[1].controller, nullptr);
    EXPECT_EQ(reporter.reports[2].event, kJobStartEvent);
}

// The run begins in the phase of the first line left to cut, wherever the cut list's cursor stands.
TEST(JobExecute, TheFirstLineLeftToCutSetsTheStartingPhase) {
    ExecuteFixture f;
    for (int phase : {1, 2, 3}) {
        f.add({{10, double(phase), 0}, {20, double(phase), 0}}, 1).cut_phase = phase;
    }
    // With the first line done, phase 2 is the first with work left, while the cursor points at
    // the line of phase 3. Starting from the cursor's phase would lose the change from 2 to 3, and
    // with it the park move and the two reports in the middle.
    f.job.polylines.first()->done = true;
    f.job.polylines.setCursor(2);
    ASSERT_TRUE(f.job.execute(&f.controller));
    EXPECT_EQ(jobexec::callsOf(f.controller.trace(), "moveToPoint").size(), 1u) << "one park: from 2 to 3";
    EXPECT_EQ(f.reports(), (Lines{"0 -1 none", "1 2 none", "0 -1 none", "3 -1 controller"}));
}

// Pages of one line each, at the origins given, the first current; the job owns them.
std::vector<Polyline*> addPages(Job& job, const Points& origins) {
    std::vector<Polyline*> lines;
    for (const point3d& origin : origins) {
        auto* page = new JobPage;
        page->origin = origin;
        // The number of lines made so far serves as Y, so the lines of different pages lie apart.
        const double y = double(lines.size());
        lines.push_back(new Polyline(2, Points{{10, y, 0}, {20, y, 0}}.data()));
        lines.back()->tool = 1;
        page->polylines.append(lines.back());
        job.pages.append(page);
    }
    // The pages are appended directly, so the first has to be made current and the job marked
    // ready by hand before execute can run it.
    job.firstPage();
    job.state = kJobReady;
    return lines;
}

// The first run ends with a normal end report, yet leaves the job ready instead of done, with the
// second page's line in the cut list. A second call is needed to cut that page, and only then is
// the job done.
TEST(JobExecute, PagesWithoutRollControlRunOnePageAtATime) {
    ExecuteFixture f;
    const auto lines = addPages(f.job, {{0, 0, 0}, {0, 0, 0}});

    EXPECT_TRUE(f.job.execute(&f.controller));
    EXPECT_EQ(f.job.state, kJobReady);
    EXPECT_TRUE(lines[0]->done);
    EXPECT_FALSE(lines[1]->done);
    EXPECT_EQ(f.job.polylines.first(), lines[1]) << "the second page is current";

    EXPECT_TRUE(f.job.execute(&f.controller));
    EXPECT_EQ(f.job.state, kJobDone);
    EXPECT_TRUE(lines[1]->done);
    EXPECT_EQ(f.reports(), (Lines{"0 -1 none", "3 -1 controller", "0 -1 none", "3 -1 controller"}));
}

// With roll control one run cuts every page, feeding the material to each page that lies elsewhere;
// a feed that fails ends the run as a stop.
TEST(JobExecute, RollControlFeedsBetweenPagesInOneRun) {
    // The second page lies 150 along Y. A limit of 200 lets the material get there, while 0
    // refuses the feed after the first page is cut: that line stays done, the other is left, and
    // the material remains at 0.
    struct Case {
        double pageLimit;  // the longest single drag; 0 refuses every feed
        bool result;
        int state;
        Lines reports;
        double materialAt;  // the page origin the material stands at afterwards
    } cases[] = {
        {200, true, kJobDone, {"0 -1 none", "3 -1 controller"}, 150},
        {0, false, kJobExecuting, {"0 -1 none", "1 -1 controller"}, 0},
    };
    for (const auto& c : cases) {
        ExecuteFixture f;
        testsupport::ScopedLog log;
        f.prefs->enable_roll_control = true;
        f.prefs->roll_limit_page = c.pageLimit;
        const auto lines = addPages(f.job, {{0, 0, 0}, {0, 150, 0}});
        EXPECT_EQ(f.job.execute(&f.controller), c.result) << c.pageLimit;
        EXPECT_EQ(f.job.state, c.state) << c.pageLimit;
        EXPECT_EQ(f.reports(), c.reports) << c.pageLimit;
        EXPECT_TRUE(lines[0]->done);
        EXPECT_EQ(lines[1]->done, c.result) << c.pageLimit;
        EXPECT_EQ(f.job.page_origin.y, c.materialAt) << c.pageLimit;
        EXPECT_FALSE(f.job.executing);
    }
}

}  // namespace
