/*
 * Checks how roundCorners replaces the corners of a path with runs of points, and when it leaves a
 * corner in place. The tests go mostly through rounded, which copies a path into a new list,
 * rounds it in place and returns the valid points. One test compares all coordinates of a right
 * angle; the others rely on point counts, on comparing two sizes or on bounds.
 */
#include "geometry/point_list.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

PointVector rounded(const PointVector& path, double size, double cosineLimit, int side) {
    PointList list(int(path.size()));
    // The list was built with path.size() points, which gives the copy its room.
    std::copy(path.begin(), path.end(), list.points.begin());
    list.roundCorners(size, cosineLimit, side);
    return PointVector(list.points.begin(), list.points.begin() + list.count);
}

const PointVector kLeftTurn = {{0, 0}, {100, 0}, {100, 100}};
const PointVector kRightTurn = {{0, 0}, {100, 0}, {100, -100}};

TEST(RoundCorners, RightAngleWithSizeOne) {
    // Seen from the corner, the points lie 24, 12, 10, 6 and 2.5 before it and the same distances
    // after it. Seven points on each side replace (100, 0), which is gone.
    const PointVector expected = {
        {0, 0},        {76, 0},
        {88, 0},                 // approach
        {90, 0},       {94, 0},  // lead-in
        {97.5, 0},     {(97.5 + 99 + 99.25) / 3, 0.25 / 3},
        {99.25, 0.25},  // curve
        {99.75, 0.75}, {(99.75 + 100 + 100) / 3, (0.75 + 1 + 2.5) / 3},
        {100, 2.5},    {100, 6},
        {100, 10},                 // lead-out
        {100, 12},     {100, 24},  // approach
        {100, 100},
    };
    EXPECT_TRUE(samePoints(rounded(kLeftTurn, 1, 0.5, 0), expected, 1e-12));
}

TEST(RoundCorners, CountsTable) {
    const double c = std::cos(2.0), s = std::sin(2.0);  // a turn of about 115 degrees
    const PointVector sharp = {{0, 0}, {100, 0}, {100 + 100 * c, 100 * s}};
    struct Case {
        const char* name;
        PointVector path;
        double size, cosineLimit;
        int side;
        size_t count;
    };
    // A rounded corner adds 14 points, or 15 past 90 degrees. One left sharp keeps its own point
    // and gets two approach points on each side: 2 ends + 4 + 1. Side 1 rounds left turns, -1
    // right turns and 0 both. A right angle has cosine 0, which is not below a limit of 0.
    const Case cases[] = {
        {"right angle", kLeftTurn, 1, 0.5, 0, 2 + 14},
        {"past 90 degrees: the middle point", sharp, 1, 0.5, 0, 2 + 15},
        {"cosine not below the limit", kLeftTurn, 1, 0, 0, 2 + 4 + 1},
        {"left turn, left side", kLeftTurn, 1, 0.5, 1, 2 + 14},
        {"left turn, right side", kLeftTurn, 1, 0.5, -1, 2 + 4 + 1},
        {"right turn, right side", kRightTurn, 1, 0.5, -1, 2 + 14},
        {"right turn, left side", kRightTurn, 1, 0.5, 1, 2 + 4 + 1},
        {"short segments: no approach, no corner", {{0, 0}, {2, 0}, {2, 2}}, 1, 0.5, 0, 3},
        {"size below 1e-6 changes nothing", kLeftTurn, 1e-7, 0.5, 0, 3},
        {"two points", {{0, 0}, {100, 0}}, 1, 0.5, 0, 2},
        {"a repeated point", {{0, 0}, {100, 0}, {100, 0}, {100, 100}}, 1, 0.5, 0, 2 + 2 + 1 + 1 + 2},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(rounded(k.path, k.size, k.cosineLimit, k.side).size(), k.count) << k.name;
    }
}

TEST(RoundCorners, SizeAboveTwoActsAsTwo) {
    EXPECT_TRUE(samePoints(rounded(kLeftTurn, 3, 0.5, 0), rounded(kLeftTurn, 2, 0.5, 0), 0));
    // Without this check, a size capped below 2 would pass as well.
    EXPECT_FALSE(samePoints(rounded(kLeftTurn, 1.5, 0.5, 0), rounded(kLeftTurn, 2, 0.5, 0), 1e-9));
}

TEST(RoundCorners, DegenerateLists) {
    for (int n = 0; n <= 1; ++n) {
        PointList list(n);
        list.roundCorners(1, 0.5, 0);
        EXPECT_EQ(list.count, n);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PointVector path = rounded({{0, 0}, {nan, 0}, {100, 100}, {0, 100}}, 1, 0.5, 0);
    EXPECT_GE(path.size(), 4u);
    // Two inner points can add at most 15 points each to the two ends.
    EXPECT_LE(path.size(), 2u + 2 * 15);
}

}  // namespace
