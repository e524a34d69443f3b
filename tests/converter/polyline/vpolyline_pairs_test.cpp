/*
 * Tests queries that relate one line to others: the closest approach and the closest pair of
 * vertices of two lines, the largest offset between marked parts, and the search of a list for the
 * closed line that another runs along. The first three return a vector, zero when there is nothing
 * to measure, and closestVertexPair also stores an index in the line it is called on. The search
 * reports through its return value, an index argument and the list's cursor, so tests seed these
 * beforehand to tell a write from an untouched value.
 */
#include "tests/converter/polyline/vpolyline_testing.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using polyline_flag::closed;

// Two closed squares 5 apart: (0, 0)-(10, 10) and (15, 0)-(25, 10), counter-clockwise.
struct TwoSquares {
    // Default member initialisers give each test new squares, so a changed flag or near_index does
    // not reach the next one.
    std::unique_ptr<VPolyline> left = makeLine(squareOf10(), closed);
    std::unique_ptr<VPolyline> right = makeLine({{15, 0, 0}, {25, 0, 0}, {25, 10, 0}, {15, 10, 0}}, closed);
};

// The vector points from the line that is asked to its argument, so swapping the two turns (5, 0)
// into (-5, 0). If either line is open or has no points the result is zero.
TEST(PairDistances, ClosestApproachNeedsTwoClosedLines) {
    TwoSquares squares;
    EXPECT_TRUE(samePoints({squares.left->closestApproach(*squares.right)}, {{5, 0, 0}}));
    EXPECT_TRUE(samePoints({squares.right->closestApproach(*squares.left)}, {{-5, 0, 0}}));
    squares.right->flags = 0;
    EXPECT_TRUE(samePoints({squares.left->closestApproach(*squares.right)}, {{0, 0, 0}}));
    const auto empty = makeLine({}, closed);
    EXPECT_TRUE(samePoints({squares.left->closestApproach(*empty)}, {{0, 0, 0}}));
    EXPECT_TRUE(samePoints({empty->closestApproach(*squares.left)}, {{0, 0, 0}}));
}

TEST(PairDistances, ClosestVertexPairKeepsTheFirstOfEqualPairs) {
    TwoSquares squares;
    // The sign is opposite to closestApproach: this is the asked line's vertex minus the other's,
    // 10 - 15 = -5.
    EXPECT_TRUE(samePoints({squares.left->closestVertexPair(*squares.right)}, {{-5, 0, 0}}));
    EXPECT_EQ(squares.left->near_index, 1);  // (10, 0) with (15, 0), not (10, 10) with (15, 10)
    const auto empty = makeLine({});
    // A value the search could not produce for four points, to show that a partner without points
    // leaves the index alone.
    squares.left->near_index = 7;
    EXPECT_TRUE(samePoints({squares.left->closestVertexPair(*empty)}, {{0, 0, 0}}));
    EXPECT_EQ(squares.left->near_index, 7);
}

TEST(PairDistances, LargestMarkedOffset) {
    TwoSquares squares;
    // One byte per vertex, in the order of the squares' points. At least one mark is needed on
    // each side, otherwise the offset is zero.
    const std::vector<unsigned char> none(4, 0), all(4, 1), firstOnly = {1, 0, 0, 0},
                                                            thirdOnly = {0, 0, 1, 0};
    auto offset = [&](const std::vector<unsigned char>& marks, const std::vector<unsigned char>& otherMarks) {
        return squares.left->largestMarkedOffset(*squares.right, marks.data(), otherMarks.data());
    };
    EXPECT_TRUE(samePoints({offset(none, all)}, {{0, 0, 0}}));
    EXPECT_TRUE(samePoints({offset(all, none)}, {{0, 0, 0}}));
    // (0, 0) to the right square's closing segment (15, 10)-(15, 0) and bottom edge: the longest of
    // the nearest points is (15, 0), the same from both.
    EXPECT_TRUE(samePoints({offset(firstOnly, firstOnly)}, {{15, 0, 0}}));
    // Only the segments at (25, 10): (25, 0)-(25, 10) and (25, 10)-(15, 10); from (0, 0) the
    // right-hand one is the farther.
    EXPECT_TRUE(samePoints({offset(firstOnly, thirdOnly)}, {{25, 0, 0}}));
    const auto empty = makeLine({});
    // The other line has no points and so no marks to pass, hence the null pointer.
    EXPECT_TRUE(samePoints({squares.left->largestMarkedOffset(*empty, all.data(), nullptr)}, {{0, 0, 0}}));
}

// The closed octagon of radius 10, counter-clockwise from (10, 0).
PointVector octagon() {
    PointVector points;
    // Vertex i lies at i * 45 degrees, so the vertex numbers in the cases below can be read as
    // positions round the ring.
    for (int i = 0; i < 8; ++i) {
        points.push_back({10 * std::cos(i * M_PI / 4), 10 * std::sin(i * M_PI / 4), 0});
    }
    return points;
}

TEST(PairDistances, FindHostPolyline) {
    const PointVector ring = octagon();
    auto open = makeLine(ring);
    auto host = makeLine(ring, closed);
    col_list<VPolyline> lines;
    // The open line has the same points and comes first, so a search that did not skip open lines
    // would return it instead of the host.
    lines.append(open.get());
    lines.append(host.get());
    struct Case {
        const char* name;
        std::vector<int> vertices;  // the host's vertices the line runs through
        int index;
    };
    // A negative index occurs where the line runs against the host's order. A positive one does
    // not prove the opposite: {0, 7, 6} also runs backward and gives 7.
    const Case cases[] = {
        {"forward from 2", {2, 3, 4}, 2},
        {"backward from 5", {5, 4, 3}, -2},
        {"from 1, fails forward, nothing to test backward", {1, 0, 7}, 2},
        {"first point to last point", {0, 7, 6}, 7},
    };
    for (const Case& c : cases) {
        PointVector points;
        for (int v : c.vertices) {
            points.push_back(ring[size_t(v)]);
        }
        // Each successful search leaves the cursor on the host, so it has to be rewound before the
        // next case.
        lines.current = lines.first;
        int index = 99;
        EXPECT_EQ(makeLine(points)->findHostPolyline(lines, index), host.get()) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(lines.get_current(), host.get()) << c.name;
    }
    // Open lines are never hosts; a miss, or a one-point line, leaves cursor and index alone.
    int index = 99;
    lines.current = lines.first;
    EXPECT_EQ(makeLine({{50, 50, 0}, {60, 60, 0}})->findHostPolyline(lines, index), nullptr);
    EXPECT_EQ(makeLine({ring[2]})->findHostPolyline(lines, index), nullptr);
    EXPECT_EQ(index, 99);
    EXPECT_EQ(lines.get_current(), open.get());
    // Empties the list while the lines it points to, owned by open and host, still exist.
    lines.clear();
}

}  // namespace
