// The job drawn on a recording canvas: each line's colour and width by tool and state, joined lines,
// dots, the rapid path with thinning, measure-point diamonds, a program job, and a golden trace.
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "tests/jobs/job_lines.h"
#include "tests/support/canvas_trace.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::callsNamed;
using testsupport::CanvasCall;

// For setColour calls only, whose first three values are red, green and blue.
std::vector<double> colourOf(const CanvasCall& call) {
    return {call.values[0], call.values[1], call.values[2]};
}

void expectColour(const CanvasCall& call, const std::vector<double>& expected, const std::string& what) {
    // Checked before the values are read, since another call may carry fewer than three. A failure
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(call.name, "setColour") << what;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(call.values[size_t(k)], expected[size_t(k)], 1e-12) << what;
    }
}

class JobDraw : public ::testing::Test {
  protected:
    // The cut lines from (10 k, 0) to (10 k, 5), k = 1 to count.
    void addColumns(int count) {
        // Counting from 1 keeps each column away from x = 0, and y runs from 0 to 5, so a recorded
        // point tells both its line and its end.
        for (int k = 1; k <= count; ++k) {
            job.addPolyline(newLine({{10.0 * k, 0, 0}, {10.0 * k, 5, 0}}), 1, 0, 0, 0);
        }
    }

    testsupport::ScopedPrefs prefs;
    // draw() is given no canvas, yet its calls land in this one, so it has to exist before
    // anything is drawn. The calls pile up until a test clears them.
    testsupport::RecordingCanvas canvas;
    Job job;
};

