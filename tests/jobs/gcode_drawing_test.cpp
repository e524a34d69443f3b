/*
 * Feeds short G-code programs to the job's drawing reader and checks what comes out: points,
 * tools, speeds, compensation side, work offset and job state. The text goes in from memory, and
 * the reader is steered by preferences, so a test sets them before it reads. Arcs are checked
 * against a table of computed centres and sweeps; very long or unreadable programs are checked by
 * job state and, where one is given, point count.
 */
#include "config/toolbox_current.h"
#include "jobs/job.h"
#include "tests/jobs/import_testing.h"
#include "tests/support/control/scoped_prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include "tests/support/control/unowned.h"

namespace {

using importtesting::Line;
using importtesting::linesOf;
using importtesting::Points;
using importtesting::sameLines;
using testsupport::ScopedPrefs;

void readProgram(Job& job, const std::string& program) {
    importtesting::readText(job, program, &Job::readGcodeDrawing);
}

class GcodeDrawing : public testing::Test {
  protected:
    ScopedPrefs prefs_;
};

// A letter repeated within one line starts a further move: X1 Y1 X2 Y3 X4 gives (1, 1), (2, 3),
// (4, 3) under G90, but (1, 1), (3, 4), (7, 4) under G91, where the values add up. After a tool
// change the new line starts at the end of its first move, so the stretch from (10, 0) to (10, 10)
// is in neither line. G92 at (10, 10) makes that place zero, so X5 lies at 15.
TEST_F(GcodeDrawing, MovesMakeLines) {
    struct {
        const char* what;
        const char* program;
        bool compressRapids;
        std::vector<Line> lines;
    } cases[] = {
        {"a cutting run between rapids",
         "G0 X0 Y0\nG1 X10\nG1 Y10\nG0 X20\n",
         true,
         {{1, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}}}},
        {"the last rapid's point at the end",
         "G0 X0 Y0\nG1 X10\nG1 Y10\nG0 X20\n",
         false,
         {{1, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}}, {-1, {{20, 10, 0}}}}},
        {"a modal word ends its line", "G0 X0 Y0\nG90 X10\nG1 Y10\n", true, {{1, {{0, 0, 0}, {0, 10, 0}}}}},
        {"double rapids, compressed", "G0 X1 Y1\nG0 X2 Y2\nG1 X3\n", true, {{1, {{2, 2, 0}, {3, 2, 0}}}}},
        {"double rapids leave a point",
         "G0 X1 Y1\nG0 X2 Y2\nG1 X3\n",
         false,
         {{-1, {{1, 1, 0}}}, {1, {{2, 2, 0}, {3, 2, 0}}}}},
        {"T closes the run with the tool of the M word before it",
         "G0 X0 Y0\nG1 X10\nM45 T3\nG1 Y10\nX20\n",
         true,
         {{2, {{0, 0, 0}, {10, 0, 0}}}, {3, {{10, 10, 0}, {20, 10, 0}}}}},
        {"T-1 lines take the contour tool",
         "T-1\nG0 X0 Y0\nG1 X10\nG0 X0\n",
         true,
         {{-1, {{0, 0, 0}, {10, 0, 0}}}}},
        {"G20 inches", "G20\nG0 X0 Y0\nG1 X1 Z-0.5\n", true, {{1, {{0, 0, 0}, {25.4, 0, -12.7}}}}},
        {"several X words under G90",
         "G0 X0 Y0\nG1 X1 Y1 X2 Y3 X4\n",
         true,
         {{1, {{0, 0, 0}, {1, 1, 0}, {2, 3, 0}, {4, 3, 0}}}}},
        {"several X words under G91",
         "G0 X0 Y0\nG91\nG1 X1 Y1 X2 Y3 X4\nG1 X1\n",
         true,
         {{1, {{0, 0, 0}, {1, 1, 0}, {3, 4, 0}, {7, 4, 0}, {8, 4, 0}}}}},
        {"comments, dwells and blank lines",
         "%\nG0 X0 Y0 (X9 Y9)\n\nG4 P1\nG1 X5\n",
         true,
         {{1, {{0, 0, 0}, {5, 0, 0}}}}},
        {"G92 moves the origin", "G0 X10 Y10\nG92 X0 Y0\nG1 X5\n", true, {{1, {{10, 10, 0}, {15, 10, 0}}}}},
        {"NaN coordinates keep the axis",
         "G0 X0 Y0\nG1 XNAN Y5\nG1 X1e999 Y6\n",
         true,
         {{1, {{0, 0, 0}, {0, 5, 0}, {0, 6, 0}}}}},
    };
    for (const auto& c : cases) {
        prefs_->compress_cnc_rapids = c.compressRapids;
        Job job;
        readProgram(job, c.program);
        std::vector<Line> lines = linesOf(job.polylines);
        // The job keeps contours in a list of their own; appending them lets one table expect both
        // kinds, polylines first.
        for (const Line& contour : linesOf(job.contours)) {
            lines.push_back(contour);
        }
        EXPECT_TRUE(sameLines(lines, c.lines)) << c.what;
        EXPECT_EQ(job.state, kJobReady) << c.what;
    }
}

