/*
 * Tests how two lines are found to share ground: markPointsInside flags the points of each line
 * that lie inside the other, overlaps gives a yes or no, crosses and crossesProperly look for
 * meeting segments and can also count containment, and touchesPointSequence takes bare points
 * instead of a line. Most of the cases sit on the borderline, with shared edges, shared corners
 * and ends resting on a side, because that is where these functions differ. The answer can depend
 * on which line is asked.
 */
#include "converter/polyline/vpolyline.h"

#include "tests/converter/polyline/vpolyline_testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace polyline_flag;

// Runs counter-clockwise from the lower left corner, so the closing side is the left one, at x0.
// The closing-side test below relies on that.
PointVector squareFrom(double x0, double y0, double side) {
    return {{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}};
}

struct Marks {
    std::vector<unsigned char> mine, theirs;
    bool any;
};

Marks marksOf(const VPolyline& line, const VPolyline& other) {
    // One byte for each point of either line, as markPointsInside gets no sizes along with the two
    // buffers. They start at zero, so an untouched buffer reads as nothing marked.
    Marks marks{std::vector<unsigned char>(line.npts), std::vector<unsigned char>(other.npts), false};
    marks.any = line.markPointsInside(other, marks.mine.data(), marks.theirs.data());
    return marks;
}

TEST(PolylineOverlap, MarksAndOverlaps) {
    auto large = makeLine(squareFrom(0, 0, 10), closed);
    auto same = makeLine(squareFrom(0, 0, 10), closed);
    auto small = makeLine(squareFrom(2, 2, 6), closed);
    auto beside = makeLine(squareFrom(10, 0, 10), closed);

    // Each vertex lies on the other's outline, which does not count as inside. Two identical
    // squares therefore leave all marks at 0 and do not overlap.
    const Marks identical = marksOf(*large, *same);
    EXPECT_FALSE(identical.any);
    EXPECT_EQ(identical.mine, std::vector<unsigned char>(4, 0));
    EXPECT_EQ(identical.theirs, std::vector<unsigned char>(4, 0));
    EXPECT_FALSE(large->overlaps(*same)) << "every probe lies on the other's outline";

    // The first buffer belongs to the line being asked. All four corners of the small square are
    // inside the large one and none the other way round, yet overlaps holds from both sides.
    const Marks nested = marksOf(*small, *large);
    EXPECT_TRUE(nested.any);
    EXPECT_EQ(nested.mine, std::vector<unsigned char>(4, 1));
    EXPECT_EQ(nested.theirs, std::vector<unsigned char>(4, 0));
    EXPECT_TRUE(small->overlaps(*large));
    EXPECT_TRUE(large->overlaps(*small));

    EXPECT_FALSE(large->overlaps(*beside)) << "a shared edge only";
    EXPECT_FALSE(beside->overlaps(*large));

    // The point is in the middle of the square and still stays unmarked, because one point is too
    // few to compare as an outline.
    auto lone = makeLine({{5, 5, 0}});
    const Marks tooFew = marksOf(*lone, *large);
    EXPECT_FALSE(tooFew.any);
    EXPECT_EQ(tooFew.mine, std::vector<unsigned char>(1, 0));
}

TEST(PolylineOverlap, Crossings) {
    struct Case {
        const char* name;
        PointVector a;
        uint32_t aFlags;
        PointVector b;
        uint32_t bFlags;
        // The expected answers of crosses and then crossesProperly, each first without and then
        // with containment counted.
        bool crosses, crossesContaining, properly, properlyOverlapping;
    };
    const PointVector large = squareFrom(0, 0, 10);
    // Comes down from above and ends in the middle of the square's top side, at y 10.
    const PointVector stub{{5, 15, 0}, {5, 10, 0}};
    const Case cases[] = {
        // The stub's end lies inside the square's top edge: an end of the stub's segment, which
        // only the square's walk excludes.
        {"stub on the square", stub, 0, large, closed, true, true, false, false},
        {"square on the stub", large, closed, stub, 0, false, false, false, false},
        {"square round a small one", large, closed, squareFrom(2, 2, 6), closed, false, true, false, true},
        {"small one in the square", squareFrom(2, 2, 6), closed, large, closed, false, true, false, true},
        {"overlapping squares", large, closed, squareFrom(5, 5, 10), closed, true, true, true, true},
        // The shared corner is an end of every segment that meets there; on its own corner the other's
        // first point counts as inside by the crossing rule.
        {"boxes touch at a corner", large, closed, squareFrom(10, 10, 10), closed, false, true, false, false},
        {"boxes apart", large, closed, squareFrom(10.5, 0, 3), closed, false, false, false, false},
        {"closed without points", {}, closed, large, closed, false, false, false, false},
        {"against one without points", large, closed, {}, closed, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = makeLine(c.a, c.aFlags);
        auto b = makeLine(c.b, c.bFlags);
        // Only a is asked about b. The two stub rows swap the lines because crosses then answers
        // differently.
        EXPECT_EQ(a->crosses(*b, false), c.crosses);
        EXPECT_EQ(a->crosses(*b, true), c.crossesContaining);
        EXPECT_EQ(a->crossesProperly(*b, false), c.properly);
        EXPECT_EQ(a->crossesProperly(*b, true), c.properlyOverlapping);
    }
}

TEST(PolylineOverlap, TouchesPointSequence) {
    auto square = makeLine(squareFrom(0, 0, 10), closed);
    const PointVector inside = squareFrom(2, 2, 3);
    const PointVector enclosing = squareFrom(-5, -5, 30);
    const PointVector apart = squareFrom(20, 20, 3);
    // Crosses x = 0 at y 5.5, on the side from (0, 10) back to (0, 0) that exists only when the
    // square is closed.
    const PointVector acrossTheClosingSide{{-2, 5, 0}, {2, 6, 0}};
    EXPECT_TRUE(square->touchesPointSequence(4, inside.data()));
    EXPECT_TRUE(square->touchesPointSequence(4, enclosing.data()));
    EXPECT_FALSE(square->touchesPointSequence(4, apart.data()));
    EXPECT_TRUE(square->touchesPointSequence(2, acrossTheClosingSide.data()));
    EXPECT_FALSE(makeLine(squareFrom(0, 0, 10))->touchesPointSequence(2, acrossTheClosingSide.data()))
        << "open: no closing side to cross, and the sequence's first point lies outside";
    VPolyline empty;
    // The flag alone makes no outline: a closed line without points touches nothing, just as a
    // sequence of length 0 is touched by nothing.
    empty.flags = closed;
    EXPECT_FALSE(empty.touchesPointSequence(4, inside.data()));
    EXPECT_FALSE(square->touchesPointSequence(0, inside.data()));
}

}  // namespace
