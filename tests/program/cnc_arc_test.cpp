/*
 * Checks how circular moves are turned into short straight ones. An arc's signed angle is worked
 * out first, then points are spread over that angle into the record's point buffer, and a centre
 * can also be derived from a radius. Plane and direction are state on the record rather than
 * arguments, so the helpers set them before each calculation. Expected results come from a table
 * file, from step sizes and from small cases worked by hand.
 */
#include "tests/program/cnc_testing.h"
#include "tests/program/path_point_testing.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

class CncArc : public CncProgramTest {
  protected:
    CncArc() : record(program()) {}

    // The points the arc adds after its start, in plane (0 XY, 1 XZ, 2 YZ) and mode (2 or 3).
    std::vector<PathPoint> cut(int plane, int mode, const PathPoint& start, const point3d& centre,
                               const PathPoint& end) {
        record->plane = plane;
        record->motion_mode = mode;
        // The start occupies slot 0 and the count goes back to 1, so the arc continues from it and
        // points of an earlier cut are dropped.
        record->point_buffer.points[0] = start;
        record->point_buffer.count = 1;
        record->appendArc(centre, record->arcSweep(xyz(start), centre, xyz(end)), end);
        // Slot 0 is skipped because it holds the start. If the arc added nothing, the count is
        // still 1 and the result is empty.
        const PathPoint* p = record->point_buffer.points.data();
        return std::vector<PathPoint>(p + 1, p + record->point_buffer.count);
    }

    // Gives the angle alone, without adding points. It is negative for mode 2 and positive for
    // mode 3.
    double sweep(int plane, int mode, const point3d& s, const point3d& c, const point3d& e) {
        record->plane = plane;
        record->motion_mode = mode;
        return record->arcSweep(s, c, e);
    }

    std::unique_ptr<CncProgram> record;
};

TEST_F(CncArc, PointsEqualTheReferenceTable) {
    std::ifstream table(std::string(PROGRAM_TEST_DATA) + "/arc_points.txt");
    ASSERT_TRUE(table);
    std::string line;
    std::vector<PathPoint> expected, got;
    int arcs = 0;
    auto compare = [&] {
        // An ASSERT inside a lambda leaves the lambda and not the test. A wrong count therefore
        // skips this arc's points, which also keeps the indexing in range, and the next arc is
        // still checked.
        ASSERT_EQ(got.size(), expected.size()) << "arc " << arcs;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << "arc " << arcs << " point " << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << "arc " << arcs << " point " << i;
            EXPECT_NEAR(got[i].z, expected[i].z, 1e-9) << "arc " << arcs << " point " << i;
            EXPECT_NEAR(got[i].a, expected[i].a, 1e-9) << "arc " << arcs << " point " << i;
        }
    };
    while (std::getline(table, line)) {
        std::istringstream in(line);
        if (line.compare(0, 4, "arc ") == 0) {
            // A header line ends the arc before it, and the first header has none to compare.
            if (arcs++ > 0) {
                compare();
            }
            std::string word;
            int plane, mode;
            point3d s, c;
            PathPoint e;
            in >> word >> plane >> mode >> s.x >> s.y >> s.z >> c.x >> c.y >> c.z >> e.x >> e.y >> e.z >> e.a;
            got = cut(plane, mode, point(s.x, s.y, s.z), c, e);
            expected.clear();
        } else {
            PathPoint p;
            in >> p.x >> p.y >> p.z >> p.a;
            expected.push_back(p);
        }
    }
    // No header follows the last arc, so it is compared here.
    compare();
    // Guards against an empty or shortened table, which would otherwise pass.
    EXPECT_EQ(arcs, 7);
}

