/*
 * Feeds short HPGL texts to Job::readHpgl and compares the lines that come out, point by point,
 * with hand-worked ones. The fixture first sets the resolution and a pen-to-tool table in the
 * preferences, then each test reads its plot into a fresh Job through a temporary file. From there
 * the tests look at the cut list, at the pages, or at a plot that the program's own writer made.
 * Preferences must be set before the read, because the reader turns units into millimetres and
 * pens into tools as it loads.
 */
#include "converter/hpgl_writer.h"
#include "jobs/job.h"
#include "tests/jobs/import_testing.h"
#include "tests/support/control/scoped_prefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

using importtesting::Line;
using importtesting::linesOf;
using importtesting::Points;
using importtesting::sameLines;
using testsupport::ScopedPrefs;
using testsupport::TempDir;

// 40 plotter units are 1 mm at this resolution.
constexpr double kResolution = 1016;

// readText asserts that the file was written, but a failed ASSERT leaves only that helper. The
// test then goes on with an unread job and fails at its own comparison.
void readPlot(Job& job, const std::string& plot) {
    importtesting::readText(job, plot, &Job::readHpgl);
}

class JobHpgl : public testing::Test {
  protected:
    JobHpgl() {
        prefs_->plt_file_resolution = kResolution;
        // The formula alone would give pen 3 tool 4, so the exception makes pens 3 and 4 share
        // tool 5. Pens 5 to 8 get tools 1, 2, 3 and 4.
        for (int pen = 1; pen <= 8; ++pen) {
            prefs_->hpgl_pens[pen] = pen == 3 ? 5 : 1 + pen % 5;  // pen 1: tool 2, 2: 3, 3: 5, 4: 5...
        }
    }

    ScopedPrefs prefs_;
};

TEST_F(JobHpgl, InstructionsMakeLines) {
    // Expected points are plotter units divided by 40, so PU100,100 becomes (2.5, 2.5). A plot
    // that selects no pen draws with pen 1, hence tool 2. In the PR case the pen goes to (40,40),
    // then by (40,0) to (80,40) and by (0,40) to (80,80), before PA makes 0,0 the origin again.
    struct {
        const char* what;
        const char* plot;
        std::vector<Line> lines;
    } cases[] = {
        {"one pen-down run of pen 2",
         "IN;SP2;PU100,100;PD200,100,200,200;PU;",
         {{3, {{2.5, 2.5, 0}, {5, 2.5, 0}, {5, 5, 0}}}}},
        {"a dot where the pen went down", "PU10,10;PD;PU;", {{2, {{0.25, 0.25, 0}}}}},
        {"no dot where it did not", "PU10,10;PU;", {}},
        {"SP9 is pen 1", "SP9;PU0,0;PD40,0;", {{2, {{0, 0, 0}, {1, 0, 0}}}}},
        {"SP flushes with the pen before it", "SP3;PU0,0;PD40,0;SP2;", {{5, {{0, 0, 0}, {1, 0, 0}}}}},
        {"SP without a number is pen 1", "SP3;SP;PU0,0;PD40,0;", {{2, {{0, 0, 0}, {1, 0, 0}}}}},
        {"a blank before PD drops it", "PU0,0; PD40,0;", {}},
        {"a blank after ';' drops the next instruction",
         "PU0,0;PD40,0; PD80,0;",
         {{2, {{0, 0, 0}, {1, 0, 0}}}}},
        {"names in either case, line feeds end instructions",
         "pu0,0\npd40,0\n",
         {{2, {{0, 0, 0}, {1, 0, 0}}}}},
        {"PR stays until PA",
         "PR;PU40,40;PD40,0,0,40;PA;PD0,0;",
         {{2, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {0, 0, 0}}}}},
        {"PU and PD take PA and PR", "PUPR40,40;PDPR40,0;PDPA0,0;", {{2, {{1, 1, 0}, {2, 1, 0}, {0, 0, 0}}}}},
        {"a comma after the name is a blank", "PU,40,40;PD,80,40;", {{2, {{1, 1, 0}, {2, 1, 0}}}}},
        {"AR about the last point adds nothing", "PU0,0;PD400,0;AR0,0,90;", {{2, {{0, 0, 0}, {10, 0, 0}}}}},
        {"a NaN ends the coordinates", "PU0,0;PD40,0,nan,40,80,80;", {{2, {{0, 0, 0}, {1, 0, 0}}}}},
        {"so does infinity", "PU0,0;PD40,0,1e999,40;", {{2, {{0, 0, 0}, {1, 0, 0}}}}},
        {"IP and SC are ignored",
         "IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD40,0;",
         {{2, {{0, 0, 0}, {1, 0, 0}}}}},
        {"a run ends at the end of the file", "PU0,0;PD40,0", {{2, {{0, 0, 0}, {1, 0, 0}}}}},
    };
    for (const auto& c : cases) {
        Job job;
        readPlot(job, c.plot);
        EXPECT_TRUE(sameLines(linesOf(job.polylines), c.lines)) << c.what;
        // The job must end up ready even when the plot draws nothing or its coordinates break off
        // at a NaN.
        EXPECT_EQ(job.state, kJobReady) << c.what;
    }
}

