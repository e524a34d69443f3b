/*
 * Checks cnvPathLength against lengths worked out by hand and against Boost.Geometry on random
 * polylines.
 */
#include "converter/geometry/path_length.h"

#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(CnvPathLength, IndicesInEitherOrderAndDegenerateSequences) {
    const PointVector bent = {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}};
    struct Case {
        int count, start, end;
        double length;
    };
    // The segments are 5 and 12 long, so indices 0 and -1, the last point, give 17, as do 2 and 0.
    // A count of 0 gives 0 even with an end index of 5.
    const Case cases[] = {
        {3, 0, -1, 17}, {3, 2, 0, 17}, {3, 0, 2, 17}, {3, 1, 2, 12},
        {3, 1, 1, 0},   {3, 2, -1, 0}, {1, 0, -1, 0}, {0, 0, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(cnvPathLength(c.count, bent.data(), c.start, c.end), c.length)
            << c.count << " points from " << c.start << " to " << c.end;
    }
}

TEST(CnvPathLength, ClosingSegmentOnlyWhenRepeated) {
    PointVector square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    EXPECT_DOUBLE_EQ(cnvPathLength(4, square.data(), 0, -1), 30);
    // Three sides give 30; the fourth counts once the first point is stored again as the last.
    square.push_back(square.front());
    EXPECT_DOUBLE_EQ(cnvPathLength(5, square.data(), 0, -1), 40);
}

TEST(CnvPathLength, RandomPlanePolylinesAgreeWithBoost) {
    RandomGeometry random(75);
    for (int line = 0; line < 200; ++line) {
        PointVector points = random.polyline(random.between(2, 50));
        // The length includes z, as the rise of 12 in the first test shows, so z is cleared for a
        // plane comparison.
        for (point3d& p : points) {
            p.z = 0;
        }
        const double expected = bg::length(toBoost<BoostLine>(points));
        EXPECT_NEAR(cnvPathLength(int(points.size()), points.data(), 0, -1), expected, 1e-9 * expected);
    }
}

}  // namespace