// Quarter circles counter-clockwise from (R, 0): the step angle and the number of points between
// the ends. A short arc keeps 8 steps.
TEST_F(CncArc, StepFollowsTheRadiusAndTheSweep) {
    // In each row the count is sweep / step, rounded, less one. For radius 10 that is 1.5708 /
    // 0.04 = 39.27, so 38 points lie between the ends. The last is at 1.52, since another at 1.56
    // would almost touch the end.
    const struct {
        double radius, sweep, step;
        size_t between;
    } cases[] = {{10, M_PI / 2, 0.04, 38},
                 {30, M_PI / 2, 0.02, 78},
                 {150, M_PI / 2, 0.004, 392},
                 {10, 0.1, 0.1 / 8.1, 7}};
    for (const auto& c : cases) {
        const PathPoint end = point(c.radius * std::cos(c.sweep), c.radius * std::sin(c.sweep), 0);
        const auto points = cut(0, 3, point(c.radius, 0, 0), {0, 0, 0}, end);
        ASSERT_EQ(points.size(), c.between + 1) << c.radius;
        for (size_t k = 0; k < c.between; ++k) {
            EXPECT_NEAR(std::atan2(points[k].y, points[k].x), (k + 1) * c.step, 1e-12) << c.radius;
        }
        // Exact equality: the end is stored as given and not computed from the angle, so rounding
        // cannot build up from one move to the next.
        EXPECT_EQ(points.back().x, end.x);
        EXPECT_EQ(points.back().y, end.y);
    }
    const auto quarter = cut(0, 3, point(10, 0, 0), {0, 0, 0}, point(0, 10, 0));
    EXPECT_NEAR(std::atan2(quarter[37].y, quarter[37].x), 1.52, 1e-12);
}

TEST_F(CncArc, SweepTakesTheDirectionOfTheCode) {
    // From (10, 0) to (0, 10) is a quarter turn counter-clockwise, so mode 2 has to go the long
    // way, -1.5 pi. A gap of 0.0005 counts as closed at radius 5 and gives a full circle, but at
    // radius 0.05 it remains a short arc of atan(0.0005 / 0.05).
    const struct {
        int plane, mode;
        point3d s, c, e;
        double sweep;
    } cases[] = {
        {0, 2, {0, 0, 0}, {5, 0, 0}, {10, 0, 0}, -M_PI},
        {0, 3, {0, 0, 0}, {5, 0, 0}, {10, 0, 0}, M_PI},
        {0, 2, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, -1.5 * M_PI},
        {1, 2, {10, 0, 0}, {0, 0, 0}, {0, 0, 10}, -M_PI / 2},  // XZ is seen from below
        {1, 3, {10, 0, 0}, {0, 0, 0}, {0, 0, 10}, 1.5 * M_PI},
        {2, 3, {0, 10, 0}, {0, 0, 0}, {0, 0, 10}, M_PI / 2},
        {0, 2, {5, 0, 0}, {0, 0, 0}, {5, 0, 0}, -2 * M_PI},  // ends where it starts: a full circle
        {0, 3, {5, 0, 0}, {0, 0, 0}, {5, 0.0005, 0}, 2 * M_PI},
        {0, 3, {0.05, 0, 0}, {0, 0, 0}, {0.05, 0.0005, 0}, std::atan(0.01)},  // too small for a circle
        {0, 2, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, 0},                          // start on the centre
        {0, 2, {0, 0, 0}, {5, 0, 0}, {5, 0, 7}, 0},                           // end on the centre
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(sweep(c.plane, c.mode, c.s, c.c, c.e), c.sweep, 1e-12) << c.plane << " G" << c.mode;
    }
    // G2 X10 I5 from the origin passes above the centre, G3 below it.
    for (int mode : {2, 3}) {
        const auto points = cut(0, mode, point(0, 0, 0), {5, 0, 0}, point(10, 0, 0));
        double nearest = 1e9;
        for (const PathPoint& p : points) {
            nearest = std::min(nearest, std::hypot(p.x - 5, p.y - (mode == 2 ? 5 : -5)));
        }
        // At radius 5 a step of 0.04 puts points 0.2 apart, so one of them lies within about 0.1
        // of the top or bottom.
        EXPECT_LT(nearest, 0.11) << mode;
    }
}