// One line drawn alone: width, then colour, then the strip.
TEST_F(JobDraw, LineColourAndWidthFollowToolAndState) {
    // For a head tool the state sets the brightness: 0.9 pending, 0.3 done, 0.1 disabled, and 1
    // for selected or in its own area. Done wins over own area, but selection wins over done and
    // doubles the width. A warehouse tool is coloured by its own number whatever the state or head
    // tool, and selection changes only its width. The contour stays white even when done.
    struct Case {
        const char* name;
        int tool;
        int toolbox_tool;
        bool done, disabled, in_own_area, selected;
        std::vector<double> colour;
        double width;
    };
    // The red share of warehouse tool 7; its green and blue are full.
    const double w = 2.0 / 7;
    const Case cases[] = {
        {"done", 1, 0, true, false, false, false, {0.3, 0, 0}, 1},
        {"done selected", 1, 0, true, false, false, true, {1, 0, 0}, 2},
        {"own area", 1, 0, false, false, true, false, {1, 0, 0}, 2},
        {"own area done", 1, 0, true, false, true, false, {0.3, 0, 0}, 1},
        {"disabled", 1, 0, false, true, false, false, {0.1, 0, 0}, 1},
        {"pending", 1, 0, false, false, false, false, {0.9, 0, 0}, 1},
        {"tool 4", 4, 0, false, false, false, false, {0, 0.9, 0.9}, 1},
        {"contour", -1, 0, true, false, false, false, {1, 1, 1}, 1},
        {"unknown tool", 9, 0, false, false, false, false, {0, 0, 0.9}, 1},
        {"warehouse pending", 2, 7, false, false, false, false, {w, 1, 1}, 1},
        {"warehouse done", 2, 7, true, false, false, false, {w, 1, 1}, 1},
        {"warehouse disabled", 2, 7, false, true, false, false, {w, 1, 1}, 1},
        {"warehouse selected", 2, 7, false, false, false, true, {w, 1, 1}, 2},
        {"warehouse 12", 2, 12, false, false, false, false, {1, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        Polyline polyline;
        polyline.appendPoint({0, 0, 0});
        polyline.appendPoint({5, 0, 0});
        polyline.tool = c.tool;
        polyline.toolbox_tool = c.toolbox_tool;
        polyline.done = c.done;
        polyline.disabled = c.disabled;
        polyline.in_own_area = c.in_own_area;
        // Without this the calls of earlier cases would stay in front and the fixed indexes below
        // would read them.
        canvas.calls.clear();
        polyline.draw(c.selected);
        // Exactly three calls also shows that a line with two distinct ends is not drawn as a dot.
        ASSERT_EQ(canvas.calls.size(), 3u) << c.name;
        EXPECT_EQ(canvas.calls[0].name, "setLineWidth") << c.name;
        EXPECT_EQ(canvas.calls[0].values[0], c.width) << c.name;
        expectColour(canvas.calls[1], c.colour, c.name);
        EXPECT_EQ(canvas.calls[2].name, "lineStrip") << c.name;
    }
}

// The blends (z -0.005) stay dim; the runs between them are drawn again at full intensity.
TEST_F(JobDraw, JoinedLineShowsItsRunsOffTheBlendsBrighter) {
    Polyline polyline;
    for (const point3d& p : std::vector<point3d>{{0, 0, 0},
                                                 {10, 0, 0},
                                                 {12, 1, -0.005},
                                                 {13, 2, -0.005},
                                                 {15, 5, 0},
                                                 {15, 10, 0},
                                                 {16, 12, -0.005},
                                                 {17, 12, 0}}) {
        polyline.appendPoint(p);
    }
    polyline.tool = 1;
    polyline.joined = true;
    polyline.draw(false);
    // Half of the 0.9 that a pending line of tool 1 has when it is not joined.
    expectColour(canvas.calls[1], {0.45, 0, 0}, "whole line");
    EXPECT_EQ(canvas.calls[2].points.size(), 8u);
    expectColour(canvas.calls[3], {0.9, 0, 0}, "runs");
    const std::vector<CanvasCall> strips = callsNamed(canvas.calls, "lineStrip");
    // One strip is the whole line and two are runs, from (0, 0) to (10, 0) and from (15, 5) to
    // (15, 10). The last point is also off the blends but stands alone, and a single point makes
    // no run.
    ASSERT_EQ(strips.size(), 3u);
    EXPECT_EQ(strips[1].points.size(), 2u);
    EXPECT_EQ(strips[1].points[1].x, 10);
    EXPECT_EQ(strips[2].points.size(), 2u);
    EXPECT_EQ(strips[2].points[0].y, 5);
}

TEST_F(JobDraw, DotsAreAlsoDrawnAsPoints) {
    struct Case {
        std::vector<point3d> points;
        bool selected;
        double size;  // 0: no point
    };
    // Two points at the same place still count as a dot, while 0.1 apart they are a line.
    // Selection doubles the point size from 1.5 to 3.
    const Case cases[] = {
        {{{1, 2, 0}}, false, 1.5},
        {{{1, 2, 0}}, true, 3},
        {{{1, 2, 0}, {1, 2, 0}}, false, 1.5},
        {{{1, 2, 0}, {1.1, 2, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        canvas.calls.clear();
        Polyline(int(c.points.size()), c.points.data()).draw(c.selected);
        const std::vector<CanvasCall> sizes = callsNamed(canvas.calls, "setPointSize");
        const std::vector<CanvasCall> points = callsNamed(canvas.calls, "drawPoints");
        // A real line must cause neither call, not even a change of the point size.
        if (c.size == 0) {
            EXPECT_TRUE(sizes.empty() && points.empty());
            continue;
        }
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0].values[0], c.size);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].points[0].x, 1);
    }
}

TEST_F(JobDraw, EveryThirdLineIsDrawnWhileTheRapidPathLinksThemAll) {
    for (bool park : {false, true}) {
        prefs->auto_park = park;
        prefs->home_pos = {1, 2, 3};
        prefs->park_pos = {7, 8, 9};
        // The rapid path starts and ends at the park position when auto_park is on, otherwise at
        // home.
        const point3d start = park ? prefs->park_pos : prefs->home_pos;
        // A job of its own for each round, as the fixture's job would keep the seven lines of the
        // first.
        Job thinned;
        for (int k = 1; k <= 7; ++k) {
            thinned.addPolyline(newLine({{10.0 * k, 0, 0}, {10.0 * k, 5, 0}}), 1, 0, 0, 0);
        }
        canvas.calls.clear();
        thinned.draw(3);
        const std::vector<CanvasCall> rapids = callsNamed(canvas.calls, "linePairs");
        ASSERT_EQ(rapids.size(), 1u);
        // Seven lines give seven pairs, each from the end of the line before, or from the start
        // position, to the beginning of the next. Point 2 is therefore the end of the first line
        // and point 3 the beginning of the second, which is linked although it is not drawn.
        ASSERT_EQ(rapids[0].points.size(), 14u);
        EXPECT_EQ(rapids[0].points[0].x, start.x);
        EXPECT_EQ(rapids[0].points[0].z, start.z);
        EXPECT_EQ(rapids[0].points[2].y, 5);
        EXPECT_EQ(rapids[0].points[3].x, 20);
        const std::vector<CanvasCall> strips = callsNamed(canvas.calls, "lineStrip");
        ASSERT_EQ(strips.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(strips[size_t(i)].points[0].x, 10.0 + 30 * i);
        }
        EXPECT_EQ(strips[3].points[0].x, 70);
        EXPECT_EQ(strips[3].points[1].x, start.x);
        // The last call is the strip back to the start, so its colour is the one before it.
        expectColour(canvas.calls[canvas.calls.size() - 2], {0.25, 0.25, 0.25}, "rapid back");
    }
}

TEST_F(JobDraw, MeasurePointsAreDiamondsAtTheHomeHeight) {
    prefs->home_pos = {0, 0, 25};
    addColumns(1);
    job.measure_points[0] = {100, 50, 0};
    job.measure_points[1] = {0, 0, 0};
    // The points are already filled in for the round with count 0, which shows that the count
    // alone decides how many are drawn.
    for (int count : {0, 2}) {
        job.n_measure_points = count;
        canvas.calls.clear();
        job.draw(1);
        std::vector<CanvasCall> diamonds;
        for (const CanvasCall& call : callsNamed(canvas.calls, "lineStrip")) {
            // Five points mark a diamond here, since the column and the way back have two each.
            if (call.points.size() == 5) {
                diamonds.push_back(call);
            }
        }
        ASSERT_EQ(int(diamonds.size()), count);
        if (count > 0) {
            // The corners lie 10 from the centre (100, 50), and the first is repeated to close the
            // shape. Their z is the home height of 25, not the point's own 0.
            const std::vector<point3d> expected{
                {90, 50, 25}, {100, 40, 25}, {110, 50, 25}, {100, 60, 25}, {90, 50, 25}};
            for (size_t i = 0; i < 5; ++i) {
                EXPECT_EQ(diamonds[0].points[i].x, expected[i].x);
                EXPECT_EQ(diamonds[0].points[i].y, expected[i].y);
                EXPECT_EQ(diamonds[0].points[i].z, expected[i].z);
            }
        }
    }
}

TEST_F(JobDraw, ProgramJobDrawsItsProgramAndItsMeasurePoints) {
    testsupport::TempDir dir;
    const std::string path = dir.file("job.cnc");
    ASSERT_TRUE(testsupport::writeFile(path, "G0 X10 Y10\nG1 X20 F600\n"));
    job.is_drawing = false;
    job.cnc_program = std::make_unique<CncProgram>(path.c_str(), nullptr, false, nullptr, false);
    job.cnc_program->measure_points.push_back({40, 40, 0});
    job.n_measure_points = 1;
    // Far from the program's own point: a diamond here would begin at x = -510, so the 30 expected
    // below can only come from the point at (40, 40).
    job.measure_points[0] = {-500, -500, 0};
    job.draw(1);
    const std::vector<CanvasCall> strips = callsNamed(canvas.calls, "lineStrip");
    int programColours = 0;
    for (const CanvasCall& call : callsNamed(canvas.calls, "setColour")) {
        // Adds 1 for each exact match.
        programColours += colourOf(call) == std::vector<double>{0, 0, 0.8};
    }
    EXPECT_EQ(programColours, 1);
    ASSERT_GE(strips.size(), 2u);
    // The diamond is the last strip but one; the way back, which begins at home, follows it.
    const CanvasCall& diamond = strips[strips.size() - 2];
    ASSERT_EQ(diamond.points.size(), 5u);
    EXPECT_EQ(diamond.points[0].x, 30);
    EXPECT_EQ(diamond.points[0].y, 40);
    EXPECT_EQ(strips.back().points[0].x, prefs->home_pos.x);
}

TEST_F(JobDraw, DrawsNothingWhileBusy) {
    addColumns(3);
    job.busy = true;
    job.draw(1);
    // Not even a colour or a width may be set.
    EXPECT_TRUE(canvas.calls.empty());
}

// A run holds the cut-list lock while it replaces the list, even between its busy marks.
TEST_F(JobDraw, DrawsNothingWhileARunHoldsTheCutList) {
    addColumns(3);
    std::promise<void> locked, release;
    // The lock is taken on a second thread because a std::mutex must not be locked again by the
    // thread that holds it.
    std::thread run([&] {
        std::lock_guard<std::mutex> lock(job.cut_list_mutex);
        locked.set_value();
        release.get_future().wait();
    });
    // Waits until the lock is really held; otherwise draw() could get in first and draw the list.
    locked.get_future().wait();
    job.draw(1);
    // Comes only after draw() has returned, so a draw() that waited for the lock would hang the
    // test instead of failing it.
    release.set_value();
    run.join();
    EXPECT_TRUE(canvas.calls.empty());
    // With the lock free the same job draws again, so the empty result above came from the lock
    // alone.
    job.draw(1);
    EXPECT_FALSE(canvas.calls.empty());
}

// No line ends at a point that is not there: empty lines are passed over and an empty job only
// closes its rapid path on its start.
TEST_F(JobDraw, EmptyJobAndEmptyLinesDrawNoLineThroughAMissingPoint) {
    prefs->home_pos = {3, 4, 5};
    job.draw(1);
    // This single strip is the way back; with no lines there are no pairs to link.
    ASSERT_EQ(callsNamed(canvas.calls, "lineStrip").size(), 1u);
    EXPECT_TRUE(callsNamed(canvas.calls, "linePairs").empty());
    addColumns(1);
    // Added last, so that a path going through it would have to take its end from a line without
    // points.
    job.addPolyline(new Polyline, 1, 0, 0, 0);
    canvas.calls.clear();
    job.draw(1);
    for (const CanvasCall& call : canvas.calls) {
        for (const point3d& p : call.points) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
    }
    const std::vector<CanvasCall> rapids = callsNamed(canvas.calls, "linePairs");
    ASSERT_EQ(rapids.size(), 1u);
    // One pair, from home to the column. The empty line adds none, and the way back starts at the
    // column's end, y = 5.
    EXPECT_EQ(rapids[0].points.size(), 2u);
    EXPECT_EQ(callsNamed(canvas.calls, "lineStrip").back().points[0].y, 5);
}

// Brings a contour, a pending line, a done line, a dot and a measure point together in one
// picture. The order of the calls counts as well as their values, so a deliberate change in
// drawing needs a new golden file.
TEST_F(JobDraw, GoldenTrace) {
    prefs->home_pos = {0, 0, 10};
    Polyline* contour = newLine({{-5, -5, 0}, {60, -5, 0}, {60, 30, 0}, {-5, 30, 0}, {-5, -5, 0}}, -1);
    job.addPolyline(contour, -1, 0, 0, 0);
    job.addPolyline(newLine({{10, 10, 0}, {20, 10, 0}, {20, 20, 0}}), 1, 0, 0, 0);
    Polyline* done = newLine({{30, 10, 0}, {40, 10, 0}}, 2);
    done->done = true;
    job.addPolyline(done, 2, 0, 0, 0);
    job.addPolyline(newLine({{50, 25, 0}}), 3, 0, 0, 0);
    job.n_measure_points = 1;
    job.measure_points[0] = {50, 0, 0};
    job.draw(1);
    EXPECT_EQ(testsupport::canvasTrace(canvas.calls),
              testsupport::readFile(std::string(JOBS_TEST_DIR) + "/data/job_draw_golden.trace"));
}

}  // namespace
