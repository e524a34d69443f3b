/*
 * Checks a job's bookkeeping and the geometry of its lines without a machine: where added lines
 * are filed, how pages fill the cut list, how state and boxes react to changes, and what is
 * reported when a job goes away. A typical test builds a job, hands it heap-allocated lines that
 * the job then owns, acts, and reads the public fields directly. Preferences, calibration tables,
 * status reporter and current job live outside the job, so they have to be in place before the
 * call that reads them.
 */
#include "config/axis_calibration.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "tests/jobs/import_testing.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/jobs/recording_status_reporter.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

using testsupport::RecordingStatusReporter;
using testsupport::ScopedPrefs;
using testsupport::TempDir;

using Points = std::vector<point3d>;
using importtesting::pointsOf;

// The path goes up the left side first, so with Y pointing up it turns clockwise and its signed
// area is -100. The last point repeats the first, which makes it closed.
const Points kClockwiseSquare = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}};

// Returns a bare pointer without an owner. The callers give it to a job or to one of its pages,
// and destroying the job frees it, so it must not be deleted or added twice.
Polyline* line(const Points& points) {
    return new Polyline(int(points.size()), points.data());
}

// Compares exactly, without a tolerance, so expected values have to be ones the arithmetic reaches
// to the last bit.
bool samePoints(const Points& a, const Points& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) {
            return false;
        }
    }
    return true;
}

Points reversed(Points points) {
    std::reverse(points.begin(), points.end());
    return points;
}