TEST_F(CncArc, CentreFromARadius) {
    // For a chord of 2 and a radius of root 2, the centre lies sqrt(2 - 1) = 1 from the chord's
    // midpoint. A negative radius or the other direction moves it to the opposite side. The
    // tolerance of 1e-6 allows for the shortened root.
    const struct {
        int mode;
        point3d e;
        double radius;
        point3d centre;
    } cases[] = {
        {2, {10, 0, 0}, 5, {5, 0, 0}},         {2, {2, 0, 0}, 1.4142135, {1, -1, 0}},
        {2, {2, 0, 0}, -1.4142135, {1, 1, 0}}, {3, {2, 0, 0}, 1.4142135, {1, 1, 0}},
        {2, {2, 0, 0}, 0.5, {1, 0, 0}},  // too short to reach: the midpoint
    };
    for (const auto& c : cases) {
        record->motion_mode = c.mode;
        const point3d centre = record->arcCenter({0, 0, 0}, c.e, c.radius);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-6) << c.radius;
        EXPECT_NEAR(centre.y, c.centre.y, 1e-6) << c.radius;
        EXPECT_NEAR(centre.z, c.centre.z, 1e-6) << c.radius;
    }
}

TEST_F(CncArc, HelixAndRotaryAxesMoveLinearly) {
    PathPoint end = point(10, 0, -5);
    const auto helix = cut(0, 3, point(0, 0, 0), {5, 0, 0}, end);
    // pi / 0.04 is 78.54, plus 1 and cut to 79 steps, so Z falls by 5 / 79 from point to point.
    const int steps = int(M_PI / 0.04 + 1);
    for (size_t k = 0; k + 1 < helix.size(); ++k) {
        EXPECT_NEAR(helix[k].z, -5.0 * double(k + 1) / steps, 1e-12);
    }
    EXPECT_EQ(helix.back().z, -5);

    // An end without Z leaves every point without Z.
    end.z = NAN;
    for (const PathPoint& p : cut(0, 3, point(0, 0, 0), {5, 0, 0}, end)) {
        EXPECT_TRUE(std::isnan(p.z));
        EXPECT_FALSE(std::isnan(p.x));
    }
}

// An arc before X and Y are known, or one given no number, adds nothing and stops nothing.
TEST_F(CncArc, ArcsWithoutAPlaneOrASweepAddNothing) {
    const PathPoint unset = unsetPathPoint(0);
    const struct {
        PathPoint start;
        point3d centre;
        PathPoint end;
    } cases[] = {
        {unset, {5, 0, 0}, point(10, 0, 0)},           {point(0, 0, 0), {NAN, 0, 0}, point(10, 0, 0)},
        {point(0, 0, 0), {5, 0, 0}, point(NAN, 0, 0)}, {point(0, 0, 0), {INFINITY, 0, 0}, point(10, 0, 0)},
        {point(0, 0, 0), {0, 0, 0}, point(10, 0, 0)},
    };
    for (const auto& c : cases) {
        for (int mode : {2, 3}) {
            EXPECT_TRUE(cut(0, mode, c.start, c.centre, c.end).empty()) << c.centre.x;
        }
    }
    record->point_buffer.count = 1;
    // Calls appendArc directly, because it must refuse a useless angle itself and not rely on
    // arcSweep.
    for (double sweep : {double(NAN), 0.0, double(INFINITY)}) {
        record->appendArc({5, 0, 0}, sweep, point(10, 0, 0));
        EXPECT_EQ(record->point_buffer.count, 1);
    }
    // With an unknown start, the centre found from a radius must lead to an angle of 0, so such an
    // arc also adds nothing.
    const point3d centre = record->arcCenter({NAN, NAN, 0}, {10, 0, 0}, 5);
    EXPECT_EQ(sweep(0, 2, {NAN, NAN, 0}, centre, {10, 0, 0}), 0);
}

}  // namespace
