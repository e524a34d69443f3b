/*
 * Tests offsetCopy, which grows or shrinks closed lines whichever way they run, offsetCopySimple,
 * which moves a line to the right of its travel, and offsetSegments, which gives two separate
 * points for each segment. A result is either a derived line, with the source's flags, layer,
 * direction, user data and properties but zero vert_angle and tool_comp, or a plain copy, which
 * keeps those two values and has no properties. The helpers set all of these on the source first,
 * so that the two kinds can be told apart. The calls may also thin the source itself, which the
 * last test pins down.
 */
#include "converter/polyline/vpolyline.h"
#include "converter/polyline/vproperty_table.h"

#include "tests/converter/polyline/vpolyline_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace polyline_flag;

const PointVector kClockwiseSquare{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
// An open line with a left turn at (10, 0), so an offset to the right passes outside the corner.
const PointVector kEll{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};

// A line with every carried value set, and two properties.
std::unique_ptr<VPolyline> carrying(VPropertyTable& table, const PointVector& points, uint32_t flags) {
    auto line = makeLine(points, flags | 3);
    line->layer = 0x20005;
    line->direction = {1, 2, 3};
    line->vert_angle = 45;
    line->tool_comp = 2;
    // Just a recognisable pointer: these tests compare it and never read through it.
    line->user_data = &table;
    line->addProperty(table, "outer");
    line->addProperty(table, "cut");
    return line;
}

// Meant for sources made by carrying, whose angle of 45 and tool_comp of 2 make the expected zeros
// meaningful.
void expectDerived(const VPolyline& result, const VPolyline& source) {
    EXPECT_EQ(result.flags, source.flags);
    EXPECT_EQ(result.layer, source.layer);
    EXPECT_TRUE(nearPoint(result.direction, source.direction, 0));
    EXPECT_EQ(result.user_data, source.user_data);
    EXPECT_EQ(propertiesOf(result), propertiesOf(source));
    EXPECT_EQ(result.vert_angle, 0.0);
    EXPECT_EQ(result.tool_comp, 0);
}

// The source needs properties of its own, otherwise the count of 0 would prove nothing.
void expectPlainCopy(const VPolyline& result, const VPolyline& source) {
    EXPECT_TRUE(samePoints(pointsOf(result), pointsOf(source), 0));
    EXPECT_EQ(result.vert_angle, source.vert_angle);
    EXPECT_EQ(result.tool_comp, source.tool_comp);
    EXPECT_EQ(result.props.count, 0);
}

TEST(PolylineOffset, OffsetCopyGrowsAndShrinksClosedLinesWhateverTheirOrientation) {
    struct Case {
        const char* name;
        PointVector points;
        double distance;
        PointVector expected;
    };
    // A positive distance grows the square in both directions of travel. The results keep the
    // source's direction and starting corner, so the expected points are listed in the same order.
    const Case cases[] = {
        {"counter-clockwise, out", squareOf10(), 1, {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}}},
        {"clockwise, out", kClockwiseSquare, 1, {{-1, -1, 0}, {-1, 11, 0}, {11, 11, 0}, {11, -1, 0}}},
        {"counter-clockwise, in", squareOf10(), -1, {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}}},
        {"clockwise, in", kClockwiseSquare, -1, {{1, 1, 0}, {1, 9, 0}, {9, 9, 0}, {9, 1, 0}}},
    };
    VPropertyTable table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = carrying(table, c.points, closed);
        auto result = source->offsetCopy(c.distance, false);
        EXPECT_TRUE(samePoints(pointsOf(*result), c.expected, 1e-12));
        expectDerived(*result, *source);
    }
}

TEST(PolylineOffset, OffsetCopyRefusesToLoseHalfTheArea) {
    VPropertyTable table;
    // Moving each side in by 6 leaves 10 - 12 = -2, so opposite sides pass one another. The area
    // falls from 100 to 4, less than half, and the source is handed back as a plain copy.
    auto source = carrying(table, squareOf10(), closed);
    auto result = source->offsetCopy(-6, false);  // the offset comes out as a 2 by 2 square
    expectPlainCopy(*result, *source);
}

