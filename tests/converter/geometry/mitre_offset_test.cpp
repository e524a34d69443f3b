/*
 * Pins the mitred parallel of a point sequence, and the growing point array beneath such results,
 * against corners worked out by hand. The cases run through one helper that copies the returned
 * block into a vector and frees it, so expectations are plain point lists. Positive distances lie
 * to the right of the direction of travel, negative ones to the left. Sharp turns are also checked
 * by the distance of their corner from the vertex.
 */
#include "converter/geometry/mitre_offset.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// The offset of the points, its count checked against the array it came with; the input unchanged.
PointVector mitred(const PointVector& input, double distance, bool closed, bool squareCorners) {
    const PointVector before = input;
    int count = int(input.size());
    // The count goes in as the input's size and comes back as the result's, which may differ: the
    // square's five points give four, the squared hairpin's three also give four.
    point3d* out = cnvMitreOffset(distance, count, input.data(), closed, squareCorners);
    PointVector result = out ? PointVector(out, out + count) : PointVector();
    // The caller owns the block and must release it with free, after the copy above; a null result
    // passes through harmlessly.
    free(out);
    EXPECT_TRUE(samePoints(input, before, 0)) << "the input is not changed";
    return result;
}

// A turn of 170 degrees to the left at (10, 0): it leaves in the direction (-kCos10, kSin10).
const double kCos10 = std::cos(M_PI / 18);
const double kSin10 = std::sin(M_PI / 18);
const PointVector kHairpin{{0, 0, 0}, {10, 0, 0}, {10 - 10 * kCos10, 10 * kSin10, 0}};

TEST(MitreOffset, Table) {
    const PointVector line{{0, 0, 0}, {10, 0, 0}};
    const PointVector ell{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    const PointVector square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    struct Case {
        const char* name;
        PointVector input;
        double distance;
        bool closed, squareCorners;
        PointVector expected;
    };
    // The right-hand normal of (dx, dy) is (dy, -dx): the sloped segment's plane direction (0.6,
    // 0.8) gives (0.8, -0.6), times 5 is (4, -3), added to both ends.
    const Case cases[] = {
        {"straight, right", line, 1, false, false, {{0, -1, 0}, {10, -1, 0}}},
        {"straight, left", line, -1, false, false, {{0, 1, 0}, {10, 1, 0}}},
        {"L, outside", ell, 1, false, false, {{0, -1, 0}, {11, -1, 0}, {11, 10, 0}}},
        {"L, inside", ell, -1, false, false, {{0, 1, 0}, {9, 1, 0}, {9, 10, 0}}},
        {"L, square corners only past 127 degrees",
         ell,
         1,
         false,
         true,
         {{0, -1, 0}, {11, -1, 0}, {11, 10, 0}}},
        {"closed square given with its repeat",
         square,
         1,
         false,
         false,
         {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}}},
        {"hairpin squared outside",
         kHairpin,
         1,
         false,
         true,
         // Each offset line carried 1 past the corner, then the end beside the last segment.
         {{0, -1, 0},
          {11, -1, 0},
          {10 + kSin10 + kCos10, kCos10 - kSin10, 0},
          {10 - 10 * kCos10 + kSin10, 10 * kSin10 + kCos10, 0}}},
        {"sloped segment: z carried, plane normal",
         {{0, 0, 0}, {3, 4, 10}},
         5,
         false,
         false,
         {{4, -3, 0}, {7, 1, 10}}},
        {"one point", {{1, 2, 3}}, 4, false, true, {{1, 2, 3}}},
        {"no points", {}, 1, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(samePoints(mitred(c.input, c.distance, c.closed, c.squareCorners), c.expected, 1e-12));
    }
}

TEST(MitreOffset, SharpTurnsKeepTheirPointTheDistanceAway) {
    for (double distance : {1.0, -1.0}) {
        // A full mitre at this 170 degree turn would reach 1 / cos(85 degrees), about 11.5, from
        // the vertex.
        const PointVector out = mitred(kHairpin, distance, false, false);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_NEAR(std::hypot(out[1].x - 10, out[1].y), std::fabs(distance), 1e-12);
    }
    // The hairpin turns left, so -1 runs inside it and keeps three points, against four for the
    // squared outside in the table.
    EXPECT_EQ(mitred(kHairpin, -1, false, true).size(), 3u) << "the inside of the turn is never squared";

    // Just milder than the limit (150 degrees) the mitre lengthens to d / cos(75 degrees).
    const PointVector mild{{0, 0, 0}, {10, 0, 0}, {10 - 10 * std::cos(M_PI / 6), 10 * std::sin(M_PI / 6), 0}};
    const PointVector out = mitred(mild, 1, false, false);
    EXPECT_NEAR(std::hypot(out[1].x - 10, out[1].y), 1 / std::cos(75 * M_PI / 180), 1e-9);
}

TEST(MitreOffset, NoPointsGiveNullAndCountZero) {
    int count = 0;
    EXPECT_EQ(cnvMitreOffset(1, count, nullptr, false, false), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(MitreOffset, GrowAppendPointGrowsByThirtyTwo) {
    point3d* array = nullptr;
    int count = 17;  // ignored for a null array
    for (int i = 0; i < 70; ++i) {
        // Blocks of 32 fill up after 32 and 64 points, so the loop crosses two growths that must
        // keep the earlier points.
        cnvGrowAppendPoint(array, count, {double(i), 0, 0});
        ASSERT_EQ(count, i + 1);
    }
    for (int i = 0; i < 70; ++i) {
        ASSERT_EQ(array[i].x, double(i));
    }
    // 96 points of room: the ones past the count are still zero.
    EXPECT_TRUE(samePoints(PointVector(array + 70, array + 96), PointVector(26, point3d{}), 0));
    // A count of 0 starts over even with a non-null array: slot 1 held x = 1 before, so a zero
    // there shows new memory.
    count = 0;
    cnvGrowAppendPoint(array, count, {5, 5, 5});
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(samePoints({array[0], array[1]}, {{5, 5, 5}, {0, 0, 0}}, 0)) << "a fresh block";
    free(array);
}

}  // namespace
