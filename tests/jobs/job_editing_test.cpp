/*
 * Checks the geometry and bookkeeping behind editing a job: rotated and calibrated moves,
 * chaining, hatching, crossings, containment, picking a restart line, limits and work origins. The
 * outlines are small enough to work out the expected coordinates by hand. newLine hands ownership
 * to its caller, and that decides the order of several steps: a line given to a Job or left in an
 * OwnedList must not also stay with a unique_ptr, or it would be deleted twice. Preferences are
 * set up before the Job that reads them.
 */
#include "config/axis_calibration.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "tests/jobs/job_lines.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using testsupport::RecordingController;
using testsupport::ScopedPrefs;
using testsupport::TempDir;

using Points = std::vector<point3d>;

// Owns what it holds, as a job's cut list does.
struct OwnedList : PolylineArray {
    ~OwnedList() {
        walk([](Polyline* p) { delete p; });
    }
};

const Points kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};

TEST(JobEditing, RotatingAQuarterTurnAboutTheOrigin) {
    ScopedPrefs prefs;
    std::unique_ptr<Polyline> p(newLine({{1, 0, 0}, {1, 2, 3}}));
    // Positive degrees turn clockwise when y points up: (x, y) becomes (y, -x), so (1, 2) lands on
    // (2, -1) while z stays.
    p->rotate({0, 0, 0}, 90);
    EXPECT_NEAR(p->points[0].x, 0, 1e-12);
    EXPECT_NEAR(p->points[0].y, -1, 1e-12);
    EXPECT_NEAR(p->points[1].x, 2, 1e-12);
    EXPECT_NEAR(p->points[1].y, -1, 1e-12);
    EXPECT_EQ(p->points[1].z, 3);
    EXPECT_NEAR(p->box_min.y, -1, 1e-12) << "the box follows";
}

// Two-row tables on every axis (without blending, and the points within their ranges): a move
// through them by zero comes back where it started.
TEST(JobEditing, ZeroMoveThroughCalibrationTablesChangesNothing) {
    TempDir dir;
    testsupport::writeFile(dir.file("x.cal"), "0 0 0\n100 93 93\n");
    testsupport::writeFile(dir.file("y.cal"), "0 0 0\n100 105 105\n");
    testsupport::writeFile(dir.file("z.cal"), "0 0\n100 97\n");
    AxisCalibration x(dir.file("x.cal"), 0, 100, 0, 100, 1.0), y(dir.file("y.cal"), 0, 100, 0, 100, 1.0),
        z(dir.file("z.cal"), 0, 100, 0, 1, 1.0);
    // Asserted before the globals are changed: a failed ASSERT returns from the test and would
    // skip the restoring at the end, leaving the globals pointing at tables that died with this
    // stack frame.
    ASSERT_EQ(x.count, 2);
    AxisCalibration* previous[3] = {g_axis_calibration_x, g_axis_calibration_y, g_axis_calibration_z};
    g_axis_calibration_x = &x;
    g_axis_calibration_y = &y;
    g_axis_calibration_z = &z;
    const Points original = {{12.5, 77, 3}, {60, 5.25, 40}, {80, 80, 80}};
    Polyline p(3, original.data());
    p.translate({0, 0, 0});
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.points[i].x, original[i].x, 1e-9) << i;
        EXPECT_NEAR(p.points[i].y, original[i].y, 1e-9) << i;
        EXPECT_NEAR(p.points[i].z, original[i].z, 1e-9) << i;
    }
    g_axis_calibration_x = previous[0];
    g_axis_calibration_y = previous[1];
    g_axis_calibration_z = previous[2];
}

struct ChainCase {
    const char* what;
    Points second;
    bool distant;
    bool joins;
    int points;  // of the first line afterwards; -1: more than 6 (a spline blend)
};

