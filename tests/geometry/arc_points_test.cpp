/*
 * Checks PointList::appendArc, which continues a list from its starting point with points along an
 * arc and then the arc's end. The tests put one start point in a list, append one arc and look at
 * the return value, the count and the coordinates. Since the start is counted too, an arc of n
 * appended points leaves a count of n + 1. Full tables, step angles, refused input and full
 * buffers are covered in turn.
 */
#include "geometry/point_list.h"
#include "tests/geometry/reference_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The count is set to 1 so that the arc has exactly one point to start from, whatever room the
// buffer has.
PointList startingAt(const point3d& start, int room = kArcBufferLimit) {
    PointList list(room);
    list.count = 1;
    list.points[0] = start;
    return list;
}

// The cases of data/arc_spline_reference.py, with how many points each appends (the end included).
struct ArcCase {
    const char* name;
    point3d start, centre;
    double angle;
    // At most the coordinate across the plane is non-zero in these rows: z for plane 0, y for
    // plane 1, x for plane 2. For quarter_r30 that is z = 5, while the arc itself ends at x = 10,
    // y = 40.
    point3d end;
    int plane;
    int appended;
};

const ArcCase kArcs[] = {
    {"quarter_r30", {40, 10, 0}, {10, 10, 0}, M_PI / 2, {0, 0, 5}, 0, 63},
    {"short_r10", {20, 0, 1}, {10, 0, 1}, 0.1, {0, 0, 1}, 0, 8},
    {"circle_cw_r10", {10, 0, 0}, {0, 0, 0}, -2 * M_PI, {0, 0, -2}, 0, 126},
    {"wide_r150", {150, 0, 0}, {0, 0, 0}, 0.3, {0, 0, 0}, 0, 60},
    {"zero_angle", {5, 5, 2}, {0, 5, 2}, 0.0, {0, 0, 7}, 0, 1},
    {"xz_above_centre", {0, 0, 10}, {0, 0, 0}, M_PI / 2, {0, 3, 0}, 1, 31},
    {"yz_above_centre", {0, 0, 10}, {0, 0, 0}, -1.0, {2, 0, 0}, 2, 20},
};

TEST(JobArc, PointsMatchTheReferenceTable) {
    const auto reference = geometrytesting::readReferencePoints("arc_reference.csv");
    for (const ArcCase& c : kArcs) {
        PointList list = startingAt(c.start);
        EXPECT_TRUE(list.appendArc(c.centre, c.angle, c.end, c.plane)) << c.name;
        const std::vector<point3d>& expected = reference.at(c.name);
        // Both counts must hold before the loop, as it indexes the list and the table by
        // c.appended; ASSERT leaves the test on a mismatch.
        ASSERT_EQ(list.count - 1, c.appended) << c.name;
        ASSERT_EQ(int(expected.size()), c.appended) << c.name;
        for (int i = 0; i < c.appended; ++i) {
            const point3d& p = list.points[i + 1];
            EXPECT_NEAR(p.x, expected[i].x, 1e-9) << c.name << " point " << i;
            EXPECT_NEAR(p.y, expected[i].y, 1e-9) << c.name << " point " << i;
            EXPECT_NEAR(p.z, expected[i].z, 1e-9) << c.name << " point " << i;
        }
    }
}

// The steps the arc takes between its intermediate points, as angles about the centre.
TEST(JobArc, StepsFollowTheRadius) {
    struct {
        double radius, angle, step;
        int intermediate;
    } cases[] = {{30, M_PI / 2, 0.025, 62},
                 {10, 0.1, 0.1 / 8.1, 7},
                 {10, -2 * M_PI, 0.05, 125},
                 {150, 0.3, 0.005, 59}};
    for (const auto& c : cases) {
        PointList list = startingAt({c.radius, 0, 0});
        list.appendArc({0, 0, 0}, c.angle, {0, 0, 0}, 0);
        // The two extra points are the start and the end, so the end is not measured below.
        ASSERT_EQ(list.count, c.intermediate + 2) << c.radius << " " << c.angle;
        for (int i = 1; i <= c.intermediate; ++i) {
            const double turned = std::atan2(list.points[i].y, list.points[i].x);
            // atan2 answers within -pi to pi, so the expected angle is wrapped the same way: on
            // the clockwise circle point 100 stands at -5 rad, which reads as about 1.283.
            const double expected = std::remainder(std::copysign(i * c.step, c.angle), 2 * M_PI);
            EXPECT_NEAR(turned, expected, 1e-12) << c.radius << " " << c.angle << " point " << i;
        }
    }
}

// A refused arc returns false and appends not even its end. This differs from zero_angle above,
// which succeeds and appends the end alone.
TEST(JobArc, NothingToTurnAppendsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        const char* what;
        point3d centre;
        double angle;
        int plane;
    } cases[] = {{"centre on the start", {10, 0, 0}, 1.0, 0},
                 {"centre under the start in XY", {10, 0, -5}, 1.0, 0},
                 {"angle no number", {0, 0, 0}, nan, 0},
                 {"infinite angle", {0, 0, 0}, inf, 0},
                 {"unknown plane", {0, 0, 0}, 1.0, 3}};
    for (const auto& c : cases) {
        PointList list = startingAt({10, 0, 0});
        EXPECT_FALSE(list.appendArc(c.centre, c.angle, {0, 0, 0}, c.plane)) << c.what;
        EXPECT_EQ(list.count, 1) << c.what;
    }
    // With no point in the list there is no start to turn from, although the buffer has room for
    // ten.
    PointList empty(10);
    empty.count = 0;
    EXPECT_FALSE(empty.appendArc({0, 0, 0}, 1.0, {0, 0, 0}, 0));
    EXPECT_EQ(empty.count, 0);
}

// A buffer smaller than the arc keeps what fits; a huge angle fills the buffer and stops.
TEST(JobArc, ArcsStopAtTheBuffersRoom) {
    // Room for 5 holds the start and four steps of 0.05 rad, so the last point stands at -0.2 rad
    // and the end is left out. The call still returns true.
    PointList small = startingAt({10, 0, 0}, 5);
    EXPECT_TRUE(small.appendArc({0, 0, 0}, -2 * M_PI, {0, 0, 0}, 0));
    EXPECT_EQ(small.count, 5);
    EXPECT_NEAR(small.points[4].y, 10 * std::sin(-4 * 0.05), 1e-12);

    // The buffer has 100 places more than kArcBufferLimit, which shows that the limit stops the
    // arc and not only the room. At 0.05 rad a step, this angle would ask for 2e13 points, more
    // than an int can count.
    PointList large = startingAt({10, 0, 0}, kArcBufferLimit + 100);
    EXPECT_TRUE(large.appendArc({0, 0, 0}, 1e12, {0, 0, 0}, 0));
    EXPECT_EQ(large.count, kArcBufferLimit);
}

}  // namespace