// A line becomes a contour when three things hold together: tool -1, at least three points, and a
// last point equal to the first. Each negative row breaks one of them, and the line then goes to
// the cut list.
TEST(JobRecords, ClosedContoursGoToTheContourList) {
    ScopedPrefs prefs;
    struct {
        const char* what;
        Points points;
        int tool;
        bool contour;
    } cases[] = {
        {"closed, 3 points, tool -1", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, -1, true},
        {"closed square, tool -1", kClockwiseSquare, -1, true},
        {"2 points, tool -1", {{0, 0, 0}, {0, 0, 0}}, -1, false},
        {"open, tool -1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, -1, false},
        {"closed, tool 1", kClockwiseSquare, 1, false},
    };
    for (const auto& c : cases) {
        Job job;
        Polyline* polyline = line(c.points);
        job.changed = false;
        job.addPolyline(polyline, c.tool, 0, 0, 0);
        EXPECT_EQ(job.contours.count, c.contour ? 1u : 0u) << c.what;
        EXPECT_EQ(job.polylines.count, c.contour ? 0u : 1u) << c.what;
        EXPECT_EQ(job.state, c.contour ? kJobEmpty : kJobReady) << c.what;
        EXPECT_TRUE(job.changed) << c.what;
        EXPECT_EQ(polyline->tool, c.tool) << c.what;
    }
}

TEST(JobRecords, AddingToAJobInAnotherStateKeepsIt) {
    ScopedPrefs prefs;
    Job job;
    job.state = kJobDone;
    job.addPolyline(line({{0, 0, 0}, {5, 0, 0}}), 1, 0, 0, 0);
    EXPECT_EQ(job.state, kJobDone);
}

TEST(JobRecords, OnlyClockwiseClosedLinesAreTurnedWhenAsked) {
    const Points open = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    struct {
        const char* what;
        bool circulate;
        Points points;
        bool reversedAfter;
    } cases[] = {
        {"clockwise closed", true, kClockwiseSquare, true},
        {"counter-clockwise closed", true, reversed(kClockwiseSquare), false},
        {"clockwise open", true, open, false},
        {"not asked", false, kClockwiseSquare, false},
    };
    for (const auto& c : cases) {
        ScopedPrefs prefs;
        prefs->circulate_closed_ccw = c.circulate;
        Job job;
        Polyline* polyline = line(c.points);
        job.addPolyline(polyline, 1, 0, 0, 0);
        EXPECT_TRUE(samePoints(pointsOf(*polyline), c.reversedAfter ? reversed(c.points) : c.points))
            << c.what;
    }
}

// The rows show the accepted ranges: a speed above 0 and a work offset from 1 to 6. With speed -5
// and offset 7 the fresh line keeps kSpeedNotSet and 0. Each value is judged alone: speed 1 is
// used even though offset -1 is not.
TEST(JobRecords, OutOfRangeSettingsKeepTheLinesOwn) {
    ScopedPrefs prefs;
    struct {
        double speed;
        int offset;
        double speedAfter;
        int offsetAfter;
    } cases[] = {
        {0, 0, Polyline::kSpeedNotSet, 0},
        {-5, 7, Polyline::kSpeedNotSet, 0},
        {25, 1, 25, 1},
        {100, 6, 100, 6},
        {1, -1, 1, 0},
    };
    for (const auto& c : cases) {
        Job job;
        Polyline* polyline = line({{0, 0, 0}, {5, 0, 0}});
        job.addPolyline(polyline, 2, c.speed, -1, c.offset);
        EXPECT_EQ(polyline->speed, c.speedAfter) << c.speed;
        EXPECT_EQ(polyline->work_offset, c.offsetAfter) << c.offset;
        EXPECT_EQ(polyline->comp_side, -1);
    }
}

TEST(JobRecords, AddedLinesGetTheirBox) {
    ScopedPrefs prefs;
    Job job;
    Polyline* polyline = line({{3, -2, 1}, {-4, 8, 0}, {5, 1, -6}});
    job.addPolyline(polyline, 1, 0, 0, 0);
    // Each axis is bounded on its own, so a corner need not be a point of the line: the low one
    // takes x = -4 from the second point, y = -2 from the first and z = -6 from the third.
    EXPECT_TRUE(samePoints({polyline->box_min, polyline->box_max}, {{-4, -2, -6}, {5, 8, 1}}));
}

// Three pages of two lines each; the job takes the pages and their lines.
void addTwoLinePages(Job& job, int pages) {
    for (int p = 0; p < pages; ++p) {
        JobPage* page = new JobPage;
        page->origin = {100.0 * p, 0, 0};
        for (int i = 0; i < 2; ++i) {
            page->polylines.append(line({{double(p), double(i), 0}, {double(p), double(i) + 1, 0}}));
        }
        job.pages.append(page);
    }
}

// firstPage loads the lines of page 0 into the cut list and nextPage swaps in those of the
// following page, going from page 2 back to page 0. The count stays at 2 because lines are
// replaced, not added.
TEST(JobRecords, PagesTakeTurnsInTheCutList) {
    Job job;
    addTwoLinePages(job, 3);
    job.firstPage();
    const double expectedPage[] = {0, 1, 2, 0};
    for (double page : expectedPage) {
        EXPECT_EQ(job.pages.get_current()->origin.x, 100 * page);
        ASSERT_EQ(job.polylines.count, 2u);
        // This compares pointers: the cut list refers to the page's own line objects and holds no
        // copies, so a job with pages must not free both lists.
        EXPECT_EQ(job.polylines[0], job.pages.get_current()->polylines[0]);
        EXPECT_EQ(job.polylines[0]->points[0].x, page);
        job.nextPage();
    }
}

TEST(JobRecords, PagelessJobsIgnorePageSwitching) {
    ScopedPrefs prefs;
    Job job;
    job.addPolyline(line({{0, 0, 0}, {1, 0, 0}}), 1, 0, 0, 0);
    job.changed = false;
    job.firstPage();
    job.nextPage();
    EXPECT_EQ(job.polylines.count, 1u);
    EXPECT_FALSE(job.changed);
}

// Under the address sanitizer a line deleted twice, or not at all, fails the run.
TEST(JobRecords, DestroyingAJobFreesEveryLineOnce) {
    ScopedPrefs prefs;
    auto paged = std::make_unique<Job>();
    addTwoLinePages(*paged, 3);
    // The cut list now points at lines that a page holds too, while the contour added next belongs
    // to no page. Both kinds have to be freed exactly once.
    paged->nextPage();
    paged->addPolyline(line(kClockwiseSquare), -1, 0, 0, 0);
    paged.reset();

    auto unpaged = std::make_unique<Job>();
    unpaged->addPolyline(line(kClockwiseSquare), 1, 0, 0, 0);
    unpaged->addPolyline(line(kClockwiseSquare), -1, 0, 0, 0);
    unpaged->cnc_program =
        std::make_unique<CncProgram>("/nonexistent/none.cnc", nullptr, false, nullptr, false);
    unpaged.reset();
}

TEST(JobRecords, RingWalksLeaveTheCursorWhereItWas) {
    // The ring does not own what is appended to it, so the lines live here. Being declared first,
    // this vector is destroyed after the ring.
    std::vector<std::unique_ptr<Polyline>> owned;
    PolylineArray ring;
    EXPECT_EQ(ring.current(), nullptr);
    EXPECT_EQ(ring.next(), nullptr);
    for (int i = 0; i < 4; ++i) {
        owned.push_back(std::make_unique<Polyline>());
        owned.back()->id = i;
        ring.append(owned.back().get());
    }
    // Two steps take the cursor from id 0 to id 2. The walk starts there, wraps after id 3 and
    // ends at id 1.
    ring.next();
    ring.next();
    std::vector<int> walked;
    ring.walk([&](Polyline* polyline) { walked.push_back(polyline->id); });
    EXPECT_EQ(walked, (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(ring.current()->id, 2);
}

// A change makes the result of a run stale: a done job becomes an error one, while a ready job
// stays ready. In both cases the job's box is cleared and the changed flag is raised.
TEST(JobRecords, ChangesAfterARunMakeADoneJobAnErrorOne) {
    ScopedPrefs prefs;
    struct {
        const char* what;
        void (*change)(Job&);
    } changes[] = {
        {"moved",
         [](Job& job) {
             job.translate({5, -2, 1});
         }},
        {"marked changed", [](Job& job) { job.markChanged(); }},
    };
    for (const auto& c : changes) {
        for (int state : {kJobReady, kJobDone}) {
            Job job;
            job.addPolyline(line({{0, 0, 0}, {10, 0, 0}}), 1, 0, 0, 0);
            job.addPolyline(line(kClockwiseSquare), -1, 0, 0, 0);
            job.state = state;
            job.box_min = {1, 1, 1};
            job.box_max = {2, 2, 2};
            job.changed = false;
            c.change(job);
            EXPECT_EQ(job.state, state == kJobDone ? kJobError : state) << c.what;
            EXPECT_TRUE(samePoints({job.box_min, job.box_max}, {{}, {}})) << c.what;
            EXPECT_TRUE(job.changed) << c.what;
        }
    }
    Job job;
    job.addPolyline(line({{0, 0, 0}, {10, 0, 0}}), 1, 0, 0, 0);
    job.addPolyline(line(kClockwiseSquare), -1, 0, 0, 0);
    job.translate({5, -2, 1});
    EXPECT_TRUE(samePoints(pointsOf(*job.polylines[0]), {{5, -2, 1}, {15, -2, 1}}));
    EXPECT_TRUE(
        samePoints({job.polylines[0]->box_min, job.polylines[0]->box_max}, {{5, -2, 1}, {15, -2, 1}}));
    EXPECT_TRUE(samePoints(pointsOf(*job.contours[0]), kClockwiseSquare)) << "contours stay";
}

TEST(JobRecords, RewindMakesTheJobReadyAgain) {
    ScopedPrefs prefs;
    Job job;
    job.addPolyline(line({{0, 0, 0}, {10, 0, 0}}), 1, 0, 0, 0);
    job.polylines[0]->done = true;
    job.resume_length = 4;
    job.state = kJobError;
    job.rewind();
    EXPECT_FALSE(job.polylines[0]->done);
    EXPECT_EQ(job.resume_length, 0);
    EXPECT_EQ(job.state, kJobReady);
}

// An axis counts as used when its lowest and highest values differ. Staying at 5 is therefore no
// use, 0 to 90 is, and a NaN on either side counts too, as NaN is unequal to everything.
TEST(JobRecords, RotaryAxesAreUsedWhenTheProgramMovesThem) {
    ScopedPrefs prefs;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Job drawing;
    EXPECT_FALSE(drawing.usesAxisA() || drawing.usesAxisB() || drawing.usesAxisC());
    struct {
        double low, high;
        bool used;
    } cases[] = {{0, 0, false}, {5, 5, false}, {0, 90, true}, {nan, 0, true}, {0, nan, true}};
    for (const auto& c : cases) {
        Job job;
        job.cnc_program =
            std::make_unique<CncProgram>("/nonexistent/none.cnc", nullptr, false, nullptr, false);
        job.cnc_program->abc_min[1] = c.low;
        job.cnc_program->abc_max[1] = c.high;
        EXPECT_FALSE(job.usesAxisA());
        EXPECT_EQ(job.usesAxisB(), c.used) << c.low << " " << c.high;
        EXPECT_FALSE(job.usesAxisC());
    }
}

TEST(JobRecords, MirrorTurnsXAboutThePoint) {
    // The temporary vector is gone once this statement ends, so the constructor has to copy the
    // points rather than keep the pointer.
    Polyline polyline(3, Points{{1, 2, 3}, {10, -4, 0}, {-3, 0, 7}}.data());
    // Each x becomes 2 * 4 - x, so 1 turns into 7 and 10 into -2. The y and z of the point play no
    // part.
    polyline.mirrorX({4, 100, 100});
    EXPECT_TRUE(samePoints(pointsOf(polyline), {{7, 2, 3}, {-2, -4, 0}, {11, 0, 7}}));
    EXPECT_TRUE(samePoints({polyline.box_min, polyline.box_max}, {{-2, -4, 0}, {11, 2, 7}}));
}

TEST(JobRecords, AreasCanStopAtTheFirstLoop) {
    // The last side drops from (5, 10) to (5, -5) and crosses the first one at (5, 0). Over all
    // points the right-hand part counts +50 and the small triangle below the axis -12.5, which
    // gives 37.5. The 25 for the first loop matches the triangle (10, 0), (10, 10), (5, 10); the
    // crossing point is no corner of it.
    const Points crossing = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}, {5, -5, 0}};
    const Points plain = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    struct {
        const char* what;
        Points points;
        bool firstLoopOnly;
        double area;
    } cases[] = {
        {"all points", crossing, false, 37.5},
        {"first loop", crossing, true, 25},
        {"no crossing", plain, true, 100},
        {"clockwise", reversed(plain), false, -100},
    };
    for (const auto& c : cases) {
        Polyline polyline(int(c.points.size()), c.points.data());
        EXPECT_DOUBLE_EQ(polyline.signedArea(c.firstLoopOnly), c.area) << c.what;
    }
}

TEST(JobRecords, AppendedPointsKeepEarlierOnes) {
    Polyline polyline;
    for (int i = 0; i < 100; ++i) {
        polyline.appendPoint({double(i), 0, 0});
    }
    ASSERT_EQ(polyline.n_points, 100);
    EXPECT_LE(polyline.points.size(), 256u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(polyline.points[i].x, i);
    }
}

// Tables installed for one test: X blended by Y and Y blended by X, both bent, and Z of one row
// (which takes no part).
class CalibrationTables {
  public:
    CalibrationTables() {
        testsupport::writeFile(dir_.file("x.cal"), "0 0 0\n40 50 30\n100 100 100\n");
        testsupport::writeFile(dir_.file("y.cal"), "0 0 0\n50 45 60\n100 100 100\n");
        testsupport::writeFile(dir_.file("z.cal"), "0 0\n");
        x_ = std::make_unique<AxisCalibration>(dir_.file("x.cal"), 0, 100, 0, 100, 1.0);
        y_ = std::make_unique<AxisCalibration>(dir_.file("y.cal"), 0, 100, 0, 100, 1.0);
        z_ = std::make_unique<AxisCalibration>(dir_.file("z.cal"), 0, 100, 0, 1, 1.0);
        g_axis_calibration_x = x_.get();
        g_axis_calibration_y = y_.get();
        g_axis_calibration_z = z_.get();
    }
    ~CalibrationTables() {
        // The destructor body runs before the members are destroyed, so the globals stop pointing
        // at these tables before the tables are freed.
        g_axis_calibration_x = previous_[0];
        g_axis_calibration_y = previous_[1];
        g_axis_calibration_z = previous_[2];
    }
    AxisCalibration& x() { return *x_; }
    AxisCalibration& y() { return *y_; }

  private:
    // This initialiser runs before the constructor body, so it saves the pointers installed
    // earlier, not the ones set there.
    AxisCalibration* previous_[3] = {g_axis_calibration_x, g_axis_calibration_y, g_axis_calibration_z};
    TempDir dir_;
    std::unique_ptr<AxisCalibration> x_, y_, z_;
};

TEST(JobRecords, CalibrationMapsEachAxisFromTheUncalibratedPoint) {
    CalibrationTables tables;
    const Points original = {{20, 70, 3}, {45, 10, 0.5}, {150, 50, 2}};
    Polyline polyline(3, original.data());
    // Both corrections need the original pair. If y were looked up with an x already corrected, it
    // would use the wrong blend and miss the expected value.
    polyline.applyAxisCalibration();
    for (int i = 0; i < 3; ++i) {
        const point3d& p = original[i];
        EXPECT_DOUBLE_EQ(polyline.points[i].x, tables.x().correct(p.x, p.y)) << i;
        EXPECT_DOUBLE_EQ(polyline.points[i].y, tables.y().correct(p.y, p.x)) << i;
        EXPECT_EQ(polyline.points[i].z, p.z) << "a table of one row is not used";
    }
    EXPECT_NE(polyline.points[0].x, 20) << "the table bends x";
}

// Each axis is taken back through its table from the stored point, moved, and calibrated again from
// the moved point.
TEST(JobRecords, MovesHappenInUncalibratedCoordinates) {
    CalibrationTables tables;
    const point3d stored{20, 30, 1};
    Polyline polyline(1, &stored);
    polyline.translate({10, 5, 2});
    // The stored pair (20, 30) serves both inverse lookups, before either value moves. Each sum is
    // then calibrated with the other moved value as its partner.
    const double x = tables.x().uncorrect(20, 30) + 10, y = tables.y().uncorrect(30, 20) + 5;
    EXPECT_DOUBLE_EQ(polyline.points[0].x, tables.x().correct(x, y));
    EXPECT_DOUBLE_EQ(polyline.points[0].y, tables.y().correct(y, x));
    EXPECT_EQ(polyline.points[0].z, 3);
    EXPECT_NEAR(polyline.points[0].x, 30, 1.0) << "the round trip stays close to a plain move";
}

TEST(JobRecords, SplineBlendsBridgeWithMarkedPoints) {
    struct {
        point3d p3;
        int appended;
    } cases[] = {{{40, 10, 0}, 22}, {{60, 10, 0}, 30}};
    for (const auto& c : cases) {
        Polyline polyline;
        polyline.appendPoint({-10, 0, 2});
        // The added points have a growing x that stays below p3.x, so p3 itself is not appended.
        // Their z of -0.005 replaces the 2 given in the first three corners and marks them as
        // blend points.
        polyline.appendSplineBlend({0, 0, 2}, {10, 5, 2}, {30, 5, 2}, c.p3);
        ASSERT_EQ(polyline.n_points, 1 + c.appended) << c.p3.x;
        for (int i = 1; i < polyline.n_points; ++i) {
            EXPECT_EQ(polyline.points[i].z, -0.005) << i;
            EXPECT_GT(polyline.points[i].x, polyline.points[i - 1].x) << i;
            EXPECT_LT(polyline.points[i].x, c.p3.x) << i;
        }
    }
}

TEST(JobRecords, NormalizingGivesUnitLengthAboveTheTolerance) {
    point3d v{3, 0, 4};
    // The length is 5, which gives 0.6 and 0.8. A vector as short as 1e-7 is left untouched
    // instead of being divided by a length close to zero.
    normalizeVector(v);
    EXPECT_TRUE(samePoints({v}, {{0.6, 0, 0.8}}));
    point3d tiny{1e-7, 0, 0};
    normalizeVector(tiny);
    EXPECT_EQ(tiny.x, 1e-7);
}

TEST(JobRecords, StatesHaveTheirLabels) {
    const char* labels[] = {"Empty", "Ready", "Executing", "Error", "Done"};
    for (int state = kJobEmpty; state <= kJobDone; ++state) {
        EXPECT_STREQ(jobStateLabel(state), labels[state]);
    }
    EXPECT_STREQ(jobStateLabel(5), "");
}

// The report comes from destroying the job. It needs a state of executing or error, and either
// no_report or simulation suppresses it even then.
TEST(JobRecords, DiscardingARunningOrFailedJobReportsItCancelled) {
    struct {
        int state;
        bool noReport, simulation, reported;
    } cases[] = {
        {kJobEmpty, false, false, false},    {kJobReady, false, false, false},
        {kJobExecuting, false, false, true}, {kJobError, false, false, true},
        {kJobDone, false, false, false},     {kJobExecuting, true, false, false},
        {kJobError, false, true, false},
    };
    for (const auto& c : cases) {
        RecordingStatusReporter reporter;
        auto job = std::make_unique<Job>();
        std::snprintf(job->name, sizeof job->name, "job in state %d", c.state);
        job->state = c.state;
        job->no_report = c.noReport;
        job->simulation = c.simulation;
        job.reset();
        ASSERT_EQ(reporter.reports.size(), c.reported ? 1u : 0u) << c.state << c.noReport << c.simulation;
        if (c.reported) {
            EXPECT_EQ(reporter.reports[0].event, kJobCancelEvent);
            EXPECT_EQ(reporter.reports[0].controller, nullptr);
            EXPECT_EQ(reporter.reports[0].cause, -1);
        }
    }
}

// A replaced job lives on while a thread still holds it, and is discarded when that thread lets go.
TEST(JobRecords, AReplacedJobLastsWhileHeld) {
    RecordingStatusReporter reporter;
    auto running = std::make_shared<Job>();
    running->state = kJobExecuting;
    setCurrentJob(running);
    std::shared_ptr<Job> held = currentJob();
    running.reset();
    // Replacing drops the global's share, and running was reset above, so held is the only owner
    // left and nothing is reported yet.
    setCurrentJob(std::make_shared<Job>());
    EXPECT_NE(currentJob(), held);
    EXPECT_EQ(held->state, kJobExecuting);
    EXPECT_TRUE(reporter.reports.empty());
    // Letting go of the last share destroys the old job at once, and since it is still marked
    // executing that sends a report.
    held.reset();
    EXPECT_EQ(reporter.reports.size(), 1u);
    setCurrentJob(nullptr);
}

}  // namespace