TEST(JobEditing, ChainingJoinsByGapAndAngle) {
    const double kink = 20 * 3.141592653589793 / 180;
    const point3d kinked{70 + 10 * std::cos(kink), 10 * std::sin(kink), 0};
    // The first line ends at x = 10, so a start at 40 leaves a gap of 30 and one at 70 a gap of
    // 60. A straight join gives 2 + 2 + 2 = 6 points: both lines and two blend points between
    // them. The 20 degree bend joins only with distant joins allowed, and then needs a longer
    // blend.
    const ChainCase cases[] = {
        {"collinear, 30 apart", {{40, 0, 0}, {50, 0, 0}}, false, true, 6},
        {"collinear, 60 apart", {{70, 0, 0}, {80, 0, 0}}, false, false, 2},
        {"60 apart, distant joins allowed", {{70, 0, 0}, {80, 0, 0}}, true, true, 6},
        {"20 degree kink, distant", {{70, 0, 0}, kinked}, true, true, -1},
        {"20 degree kink", {{40, 0, 0}, {40 + kinked.x - 70, kinked.y, 0}}, false, false, 2},
        {"backward", {{50, 0, 0}, {40, 0, 0}}, false, true, 6},
        {"one point", {{40, 0, 0}}, false, false, 2},
        {"empty", {}, false, false, 2},
    };
    for (const ChainCase& c : cases) {
        ScopedPrefs prefs;
        prefs->laser_join_distant = c.distant;
        Job job;
        std::unique_ptr<Polyline> first(newLine({{0, 0, 0}, {10, 0, 0}}));
        std::unique_ptr<Polyline> second(newLine(c.second));
        EXPECT_EQ(job.chainPolylines(*first, *second), c.joins) << c.what;
        EXPECT_EQ(first->joined, c.joins) << c.what;
        if (c.points > 0) {
            EXPECT_EQ(first->n_points, c.points) << c.what;
        } else {
            EXPECT_GT(first->n_points, 6) << c.what;
        }
        if (c.points == 6) {
            EXPECT_EQ(first->points[2].z, -0.005) << c.what;
            EXPECT_EQ(first->points[3].z, -0.005) << c.what;
            EXPECT_NEAR(first->points[2].x, 11.25, 1e-12) << c.what << ": half the smoothing distance on";
            // In the backward case this means that the second line is run in reverse, 40 before
            // 50.
            EXPECT_EQ(first->points[4].x, 40 + (c.distant ? 30 : 0)) << c.what << ": entered at its near end";
        }
    }
}

TEST(JobEditing, ZeroLengthLastSegmentNeverChains) {
    ScopedPrefs prefs;
    prefs->laser_join_distant = true;
    Job job;
    // The last segment has no direction to measure an angle from. Distant joins are on and the gap
    // is only 10, so the distance cannot be what refuses the join.
    std::unique_ptr<Polyline> first(newLine({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}}));
    std::unique_ptr<Polyline> second(newLine({{20, 0, 0}, {30, 0, 0}}));
    EXPECT_FALSE(job.chainPolylines(*first, *second));
}

TEST(JobEditing, ChainingAToolJoinsConsecutiveLinesOfThatTool) {
    ScopedPrefs prefs;
    Job job;
    OwnedList list;
    list.append(newLine({{0, 0, 0}, {10, 0, 0}}));
    list.append(newLine({{40, 0, 0}, {40.001, 0, 0}, {50, 0, 0}}));
    list.append(newLine({{80, 0, 0}, {90, 0, 0}}));
    list.append(newLine({{120, 0, 0}, {130, 0, 0}}, 2));
    list.append(newLine({{160, 0, 0}, {170, 0, 0}}));
    list.append(newLine({{0}}));
    // The first line takes in the second and third across gaps of 30: 2 + (2 + 2) + (2 + 2) = 10
    // points, because the 0.001 step in the second line goes. Six lines less the two taken in
    // leave four.
    job.chainToolPolylines(1, list);
    ASSERT_EQ(list.count, 4u);
    EXPECT_EQ(list[0]->n_points, 10) << "two joins, the short segment dropped";
    EXPECT_EQ(list[1]->tool, 2);
    EXPECT_FALSE(list[2]->joined) << "a line of another tool lies between";
    EXPECT_TRUE(list.isCursorAtLast());
}

