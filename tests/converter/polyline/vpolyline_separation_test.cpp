/*
 * Checks the results of separationVector together: the returned vector, the overlapping flag set
 * by reference and, in some tests, the near_index left in both lines. The last argument switches
 * between measuring by segments and by vertices. A zero vector comes back for overlapping and for
 * merely touching lines, so the flag has to be read beside it. The flag starts at the opposite of
 * the expected value, so a call that never set it would fail.
 */
#include "tests/converter/polyline/vpolyline_testing.h"

#include <gtest/gtest.h>

namespace {

using polyline_flag::closed;

TEST(Separation, NullOtherTouchesNothing) {
    auto line = makeLine(squareOf10(), closed);
    line->near_index = 3;
    bool overlapping = true;
    EXPECT_TRUE(samePoints({line->separationVector(nullptr, overlapping, true)}, {{0, 0, 0}}));
    EXPECT_FALSE(overlapping);
    EXPECT_EQ(line->near_index, 3);
}

TEST(Separation, OpenLinesMeasuredBySegmentsStillReportOverlap) {
    auto line = makeLine(squareOf10());
    auto other = makeLine({{5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}});
    bool overlapping = false;
    // The segment from (5, 5) to (15, 5) crosses the side x = 10 at (10, 5), so the distance is
    // zero although neither line is closed.
    EXPECT_TRUE(samePoints({line->separationVector(other.get(), overlapping, true)}, {{0, 0, 0}}));
    EXPECT_TRUE(overlapping);
}

// In vertex mode both candidates always have the same plane length; z tells them apart.
TEST(Separation, TiesGiveTheFirstCandidateOnOverlapAndTheSecondApart) {
    struct Case {
        const char* name;
        PointVector other;
        bool overlapping;
        point3d result;
        int nearIndex, otherNearIndex;
    };
    // The first result equals (0, 0, 0) minus (5, 5, 3). The second equals (10, 10, 0) minus (15,
    // 10, 2); the equally long (10, 0, 0) minus (15, 0, 1) would give z -1 instead.
    const Case cases[] = {
        {"overlapping", {{15, 5, 0}, {15, 15, 0}, {5, 15, 0}, {5, 5, 3}}, true, {-5, -5, -3}, 0, 0},
        {"apart", {{15, 10, 2}, {15, 0, 1}, {25, 0, 0}, {25, 10, 0}}, false, {-5, 0, -2}, 1, 0},
    };
    for (const Case& c : cases) {
        auto line = makeLine(squareOf10(), closed);
        auto other = makeLine(c.other, closed);
        bool overlapping = !c.overlapping;
        EXPECT_TRUE(samePoints({line->separationVector(other.get(), overlapping, false)}, {c.result}))
            << c.name;
        EXPECT_EQ(overlapping, c.overlapping) << c.name;
        EXPECT_EQ(line->near_index, c.nearIndex) << c.name;
        EXPECT_EQ(other->near_index, c.otherNearIndex) << c.name;
    }
}

TEST(Separation, SegmentsGiveTheShorterApart) {
    auto line = makeLine({{15, 0, 0}, {25, 0, 0}, {25, 10, 0}, {15, 10, 0}}, closed);
    auto other = makeLine(squareOf10(), closed);
    bool overlapping = true;
    // The vector points from the other line to this one: from its side x = 10 to this side x = 15.
    EXPECT_TRUE(samePoints({line->separationVector(other.get(), overlapping, true)}, {{5, 0, 0}}));
    EXPECT_FALSE(overlapping);
}

TEST(Separation, IdenticalSquaresDoNotOverlap) {
    auto line = makeLine(squareOf10(), closed);
    auto other = makeLine(squareOf10(), closed);
    bool overlapping = true;
    EXPECT_TRUE(samePoints({line->separationVector(other.get(), overlapping, false)}, {{0, 0, 0}}));
    EXPECT_FALSE(overlapping);
    auto empty = makeLine({}, closed);
    // An empty partner leaves -1 in both lines, even in the one that has points.
    line->separationVector(empty.get(), overlapping, false);
    EXPECT_EQ(line->near_index, -1);
    EXPECT_EQ(empty->near_index, -1);
}

}  // namespace
