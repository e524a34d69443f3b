// Drawings written as real ones are (closed outlines of 32 points, rational and fit-point splines,
// solids, padding after the end, comments, paper space, plots with pen-up moves, labels and polyline
// encoding) are cut as they are drawn: the length and lines ezdxf's reading or the plot's geometry
// gives, or, when nothing can be cut, an empty job and a log line naming the file and the reason.
#include "config/toolbox_current.h"
#include "jobs/job.h"
#include "tests/jobs/dxf_import_testing.h"
#include "tests/jobs/import_testing.h"
#include "tests/jobs/real_drawings_testing.h"
#include "tests/support/jobs/fake_shared_area_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

using realdrawings::Drawing;

constexpr double kLengthShare = 0.005;   // of the reference length
constexpr double kShapeDistance = 0.03;  // mm: the chord tolerance and the reference's own

class RealDrawings : public dxftesting::DxfImportTest {
  protected:
    RealDrawings() { std::snprintf(prefs_->dxf2xml_cmd, sizeof prefs_->dxf2xml_cmd, "%s", DXF2XML_PATH); }
};

double cutLength(const PolylineArray& lines) {
    double length = 0;
    for (unsigned i = 0; i < lines.count; ++i) {
        length += lines[i]->length(true);
    }
    return length;
}

double distanceToSegment(const point3d& p, const point3d& a, const point3d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, squared = dx * dx + dy * dy;
    const double t = squared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The farthest any point of one path lies from the other path.
double farthestFrom(const std::vector<point3d>& points, const std::vector<point3d>& path) {
    double farthest = 0;
    for (const point3d& p : points) {
        double nearest = INFINITY;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            nearest = std::min(nearest, distanceToSegment(p, path[i], path[i + 1]));
        }
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

TEST_F(RealDrawings, AreCutAsDrawnOrRefusedWithTheirReason) {
    const std::vector<Drawing> drawings = realdrawings::drawings();
    ASSERT_EQ(drawings.size(), 11u);
    for (const Drawing& drawing : drawings) {
        const std::string path = realdrawings::pathOf(drawing.file);
        const auto job = Job::fromFile(path.c_str());
        if (drawing.refused) {
            EXPECT_EQ(job->state, kJobEmpty) << drawing.file;
            const std::string line =
                "Job '" + path + "': nothing to cut or run was read: " + drawing.reason + ".\n";
            EXPECT_NE(log_.text().find(line), std::string::npos) << line << log_.text();
            continue;
        }
        EXPECT_EQ(job->state, kJobReady) << drawing.file;
        EXPECT_NEAR(cutLength(job->polylines), drawing.length, drawing.length * kLengthShare) << drawing.file;
        EXPECT_EQ(int(job->polylines.count), drawing.lines) << drawing.file;
    }
}

TEST_F(RealDrawings, SplinesFollowTheCurvesTheyDefine) {
    for (const char* file : {"spline_controls.dxf", "spline_fit_points.dxf"}) {
        const auto job = import(realdrawings::pathOf(file));
        const auto curves = realdrawings::referenceCurves(file);
        ASSERT_EQ(job->polylines.count, curves.size()) << file;
        for (size_t i = 0; i < curves.size(); ++i) {
            const importtesting::Points cut = importtesting::pointsOf(*job->polylines[i]);
            EXPECT_LT(farthestFrom(cut, curves[i]), kShapeDistance) << file << " curve " << i;
            EXPECT_LT(farthestFrom(curves[i], cut), kShapeDistance) << file << " curve " << i;
        }
    }
}

TEST_F(RealDrawings, WhatWasNotReadIsSaid) {
    const struct {
        const char* what;
        const char* filter;
        std::string file, text;
        int state;
        std::string line;
    } cases[] = {
        {"a filter that fails", "false", "bytes_after_eof.dxf", "", kJobEmpty,
         "nothing to cut or run was read: the DXF filter 'false' failed on it.\n"},
        {"polyline encoding amid lines", DXF2XML_PATH, "", "IN;SP1;PU0,0;PD1000,0;PU;PE7<=_~;PU;\n",
         kJobReady, "warning: HPGL/2 polyline encoding (PE) is not read.\n"},
    };
    for (const auto& c : cases) {
        std::snprintf(prefs_->dxf2xml_cmd, sizeof prefs_->dxf2xml_cmd, "%s", c.filter);
        std::string path = realdrawings::pathOf(c.file);
        if (c.file.empty()) {
            path = dir_.file("plot");
            ASSERT_TRUE(testsupport::writeFile(path, c.text));
        }
        const auto job = Job::fromFile(path.c_str());
        EXPECT_EQ(job->state, c.state) << c.what;
        EXPECT_NE(log_.text().find("Job '" + path + "': " + c.line), std::string::npos)
            << c.what << log_.text();
    }
}

// The master's warehouse tool is cut by its holder only when the entry names one: otherwise the
// holder number would make a closed line a contour (-1) or name a head tool the machine lacks.
TEST_F(RealDrawings, MastersWarehouseToolNeedsAHolder) {
    prefs_->tool_measuring_spindle_nr = 3;
    ToolBoxTable warehouse;
    warehouse.entries[1].holder = 4;   // tool 7
    warehouse.entries[2].holder = -1;  // tool 8
    warehouse.entries[3].holder = 17;  // tool 9
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    setCurrentToolbox(testsupport::unowned(&warehouse));
    testsupport::FakeSharedAreaClient master;
    for (int tool : {7, 8, 9}) {
        master.master_polylines.push_back(
            {tool, -1, tool, 10, {{0, 0, 0}, {50, 0, 0}, {50, 20, 0}, {0, 0, 0}}});
    }
    const auto job = Job::fromMaster(1);
    setCurrentToolbox(previous);
    ASSERT_EQ(job->polylines.count, 3u);
    EXPECT_EQ(job->contours.count, 0u);
    const int expected[][2] = {{4, 7}, {3, 0}, {3, 0}};  // head tool, warehouse tool
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(job->polylines[i]->tool, expected[i][0]) << i;
        EXPECT_EQ(job->polylines[i]->toolbox_tool, expected[i][1]) << i;
    }
}

}  // namespace