TEST(JobEditing, HatchingASquareRunsBackAndForth) {
    std::unique_ptr<Polyline> square(newLine(kSquare, 3));
    square->speed = 42;
    OwnedList hatch;
    // Rows lie one spacing apart, and the middle one runs from x = 10 back to 0, so each row
    // starts on the side where the one before ended. Tool and speed come from the outline.
    square->hatch(hatch, 3);
    ASSERT_EQ(hatch.count, 3u);
    const double ys[] = {0.5, 3.5, 6.5};
    for (unsigned i = 0; i < 3; ++i) {
        const Polyline& h = *hatch[i];
        ASSERT_EQ(h.n_points, 2);
        EXPECT_NEAR(h.points[0].y, ys[i], 1e-12);
        EXPECT_NEAR(h.points[0].x, i == 1 ? 10 : 0, 1e-12) << i;
        EXPECT_NEAR(h.points[1].x, i == 1 ? 0 : 10, 1e-12) << i;
        EXPECT_EQ(h.tool, 3);
        EXPECT_EQ(h.speed, 42);
    }
}

TEST(JobEditing, HatchingAUShapeSplitsTheProbesAcrossItsGap) {
    std::unique_ptr<Polyline> u(newLine({{0, 0, 0},
                                         {30, 0, 0},
                                         {30, 30, 0},
                                         {20, 30, 0},
                                         {20, 10, 0},
                                         {10, 10, 0},
                                         {10, 30, 0},
                                         {0, 30, 0},
                                         {0, 0, 0}}));
    OwnedList hatch;
    // The row at -1 misses the shape. Rows 3 and 7 cross the base once, 30 wide; the five rows
    // from 11 to 27 cross both arms and give two lines of width 10 each, hence 2 + 2 * 5.
    u->hatch(hatch, 4);  // probes at y -1, 3, 7, 11, ... 27
    ASSERT_EQ(hatch.count, 2u + 2 * 5);
    for (unsigned i = 0; i < hatch.count; ++i) {
        const Polyline& h = *hatch[i];
        const double width = std::fabs(h.points[1].x - h.points[0].x);
        EXPECT_NEAR(width, h.points[0].y < 10 ? 30 : 10, 1e-9) << "line at y " << h.points[0].y;
    }
}

TEST(JobEditing, HatchingNeedsAClosedOutlineAndASpacing) {
    OwnedList hatch;
    std::unique_ptr<Polyline> earlier(newLine({{1, 1, 0}}));
    // This line stays with its unique_ptr, so hatch has to drop it without deleting it; left in
    // the list, it would be deleted again by OwnedList.
    hatch.append(earlier.get());
    std::unique_ptr<Polyline> square(newLine(kSquare));
    square->hatch(hatch, 1e-6);
    EXPECT_EQ(hatch.count, 0u) << "the result is emptied (not owned)";
    for (const Points& points : {Points{}, Points{{1, 1, 0}}, Points{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}}) {
        std::unique_ptr<Polyline> p(newLine(points));
        p->hatch(hatch, 1);
        EXPECT_EQ(hatch.count, 0u) << points.size();
    }
}