// Every point of the arc lies on the circle about the centre, and the run turns by the sweep.
void expectArc(const Points& points, size_t from, const point3d& centre, double radius, double sweep) {
    // Summing the turn between neighbouring points shows direction and full circles, which the end
    // point alone cannot: a circle ends where it began.
    double turned = 0;
    for (size_t i = from; i < points.size(); ++i) {
        EXPECT_NEAR(std::hypot(points[i].x - centre.x, points[i].y - centre.y), radius, 1e-9) << i;
        if (i > from) {
            const double a0 = std::atan2(points[i - 1].y - centre.y, points[i - 1].x - centre.x);
            const double a1 = std::atan2(points[i].y - centre.y, points[i].x - centre.x);
            // The remainder folds each step into -pi to pi, so passing atan2's jump from pi to -pi
            // does not count as a whole turn. This holds only while neighbouring points are less
            // than half a turn apart.
            turned += std::remainder(a1 - a0, 2 * M_PI);
        }
    }
    EXPECT_NEAR(turned, sweep, 1e-9);
}

TEST_F(JobHpgl, ArcsAndCircles) {
    // For AR the centre is relative to the pen: from 400 by -400 gives 0, so the radius is 400 /
    // 40 = 10 mm and 90 degrees end at (0, 10). For CI the pen itself is the centre, and the run
    // starts one radius to its left, at 10 - 5 = 5 mm.
    struct {
        const char* what;
        const char* plot;
        point3d centre;
        double radius;
        double sweep;
        point3d end;
    } cases[] = {
        {"AR a quarter about the point 10 mm left",
         "PU400,0;PD;AR-400,0,90;",
         {0, 0, 0},
         10,
         M_PI / 2,
         {0, 10, 0}},
        {"AA clockwise", "PU400,0;PD;AA0,0,-180;", {0, 0, 0}, 10, -M_PI, {-10, 0, 0}},
        {"CI a full circle from the left", "PU400,400;CI200;", {10, 10, 0}, 5, 2 * M_PI, {5, 10, 0}},
    };
    for (const auto& c : cases) {
        Job job;
        readPlot(job, c.plot);
        ASSERT_EQ(job.polylines.count, 1u) << c.what;
        const Points points = importtesting::pointsOf(*job.polylines[0]);
        expectArc(points, 0, c.centre, c.radius, c.sweep);
        EXPECT_NEAR(points.back().x, c.end.x, 1e-9) << c.what;
        EXPECT_NEAR(points.back().y, c.end.y, 1e-9) << c.what;
    }
    Job job;
    readPlot(job, "PU400,0;PD;AR-400,0,90;PD800,0;");
    ASSERT_EQ(job.polylines.count, 1u);
    EXPECT_NEAR(importtesting::pointsOf(*job.polylines[0]).back().x, 20, 1e-9)
        << "an arc leaves the pen position where it was";
}

TEST_F(JobHpgl, PagesAndTheWorkOrigin) {
    prefs_->default_coordsys = 2;
    prefs_->cnc_coordsys[2] = {100, 200, 3};
    Job job;
    readPlot(job, "PG;PU0,0;PD40,0;PG;PG;PU0,0;PD0,40;PG;PU0,0;PD40,40;");
    // Four PG instructions give three pages, since nothing is drawn between the two in the middle
    // and an empty stretch makes no page.
    ASSERT_EQ(job.pages.count, 3);
    const point3d ends[] = {{101, 200, 3}, {100, 201, 3}, {101, 201, 3}};
    JobPage* page = job.pages.currentPage();
    EXPECT_EQ(page, JobPageList::data_of(job.pages.first)) << "the first page is current";
    EXPECT_EQ(job.polylines.count, 1u);
    // The job's cut list and the current page point to the same Polyline object, not to equal
    // copies.
    EXPECT_EQ(job.polylines[0], page->polylines[0]);
    col_list_node* node = job.pages.first;
    for (const point3d& end : ends) {
        const JobPage* each = JobPageList::data_of(node);
        ASSERT_EQ(each->polylines.count, 1u);
        const Points points = importtesting::pointsOf(*each->polylines[0]);
        // Both sides are given tool 3, so only the points are compared here.
        EXPECT_TRUE(sameLines({{3, points}}, {{3, {{100, 200, 3}, end}}}));
        node = node->next;
    }

    // Without a PG the lines go to the cut list alone, still shifted by the work origin.
    Job unpaged;
    readPlot(unpaged, "PU0,0;PD40,0;");
    EXPECT_EQ(unpaged.pages.count, 0);
    EXPECT_TRUE(sameLines(linesOf(unpaged.polylines), {{2, {{100, 200, 3}, {101, 200, 3}}}}));
}

