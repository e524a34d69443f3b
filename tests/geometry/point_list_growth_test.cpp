// A closed outline ends on a copy of its own first point. When the buffer is full just then (32,
// 64, 96... points) growing it frees the memory the copy is read from; under AddressSanitizer that
// is a heap-use-after-free, without it the outline closes at whatever the freed memory held.
#include "geometry/offset_simple.h"
#include "geometry/point_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// n points on a circle of radius 20 about (50, 50).
std::vector<point3d> polygon(int n) {
    std::vector<point3d> points;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        points.push_back({50 + 20 * std::cos(a), 50 + 20 * std::sin(a), 0});
    }
    return points;
}

TEST(PointListGrowth, ClosingCopyOfTheFirstPointWhenTheBufferIsFull) {
    for (int n : {32, 64}) {
        PointList list;
        for (const point3d& p : polygon(n)) {
            appendPointGrow(list, p);
        }
        ASSERT_EQ(int(list.points.size()), n) << "full";
        appendPointGrow(list, list.points[0]);
        EXPECT_EQ(list.count, n + 1);
        EXPECT_EQ(list.points[n].x, 70) << n;
        EXPECT_EQ(list.points[n].y, 50) << n;
    }
}

TEST(PointListGrowth, SimpleOffsetOfA32PointOutlineClosesOnItsStart) {
    const std::vector<point3d> outline = polygon(32);
    const PointList offset = offsetPolylineSimple(32, outline.data(), 1, true, false);
    ASSERT_GE(offset.count, 33);
    const point3d& first = offset.points[0];
    const point3d& last = offset.points[offset.count - 1];
    EXPECT_EQ(last.x, first.x);
    EXPECT_EQ(last.y, first.y);
    EXPECT_NEAR(std::hypot(first.x - 50, first.y - 50), 19, 0.1);
}

}  // namespace