TEST_F(GcodeDrawing, FeedsSidesAndWorkOffsets) {
    prefs_->cnc_coordsys[2] = {100, 0, 0};
    Job job;
    // F and V count per minute and the stored speeds per second, so F600 gives 10 and V120 gives
    // 2. After G20 the words are inches: F60 gives 25.4 and X2 is 50.8 plus the origin's 100. The
    // rapid to X5 came before G20, so the second line starts at 105.
    readProgram(job, "G55 X7\nG0 X0 Y0\nG42\nG1 X1 F600 V120\nG0 X5\nG20\nG41 G1 X1\nG1 X2 F60\n");
    ASSERT_EQ(job.polylines.count, 2u);
    const Polyline& first = *job.polylines[0];
    EXPECT_EQ(first.points[0].x, 100) << "G55's origin, the rest of its line ignored";
    EXPECT_EQ(first.speed, 10);
    EXPECT_EQ(first.v_speed, 2);
    EXPECT_EQ(first.comp_side, 1);
    EXPECT_EQ(first.work_offset, 2);
    const Polyline& second = *job.polylines[1];
    ASSERT_EQ(second.n_points, 2) << "the G1 after G41 on its line never moved";
    EXPECT_EQ(second.points[0].x, 105);
    EXPECT_NEAR(second.points[1].x, 2 * 25.4 + 100, 1e-12);
    EXPECT_NEAR(second.speed, 25.4, 1e-12);
    EXPECT_EQ(second.comp_side, -1);
}

TEST_F(GcodeDrawing, WarehouseToolWords) {
    ToolBoxTable toolbox;
    // T8 has a holder and becomes tool 3, with 8 kept beside it; T2 is given none here and stays
    // tool 2.
    toolbox.entries[8 - ToolBoxTable::kFirstToolNumber].holder = 3;
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    setCurrentToolbox(testsupport::unowned(&toolbox));
    prefs_->use_toolbox = true;
    Job job;
    readProgram(job, "T8\nG0 X0 Y0\nG1 X1\nT2\nG1 X2\nG1 X3\nG0 X0\n");
    // Put back before the first ASSERT, which may leave the test early; the shared pointer does
    // not own toolbox, a local that ends with the test.
    setCurrentToolbox(previous);
    ASSERT_EQ(job.polylines.count, 2u);
    EXPECT_EQ(job.polylines[0]->tool, 3);
    EXPECT_EQ(job.polylines[0]->toolbox_tool, 8);
    EXPECT_EQ(job.polylines[1]->tool, 2);
    EXPECT_EQ(job.polylines[1]->toolbox_tool, 0);
}

// The arcs table: plane, G code, start, end, I J K, R (0: by centre), then the centre, radius and
// signed sweep that numpy computed for it (data/gcode_arcs_reference.py).
struct ArcCase {
    int plane, code;
    point3d start, end, offset;
    double r;
    point3d centre;
    double radius, sweep;
};

std::vector<ArcCase> readArcTable() {
    std::ifstream file(std::string(JOBS_TEST_DIR) + "/data/gcode_arcs_reference.txt");
    std::vector<ArcCase> cases;
    ArcCase c;
    // The fields follow the order of the table's columns. Reading stops at the end or at the first
    // row that does not parse, and a table that cannot be opened gives no cases, which the size
    // check in the test catches.
    while (file >> c.plane >> c.code >> c.start.x >> c.start.y >> c.start.z >> c.end.x >> c.end.y >>
           c.end.z >> c.offset.x >> c.offset.y >> c.offset.z >> c.r >> c.centre.x >> c.centre.y >>
           c.centre.z >> c.radius >> c.sweep) {
        cases.push_back(c);
    }
    return cases;
}