TEST_F(JobHpgl, PenToToolTable) {
    prefs_->import_tool_table_enabled = true;
    Job none;
    readPlot(none, "SP2;PU0,0;PD40,0;");
    EXPECT_EQ(none.polylines.count, 0u) << "no active row";

    // With the table enabled its rows replace hpgl_pens: pen 2 gets tool 4 instead of 3, and the
    // line of pen 1 is dropped because no row takes it.
    ImportToolRow& row = prefs_->import_tool_table->rows[0];
    row.active = true;
    row.pen_nr = 2;
    row.tool_nr = 4;
    row.depth = 2;
    prefs_->home_pos.z = 10;
    prefs_->default_coordsys = 1;
    prefs_->cnc_coordsys[1] = {5, 0, 0};
    Job job;
    readPlot(job, "SP1;PU0,0;PD40,0;SP2;PU0,0;PD40,0;");
    EXPECT_TRUE(sameLines(linesOf(job.polylines), {{4, {{5, 0, -2}, {6, 0, -2}}}}))
        << "home above the origin turns the depth down";

    // The row and the origin stay as set above, so only the side on which home lies changes, and
    // the depth of 2 turns from -2 to 2.
    prefs_->home_pos.z = -10;
    Job below;
    readPlot(below, "SP2;PU0,0;PD40,0;");
    EXPECT_TRUE(sameLines(linesOf(below.polylines), {{4, {{5, 0, 2}, {6, 0, 2}}}}));
}

TEST_F(JobHpgl, KelvanesPlotsReadBack) {
    const point3d square[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const point3d stroke[] = {{2.5, 5, 0}, {7.5, 5, 0}};
    col_list<VCnvPolyline> lines;
    VCnvPolyline first(5, square), second(2, stroke);
    first.setPen(3);
    second.setPen(2);
    lines.append(&first);
    lines.append(&second);
    TempDir dir;
    const std::string path = dir.file("kelvane.plt");
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    cnvWriteHpglPolylines(file, lines);
    fclose(file);
    // The list points to first and second, which are declared after it and so are destroyed before
    // it. It has to let go of them while they still exist.
    lines.clear();
    // Makes sure that the read below really meets carriage returns before its line feeds.
    ASSERT_NE(testsupport::readFile(path).find("\r\n"), std::string::npos);

    prefs_->plt_file_resolution = 1016;
    Job job;
    job.readHpgl(path.c_str());
    EXPECT_TRUE(sameLines(linesOf(job.polylines),
                          {{5, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {0, 0, 0}}},
                           {3, {{2.5, 5, 0}, {7.5, 5, 0}}}}))
        << "a closed line is written with its first point once more";
}

TEST_F(JobHpgl, ManyLinesLeaveTheListAtItsUsualSize) {
    std::string plot;
    for (int i = 0; i < 1000; ++i) {
        plot += "PU0," + std::to_string(i) + ";PD40," + std::to_string(i) + ";";
    }
    Job job;
    readPlot(job, plot);
    ASSERT_EQ(job.polylines.count, 1000u);
    // The exact capacity is checked so that spare room left over from filling the list would show.
    EXPECT_EQ(job.polylines.capacity, 1008);
    EXPECT_TRUE(job.polylines.shrink);
    EXPECT_NEAR(job.polylines[999]->points[0].y, 999 * 0.025, 1e-12);
}

TEST_F(JobHpgl, HostilePlotsLoad) {
    // With its starting point this run would have 70,001 points. The surplus is dropped and does
    // not begin a second line.
    std::string longRun = "PU0,0;";
    for (int i = 1; i <= 70000; ++i) {
        longRun += "PD" + std::to_string(i) + ",0;";
    }
    // The start and these two PD instructions may give only two points in all, so the huge number
    // must not become a point of its own.
    const std::string longInstruction = "PU0,0;PD" + std::string(100000, '4') + ",0;PD40,0;";
    const struct {
        const char* what;
        std::string plot;
        unsigned lines;
        int points;  // of the first line
    } cases[] = {
        {"binary garbage", importtesting::garbageBytes(200000), 0, 0},
        {"a 70,000-point run stops at 65,536", longRun, 1, 65536},
        {"a 100,000-character instruction", longInstruction, 1, 2},
        {"a sweep of 1e300 degrees fills the run and stops", "PU40,0;PD;AA0,0,1e300;", 1, 65536},
        {"NaN coordinates and arcs", "PU0,0;PDnan,nan;AAnan,0,90;CInan;", 1, 1},
    };
    for (const auto& c : cases) {
        Job job;
        readPlot(job, c.plot);
        if (c.lines == 0) {
            continue;  // whatever garbage draws, it loads
        }
        // Has to stop the test on a wrong count, because the next line reads the first polyline.
        ASSERT_EQ(job.polylines.count, c.lines) << c.what;
        EXPECT_EQ(job.polylines[0]->n_points, c.points) << c.what;
    }
}

}  // namespace
