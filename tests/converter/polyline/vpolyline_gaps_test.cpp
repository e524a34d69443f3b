/*
 * Covers measurements of a line against its surroundings: the horizontal and vertical gaps to
 * another line, half the size of its box at an angle, overlap with a box given by two corners, and
 * the range of y in which a vertical line meets it. When nothing is found, the gaps come back as
 * the largest double and the range as INT_MAX and -INT_MAX. These are the neutral starting values
 * of a running minimum and maximum, so callers have to test for them before calculating further.
 */
#include "converter/polyline/vpolyline.h"

#include "tests/converter/polyline/vpolyline_testing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using namespace polyline_flag;

// The answer when no part of the two lines faces each other in the asked direction, or when one
// has no points.
constexpr double kNoGap = std::numeric_limits<double>::max();

PointVector shifted(const PointVector& points, double dx, double dy) {
    PointVector moved;
    for (const point3d& p : points) {
        moved.push_back({p.x + dx, p.y + dy, p.z});
    }
    return moved;
}

TEST(PolylineGaps, FacingGaps) {
    const PointVector square = squareOf10();
    const PointVector tip{{0, 0, 0}, {10, 5, 0}, {0, 10, 0}};  // counter-clockwise, its tip at (10, 5)
    struct Case {
        const char* name;
        PointVector a, b;
        double horizontal, vertical;
    };
    // The tip at x 10 is 2 from the side at x 12, but 10 from the far corner at x 20. In the case
    // that is not flat, the segment has y 0.0008 at x 4, which is 0.0006 from the point, and
    // reaches y 0.0002 at x 1, which is 3 away.
    const Case cases[] = {
        {"side by side", square, shifted(square, 15, 0), 5, kNoGap},
        {"stacked", square, shifted(square, 0, 15), kNoGap, 5},
        // Against the clockwise triangle the side facing the tip runs the same way as the tip's
        // sides, so only the far corners are measured.
        {"facing side runs against", tip, {{12, 0, 0}, {20, 5, 0}, {12, 10, 0}}, 2, kNoGap},
        {"facing side runs alike", tip, {{12, 0, 0}, {12, 10, 0}, {20, 5, 0}}, 10, kNoGap},
        // The lone point lies on the segment between its ends; a segment flat within 0.001
        // still measures to its nearer end.
        {"flat within 0.001", {{0, 0, 0}, {10, 0.0005, 0}}, {{4, 0.0002, 0}}, std::hypot(4, 0.0002), 0},
        {"not flat", {{0, 0, 0}, {10, 0.002, 0}}, {{4, 0.0002, 0}}, 3, 0.0006},
        {"upright within 0.001", {{0, 0, 0}, {0.0005, 10, 0}}, {{0.0002, 4, 0}}, 0, std::hypot(4, 0.0002)},
        {"no points", {}, square, kNoGap, kNoGap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = makeLine(c.a, closed);
        auto b = makeLine(c.b);  // both taken as loops whatever their flags
        EXPECT_NEAR(a->horizontalGap(*b), c.horizontal, 1e-12);
        EXPECT_NEAR(a->verticalGap(*b), c.vertical, 1e-12);
        EXPECT_NEAR(b->horizontalGap(*a), c.horizontal, 1e-12);
    }
}

// The box is 4 by 2, so half of it is (2, 1), and a quarter turn swaps the two. At 45 degrees both
// extents are (4 + 2) / sqrt(2), half of which is 3 / sqrt(2). The z is 0 although the points lie
// at 3.
TEST(PolylineGaps, HalfSizeAtAnAngle) {
    auto box = makeLine({{0, 0, 3}, {4, 0, 3}, {4, 2, 3}, {0, 2, 3}}, closed);
    EXPECT_TRUE(samePoints({box->getHalfSize(0)}, {{2, 1, 0}}, 0));
    EXPECT_TRUE(samePoints({box->getHalfSize(90)}, {{1, 2, 0}}, 1e-12));
    EXPECT_TRUE(samePoints({box->getHalfSize(45)}, {{3 / std::sqrt(2), 3 / std::sqrt(2), 0}}, 1e-12));
    VPolyline empty;
    EXPECT_TRUE(samePoints({empty.getHalfSize(0), empty.getHalfSize(30)}, {{0, 0, 0}, {0, 0, 0}}, 0));
}

TEST(PolylineGaps, BoxOverlapsWhenTouching) {
    struct Case {
        point3d a, b;
        bool overlaps;
    };
    // Each side is tried once exactly on the edge and once a millionth beyond it. The flat box
    // across the square has no corner inside it, so testing corners alone would miss it.
    const Case cases[] = {
        {{10, 2, 0}, {20, 5, 0}, true},     {{10.000001, 2, 0}, {20, 5, 0}, false},
        {{-5, 10, 0}, {5, 30, 0}, true},    {{-5, 10.000001, 0}, {5, 30, 0}, false},
        {{-9, -5, 0}, {0, 0, 0}, true},     {{-9, -5, 0}, {-0.000001, 5, 0}, false},
        {{-20, -20, 0}, {30, 30, 0}, true}, {{-5, 5, 0}, {15, 5, 0}, true},  // a segment across
        {{-5, -1, 0}, {15, -2, 0}, false},
    };
    auto square = makeLine(squareOf10(), closed);
    for (const Case& c : cases) {
        EXPECT_EQ(square->boxOverlaps(c.a, c.b), c.overlaps) << c.a << " " << c.b;
    }
}

TEST(PolylineGaps, CrossingRangeAtX) {
    const PointVector triangle{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    struct Case {
        const char* name;
        PointVector points;
        uint32_t flags;
        int x;
        int low, high;
    };
    // At x 5 the closed triangle meets its bottom side at y 0 and its closing diagonal at y 5;
    // left open, it has only the bottom side. The sloping line has y -2.7 there, which becomes -2,
    // not -3.
    const Case cases[] = {
        {"square at 5", squareOf10(), closed, 5, 0, 10},
        {"square at its side", squareOf10(), closed, 0, 0, 10},
        {"square missed", squareOf10(), closed, 11, INT_MAX, -INT_MAX},
        {"closed triangle", triangle, closed, 5, 0, 5},
        {"open triangle", triangle, 0, 5, 0, 0},
        {"truncated toward zero", {{0, -5.4, 0}, {10, 0, 0}}, 0, 5, -2, -2},
        {"closed without points", {}, closed, 0, INT_MAX, -INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values that no case expects, so a miss must also be seen to write both outputs.
        int low = 77, high = 77;
        makeLine(c.points, c.flags)->crossingRangeAtX(c.x, low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

}  // namespace