TEST(JobEditing, CrossingsComeSortedByDistanceAlong) {
    std::unique_ptr<Polyline> a(newLine(kSquare));
    OwnedList others;
    others.append(a.get());
    others.append(newLine({{5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}, {5, 5, 0}}));
    const CrossingList crossings = a->intersectionsWith(others);
    // Takes the borrowed square out again before OwnedList can delete it. This comes ahead of the
    // ASSERT, which may leave the test early.
    others.remove_at(others.items);
    ASSERT_EQ(crossings.size(), 2u);
    // Segment i runs from point i - 1 to point i. The side x = 10 is met at y = 5 after 10 + 5 =
    // 15, and the top side at x = 5 after 20 + 5 = 25.
    EXPECT_EQ(crossings[0].segment, 2);
    EXPECT_NEAR(crossings[0].point.y, 5, 1e-12);
    EXPECT_NEAR(crossings[0].distance, 15, 1e-12);
    EXPECT_EQ(crossings[1].segment, 3);
    EXPECT_NEAR(crossings[1].distance, 25, 1e-12);

    // Closed by coming back to its first point one vertex early: the segment from the last point
    // to the first is a real one.
    std::unique_ptr<Polyline> tail(newLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {-4, 6, 0}}));
    OwnedList probe;
    probe.append(newLine({{-2, -10, 0}, {-2, 10, 0}}));
    const CrossingList closing = tail->intersectionsWith(probe);
    ASSERT_EQ(closing.size(), 2u);
    // Segment 0 is the closing one, from (-4, 6) back to (0, 0). It meets x = -2 at (-2, 3),
    // sqrt(13) from either end, and so sorts ahead of segment 4, which covers the same stretch in
    // the other direction.
    EXPECT_EQ(closing[0].segment, 0);
    EXPECT_NEAR(closing[0].distance, std::hypot(2, 3), 1e-12);
    EXPECT_EQ(closing[1].segment, 4);
    for (const Points& points : {Points{}, Points{{-2, 0, 0}}}) {
        std::unique_ptr<Polyline> p(newLine(points));
        EXPECT_TRUE(p->intersectionsWith(probe).empty());
        EXPECT_TRUE(probe[0]->intersectionsWith(probe).empty()) << "the line itself is skipped";
    }
}

TEST(JobEditing, FigureEightAreaAndContainmentByFirstLoop) {
    std::unique_ptr<Polyline> eight(
        newLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}, {5, -10, 0}, {-5, -10, 0}}));
    // The path crosses itself at (5, 0). The upper loop counts +50 and the lower one, run the
    // other way round, -75, which leaves -25.
    EXPECT_NEAR(eight->signedArea(), -25, 1e-12);
    // 25 is the area of the triangle (10, 0), (10, 10), (5, 10). The point (9, 5) lies in it, but
    // (6, 1) does not, since at y = 1 the triangle begins at x = 9.5.
    EXPECT_NEAR(eight->signedArea(true), 25, 1e-12) << "the triangle up to the crossing segment";
    struct {
        point3d p;
        bool all, firstLoop;
    } const cases[] = {{{9, 5, 0}, true, true},
                       {{6, 1, 0}, true, false},
                       {{0, -5, 0}, true, false},
                       {{20, 20, 0}, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(eight->containsPoint(c.p), c.all) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(eight->containsPoint(c.p, true), c.firstLoop) << c.p.x << ", " << c.p.y;
    }
}

TEST(JobEditing, ContainmentOfOtherLines) {
    std::unique_ptr<Polyline> square(newLine(kSquare));
    std::unique_ptr<Polyline> inner(newLine({{2, 2, 0}, {8, 8, 0}}));
    std::unique_ptr<Polyline> half(newLine({{5, 5, 0}, {15, 5, 0}}));
    std::unique_ptr<Polyline> almost(newLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 2, 0}}));
    std::unique_ptr<Polyline> hook(newLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
    // Containing a whole line takes a closed outline, and one point outside is enough to fail. The
    // looser test below needs just one point inside and tolerates a gap that is small against the
    // length.
    EXPECT_TRUE(square->containsPolyline(*inner));
    EXPECT_FALSE(square->containsPolyline(*half));
    EXPECT_FALSE(almost->containsPolyline(*inner)) << "not closed";
    EXPECT_TRUE(square->containsAnyPointOf(*half));
    EXPECT_TRUE(almost->containsAnyPointOf(*half)) << "a gap of 2 on a length of 38 nearly closes";
    // The gap is about 14.1 on a length of 20, where a third would be 6.7.
    EXPECT_FALSE(hook->containsAnyPointOf(*inner)) << "the gap is more than a third";
}