// In-plane coordinates as the arc is turned about the plane's normal (XY, ZX, YZ).
void inPlane(int plane, const point3d& p, double& u, double& v) {
    // Z comes before X in the second row because turning Z towards X is counter-clockwise about
    // +Y, which keeps positive angles in the same sense in all three planes.
    const double coordinates[3][2] = {{p.x, p.y}, {p.z, p.x}, {p.y, p.z}};
    u = coordinates[plane][0];
    v = coordinates[plane][1];
}

TEST_F(GcodeDrawing, ArcsEndWhereProgrammed) {
    const std::vector<ArcCase> cases = readArcTable();
    ASSERT_GE(cases.size(), 30u);
    for (const ArcCase& c : cases) {
        std::ostringstream program;
        // 17 digits bring a double back unchanged; the default of 6 could miss the tolerance of
        // 1e-9.
        program.precision(17);
        program << "G" << 17 + c.plane << "\nG0 X" << c.start.x << " Y" << c.start.y << " Z" << c.start.z
                << "\nG" << c.code << " X" << c.end.x << " Y" << c.end.y << " Z" << c.end.z;
        if (c.r != 0) {
            program << " R" << c.r;
        } else {
            program << " I" << c.offset.x << " J" << c.offset.y << " K" << c.offset.z;
        }
        program << "\nG0 X0 Y0 Z0\n";
        Job job;
        readProgram(job, program.str());
        ASSERT_EQ(job.polylines.count, 1u) << program.str();
        const Points points = importtesting::pointsOf(*job.polylines[0]);
        const point3d& last = points.back();
        EXPECT_NEAR(last.x, c.end.x, 1e-9) << program.str();
        EXPECT_NEAR(last.y, c.end.y, 1e-9) << program.str();
        EXPECT_NEAR(last.z, c.end.z, 1e-9) << program.str();
        double cu, cv;
        inPlane(c.plane, c.centre, cu, cv);
        double turned = 0, previous = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            double u, v;
            inPlane(c.plane, points[i], u, v);
            EXPECT_NEAR(std::hypot(u - cu, v - cv), c.radius, 1e-9) << program.str() << " point " << i;
            const double angle = std::atan2(v - cv, u - cu);
            // remainder folds the step into -pi to pi, so going from 170 to -170 degrees counts as
            // 20, not -340. The steps add up to the signed sweep, even for a full turn, as long as
            // neighbouring points lie less than half a turn apart.
            turned += i ? std::remainder(angle - previous, 2 * M_PI) : 0;
            previous = angle;
        }
        EXPECT_NEAR(turned, c.sweep, 1e-9) << program.str();
    }
}

TEST_F(GcodeDrawing, HostileProgramsLoad) {
    std::string longRun = "G0 X0 Y0\n";
    // With the rapid's start point the whole run would have 70,001 points.
    for (int i = 1; i <= 70000; ++i) {
        longRun += "G1 X" + std::to_string(i) + "\n";
    }
    const std::string longLine = "G0 X0 Y0\nG1 X" + std::string(100000, '1') + "\nG1 X5\n";
    const struct {
        const char* what;
        std::string program;
        int points;  // of the last line; 0: any
        int state;
    } cases[] = {
        // Its bytes hold parameters among axis words: a move it cannot read refuses it.
        {"binary garbage", importtesting::garbageBytes(200000), 0, kJobEmpty},
        {"a 70,000-point run stops at 65,536", longRun, 65536, kJobReady},
        {"a 100,000-character line", longLine, 0, kJobReady},
        {"NaN words everywhere", "G0 X0 Y0\nG2 XNAN YNAN INAN JNAN\nG3 X1 Y1 RNAN\nFNAN TNAN MNAN GNAN\n", 0,
         kJobReady},
    };
    for (const auto& c : cases) {
        Job job;
        readProgram(job, c.program);
        EXPECT_EQ(job.state, c.state) << c.what;
        if (c.points) {
            ASSERT_EQ(job.polylines.count, 1u) << c.what;
            EXPECT_EQ(job.polylines[0]->n_points, c.points) << c.what;
        }
    }
}

}  // namespace