TEST(PolylineOffset, ShortLinesAreCopiedAndOpenLinesOffsetToTheRight) {
    VPropertyTable table;
    for (const PointVector& points : {PointVector{{1, 1, 0}}, PointVector{{0, 0, 0}, {10, 0, 0}}}) {
        auto source = carrying(table, points, 0);
        expectPlainCopy(*source->offsetCopy(1, true), *source);
    }
    // The same two points that offsetCopy only copies are moved by offsetCopySimple. Travel is
    // along +x, so the right-hand side is -y.
    auto line = carrying(table, {{0, 0, 0}, {10, 0, 0}}, 0);
    auto simple = line->offsetCopySimple(1);
    EXPECT_TRUE(samePoints(pointsOf(*simple), {{0, -1, 0}, {10, -1, 0}}));
    expectDerived(*simple, *line);

    // The moved lines y = -1 and x = 11 meet at (11, -1), which becomes the corner. The open ends
    // move straight sideways, to (0, -1) and (11, 10).
    auto ell = carrying(table, kEll, 0);
    EXPECT_TRUE(
        samePoints(pointsOf(*ell->offsetCopySimple(1)), {{0, -1, 0}, {11, -1, 0}, {11, 10, 0}}, 1e-12));
    EXPECT_TRUE(
        samePoints(pointsOf(*ell->offsetCopy(1, false)), {{0, -1, 0}, {11, -1, 0}, {11, 10, 0}}, 1e-12));

    // offsetCopySimple does not turn a clockwise line round: 1 is to the right, inward here.
    auto clockwise = makeLine(kClockwiseSquare, closed);
    EXPECT_TRUE(samePoints(pointsOf(*clockwise->offsetCopySimple(1)),
                           {{1, 1, 0}, {1, 9, 0}, {9, 9, 0}, {9, 1, 0}}, 1e-12));
    // A distance this small leaves the points exactly as they were, hence the tolerance of 0.
    auto unmoved = clockwise->offsetCopySimple(1e-7);
    EXPECT_TRUE(samePoints(pointsOf(*unmoved), kClockwiseSquare, 0));
}

TEST(PolylineOffset, SquareCornersAndKeptLoops) {
    // The line almost doubles back at (10, 0). With square corners that vertex becomes two points,
    // the first 1 further along the travel and 1 to its right, so three points become four.
    auto sharp = makeLine({{0, 0, 0}, {10, 0, 0}, {0, 1, 0}});
    auto squared = sharp->offsetCopy(1, true);
    ASSERT_EQ(squared->npts, 4);
    EXPECT_TRUE(nearPoint(squared->points[1], {11, -1, 0}, 1e-12));
    EXPECT_EQ(sharp->offsetCopy(1, false)->npts, 3);

    // The steep roof's short ridge turns over when the house shrinks by 2: a small loop forms.
    const PointVector house{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {11, 30, 0}, {9, 30, 0}, {0, 10, 0}};
    auto cleaned = makeLine(house, closed)->offsetCopy(-2, false);
    // With keep_loops set, each of the six vertices still has its moved point. Without it the loop
    // is cut out and fewer remain.
    auto looped = makeLine(house, closed | keep_loops)->offsetCopy(-2, false);
    EXPECT_EQ(looped->npts, 6);
    EXPECT_LT(cleaned->npts, 6);
    EXPECT_GT(cleaned->getArea(), 0.0);
}

TEST(PolylineOffset, OffsetSegments) {
    // Each segment moves 1 to the right and is lengthened by 2 at both ends: (0, 0)-(10, 0)
    // becomes (-2, -1)-(12, -1). The pieces are not joined at the corner. With a distance of 0 the
    // original points come back and the extension of 5 is ignored.
    auto ell = makeLine(kEll);
    EXPECT_TRUE(samePoints(pointsOf(*ell->offsetSegments(1, 2)),
                           {{-2, -1, 0}, {12, -1, 0}, {11, -2, 0}, {11, 12, 0}}, 1e-12));
    EXPECT_TRUE(samePoints(pointsOf(*ell->offsetSegments(0, 5)), kEll, 0));

    auto closedEll = makeLine(kEll, closed);
    EXPECT_EQ(closedEll->offsetSegments(1, 0)->npts, 6) << "the closing segment too";

    // A segment that only rises is left out instead of giving NaN points.
    auto rising = makeLine({{0, 0, 0}, {0, 0, 5}, {10, 0, 5}});
    EXPECT_TRUE(samePoints(pointsOf(*rising->offsetSegments(1, 0)), {{0, -1, 5}, {10, -1, 5}}, 1e-12));
    EXPECT_EQ(makeLine({{1, 1, 0}}, closed)->offsetSegments(1, 0)->npts, 0);
    EXPECT_EQ(VPolyline().offsetSegments(1, 1)->npts, 0);
}

TEST(PolylineOffset, TheSourceIsThinnedFirst) {
    // The second point lies 0.005 from the first and is the one that thinning removes.
    const PointVector crowded{{0, 0, 0}, {0.005, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    struct Case {
        const char* name;
        std::unique_ptr<VPolyline> (*offset)(VPolyline&);
        int npts;
    };
    const Case cases[] = {
        {"offsetCopy", [](VPolyline& l) { return l.offsetCopy(1, false); }, 3},
        {"offsetCopySimple", [](VPolyline& l) { return l.offsetCopySimple(1); }, 3},
        {"offsetSegments", [](VPolyline& l) { return l.offsetSegments(1, 0); }, 3},
        {"offsetSegments at 0", [](VPolyline& l) { return l.offsetSegments(0, 1); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = makeLine(crowded);
        // The returned line is dropped on purpose, since only the change to the source counts.
        // offsetSegments with a distance of 0 leaves all four points in place.
        c.offset(*line);
        EXPECT_EQ(line->npts, c.npts);
    }
}

}  // namespace