struct PickFixture {
    ScopedPrefs prefs;
    Job job;
    PickFixture() {
        job.addPolyline(newLine({{0, 0, 0}, {100, 0, 0}}), 1, 0, 0, 0);
        job.addPolyline(newLine({{0, 20, 0}, {50, 20, 0}, {100, 20, 0}}), 1, 0, 0, 0);
        job.addPolyline(newLine({{0, 40, 0}, {100, 40, 0}}), 1, 0, 0, 0);
        job.addPolyline(newLine({}), 1, 0, 0, 0);
        job.addPolyline(newLine({{300, 300, 0}}), 1, 0, 0, 0);
        for (unsigned i = 0; i < job.polylines.count; ++i) {
            job.polylines[i]->id = int(i);
        }
    }
};

TEST(JobEditing, PickingALineRestartsThere) {
    PickFixture f;
    f.job.polylines[2]->done = true;
    f.job.state = kJobDone;
    // The nearest line is the one at y = 20, 1 away. The line before it counts as cut; it and the
    // later one do not, even though the later one was marked done. Since x = 70 falls in its
    // second segment, the resume length runs to 100, not 70.
    f.job.startFromPolylineAt({70, 21, 0});
    EXPECT_TRUE(f.job.isPolylineDone(0));
    EXPECT_FALSE(f.job.isPolylineDone(1));
    EXPECT_FALSE(f.job.isPolylineDone(2));
    EXPECT_FALSE(f.job.isPolylineDone(99));
    EXPECT_EQ(f.job.polylines.current(), f.job.polylines[1]);
    EXPECT_EQ(f.job.state, kJobReady);
    EXPECT_NEAR(f.job.resume_length, 100, 1e-12) << "to the end of the picked segment";

    // With no segment to measure along, the resume length is the distance from the point to the
    // pick, here 1.
    f.job.startFromPolylineAt({301, 300, 0});
    EXPECT_EQ(f.job.polylines.current(), f.job.polylines[4]) << "a one-point line is picked by its point";
    EXPECT_NEAR(f.job.resume_length, 1, 1e-12);

    f.job.resume_length = 7;
    f.job.startFromPolylineAt({500, 0, 0});
    EXPECT_EQ(f.job.resume_length, 7) << "nothing near: nothing changes";
}

TEST(JobEditing, LookupsAndTheEmptyBox) {
    PickFixture f;
    EXPECT_EQ(f.job.findPolyline(2), f.job.polylines[2]);
    EXPECT_EQ(f.job.findPolyline(7), nullptr);
    EXPECT_NEAR(f.job.polylines[1]->length(), 100, 1e-12);
    EXPECT_EQ(f.job.polylines[3]->length(true), 0);
    // With no point to measure to, the distance is the largest double, so an empty line loses to a
    // real one in a search for the nearest.
    EXPECT_EQ(f.job.polylines[3]->distanceTo({0, 0, 0}), std::numeric_limits<double>::max());
    EXPECT_EQ(f.job.polylines[3]->lengthToNearestSegment({0, 0, 0}), std::numeric_limits<double>::max());
    EXPECT_EQ(f.job.polylines[3]->lengthAlongTo(1, {0, 0, 0}), 0);
    // Starting from values other than zero shows that the call overwrites both corners even for an
    // empty line.
    point3d low{1, 1, 1}, high{1, 1, 1};
    f.job.polylines[3]->boundingBox(low, high);
    EXPECT_EQ(low.x + low.y + low.z + high.x + high.y + high.z, 0) << "an empty line's box is all zeros";

    f.prefs->limit_max = {1000, 1000, 100};
    f.job.boundingBox(low, high);
    EXPECT_EQ(low.x, 0);
    EXPECT_EQ(high.x, 300);
    EXPECT_EQ(high.z, 0);

    EXPECT_FALSE(f.job.polylines.isCursorAtLast());
    PolylineArray none;
    EXPECT_FALSE(none.isCursorAtLast());
    JobPageList pages;
    EXPECT_EQ(pages.currentPage(), nullptr);
    EXPECT_STREQ(f.job.materialTypeName(), "");
    EXPECT_EQ(f.job.sessionId(), -1);
}

