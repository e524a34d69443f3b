/*
 * Checks offsetPolyline as a whole, on paths whose shifted outline can be worked out by hand. A
 * positive distance shifts to the left of the direction of travel, which is inward on a
 * counter-clockwise contour. The tests go from mitres, arcs and degenerate input to a U whose
 * shifted arms cross and a contour too small for its offset.
 */
#include "geometry/offset_polyline.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Copies only the counted points, since the buffer behind a PointList may be longer than what is
// in use.
PointVector offset(const PointVector& path, double d, bool closed) {
    const PointList result = offsetPolyline(d, int(path.size()), path.data(), closed);
    return PointVector(result.points.begin(), result.points.begin() + result.count);
}

// The points of an arc about the centre at radius 1, from `from` degrees in steps of `step`.
PointVector arc(point3d centre, double from, double step, int count) {
    PointVector points;
    for (int k = 1; k <= count; ++k) {
        const double angle = (from + step * k) * M_PI / 180;
        points.push_back({centre.x + std::cos(angle), centre.y + std::sin(angle), centre.z});
    }
    return points;
}

PointVector joined(std::initializer_list<PointVector> parts) {
    PointVector all;
    for (const PointVector& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(OffsetPolyline, ExactResultsTable) {
    const PointVector square = {{0, 0, 1}, {20, 0, 2}, {20, 20, 3}, {0, 20, 4}, {0, 0, 1}};
    const double c = std::cos(-120 * M_PI / 180), s = std::sin(-120 * M_PI / 180);
    // The path turns right by 120 degrees at (10, 0), so the left side is the outside of the bend.
    // The arc's last point, at -30 degrees, coincides with the start of the shifted second
    // segment, and the result has it once.
    const PointVector turn = {{0, 0}, {10, 0}, {10 + 10 * c, 10 * s}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        PointVector path;
        double d;
        bool closed;
        PointVector result;
    };
    // The outward square passes closed as false, yet its repeated first point still gets a mitre
    // at (-1, -1) on both ends. Repeats are judged with a tolerance: a height off by 1e-7 still
    // counts as the same point, while a stack 5 apart in z is kept.
    const Case cases[] = {
        {"square outward: mitres, heights kept",
         square,
         -1,
         false,
         {{-1, -1, 1}, {21, -1, 2}, {21, 21, 3}, {-1, 21, 4}, {-1, -1, 1}}},
        {"square inward: the sides' crossings",
         square,
         1,
         true,
         {{1, 1, 1}, {19, 1, 2}, {19, 19, 3}, {1, 19, 4}, {1, 1, 1}}},
        {"outside turn of 120 degrees: arc every 6 degrees, the repeat of S dropped", turn, 1, false,
         joined({{{0, 1}, {10, 1}}, arc({10, 0}, 90, -6, 20), {{10 + 10 * c - s, 10 * s + c}}})},
        {"one point", {{1, 2, 3}}, 1, false, {{1, 2, 3}}},
        {"points all equal to the first", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3 + 1e-7}}, 1, false, {{1, 2, 3}}},
        {"two points stacked vertically", {{1, 2, 3}, {1, 2, 8}}, 1, false, {{1, 2, 3}, {1, 2, 8}}},
        {"d = 0 drops points within 0.01 mm",
         {{0, 0}, {10, 0}, {10.005, 0}, {10, 10}},
         0,
         false,
         {{0, 0}, {10, 0}, {10, 10}}},
        {"no points", {}, 1, false, {}},
        {"a NaN coordinate gives the input back",
         {{0, 0}, {nan, 0}, {10, 10}},
         1,
         false,
         {{0, 0}, {nan, 0}, {10, 10}}},
    };
    for (const Case& k : cases) {
        const PointVector result = offset(k.path, k.d, k.closed);
        // NaN is unequal even to itself, so this result is checked by hand. The row is found by
        // its name, and renaming it would send it to the general comparison.
        if (std::string(k.name).find("NaN") != std::string::npos) {
            ASSERT_EQ(result.size(), 3u);
            EXPECT_TRUE(std::isnan(result[1].x));
            continue;
        }
        EXPECT_TRUE(samePoints(result, k.result, 1e-9)) << k.name;
    }
    EXPECT_EQ(offset({{0, 0}, {1, 1}}, INFINITY, false).size(), 2u) << "an infinite distance";
}

// The arms of this U open upward and stand 1.5 apart at its bottom: offset by 1 toward the inside,
// the shifted arms cross above the bottom, and the loop below the crossing is cut out.
TEST(OffsetPolyline, UWithArmsCloserThanTwiceTheDistance) {
    const PointVector u = {{-2, 10}, {0, 0}, {1.5, 0}, {3.5, 10}};
    // An arm runs 2 across and 10 down, so its unit normal is (10, 2) / l, and start and end are
    // the outer points moved by it toward the inside.
    const double l = std::hypot(2, 10);
    const point3d start{-2 + 10 / l, 10 + 2 / l, 0};
    const point3d end{3.5 - 10 / l, 10 + 2 / l, 0};
    // On the shifted left arm, at the U's middle x = 0.75.
    const double t = (0.75 - start.x) / 2;
    const point3d crossing{0.75, start.y - 10 * t, 0};
    EXPECT_TRUE(samePoints(offset(u, 1, false), {start, crossing, end}, 1e-9));
}

// The contour is 1 by 1.5, too narrow to be shifted inward by 1 from both sides. One point is
// left, at the middle of the box and at height 5, that of the first point.
TEST(OffsetPolyline, TinyClosedContourBecomesItsBoxCentre) {
    const PointVector tiny = {{0, 0, 5}, {1, 0, 6}, {1, 1.5, 7}, {0, 1.5, 8}, {0, 0, 5}};
    EXPECT_TRUE(samePoints(offset(tiny, 1, true), {{0.5, 0.75, 5}}));
}

}  // namespace