TEST(JobEditing, MachineLimitsAnswerTheToolOutside) {
    struct {
        const char* what;
        point3d at;
        int tool;
        // The tool of the line that lies outside, or 0 when the job fits. With its offset tool 2
        // reaches 960 + 10 + 50 = 1020, beyond 1000; the same line on tool 1 ends at 970.
        int result;
    } const cases[] = {
        {"inside", {500, 500, 0}, 2, 0},
        {"tool 2 pushed out by its head offset", {960, 500, 0}, 2, 2},
        {"tool 1 without an offset", {960, 500, 0}, 1, 0},
        {"tool 0 outside", {2000, 0, 0}, 0, 0},
        {"tool -1 outside", {2000, 0, 0}, -1, -1},
    };
    for (const auto& c : cases) {
        ScopedPrefs prefs;
        prefs->limit_min = {0, 0, -100};
        prefs->limit_max = {1000, 1000, 100};
        RecordingController controller;
        controller.tools[2].offset = {50, 0, 0};
        Job job;
        EXPECT_EQ(job.checkMachineLimits(controller), 0) << "empty";
        job.addPolyline(newLine({{10, 10, 0}, {20, 20, 0}}), 1, 0, 0, 0);
        job.addPolyline(newLine({c.at, {c.at.x + 10, c.at.y, 0}}), c.tool, 0, 0, 0);
        job.addPolyline(newLine({}), 1, 0, 0, 0);
        EXPECT_EQ(job.checkMachineLimits(controller), c.result) << c.what;
    }
}

TEST(JobEditing, MachineLimitsOfAProgramJob) {
    ScopedPrefs prefs;
    prefs->limit_max = {1000, 1000, 100};
    RecordingController controller;
    TempDir dir;
    Job job;
    job.cnc_program =
        std::make_unique<CncProgram>(dir.file("missing.cnc").c_str(), nullptr, false, nullptr, false);
    // No such file was written, so the extent that is checked comes from these assignments.
    job.cnc_program->tool_min = {0, 0, 0};
    job.cnc_program->tool_max = {500, 500, 0};
    EXPECT_EQ(job.checkMachineLimits(controller), 0);
    job.cnc_program->tool_max.y = 1001;
    EXPECT_EQ(job.checkMachineLimits(controller), 100);
}

TEST(JobEditing, WorkOriginsMoveOnlyTheLinesOfTheChangedOffset) {
    ScopedPrefs prefs;
    Job job;
    job.addPolyline(newLine({{10, 10, 0}}), 1, 0, 0, 1);
    job.addPolyline(newLine({{10, 10, 0}, {20, 10, 0}}), 1, 0, 0, 2);
    job.state = kJobDone;
    point3d previous[7] = {};
    previous[2] = {5, 0, 0};
    prefs->cnc_coordsys[2] = {15, 1, 0};
    // The last argument of addPolyline is the index into both origin tables. Origin 2 went from
    // (5, 0) to (15, 1), so its line shifts by (10, 1) and (10, 10) becomes (20, 11). The line on
    // origin 1 stays, and the finished job no longer counts as done.
    job.applyWorkOrigins(previous);
    EXPECT_EQ(job.state, kJobError);
    EXPECT_EQ(job.polylines[0]->points[0].x, 10);
    EXPECT_EQ(job.polylines[1]->points[0].x, 20);
    EXPECT_EQ(job.polylines[1]->points[1].y, 11);
    EXPECT_TRUE(job.changed);
}

}  // namespace
