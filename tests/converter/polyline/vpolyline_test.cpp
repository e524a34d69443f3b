/*
 * Covers VPolyline in memory: construction, copying, reversing, area, properties and appending.
 * Several tests first fill a cache through getArea or getExtents, then change the line or copy it
 * and check whether the old answer is kept, carried over or dropped. The caches do not notice
 * direct edits of the points, so the code that makes such an edit has to reset them.
 */
#include "converter/polyline/vpolyline.h"
#include "converter/polyline/vproperty_table.h"

#include "tests/converter/polyline/vpolyline_testing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace polyline_flag;

// In plan these are the corners of a square of side 10, counter-clockwise. The heights all differ,
// so a comparison also shows which point ended up where.
const point3d A{0, 0, 1}, B{10, 0, 2}, C{10, 10, 3}, D{0, 10, 4};

// Both corners at -1 mark a box that has not been computed yet.
void expectEmptyBox(const VPolyline& line) {
    EXPECT_EQ(line.box_min.x, -1.0);
    EXPECT_EQ(line.box_min.y, -1.0);
    EXPECT_EQ(line.box_max.x, -1.0);
    EXPECT_EQ(line.box_max.y, -1.0);
}

TEST(VPolyline, ConstructorsCopyThePointsOrStartEmpty) {
    const PointVector points{A, B, C};
    VPolyline line(points.data(), 3);
    EXPECT_TRUE(samePoints(pointsOf(line), points));
    EXPECT_NE(line.points, points.data());
    // A negative count is treated like zero, and the given array is then not copied.
    for (int count : {0, -2}) {
        VPolyline none(points.data(), count);
        EXPECT_EQ(none.npts, 0);
        EXPECT_EQ(none.points, nullptr);
    }
    VPolyline empty;
    EXPECT_EQ(empty.npts, 0);
    EXPECT_EQ(empty.area, 0.0);
    EXPECT_EQ(empty.near_index, -1);
    EXPECT_EQ(empty.reserved_index, -1);
    expectEmptyBox(empty);
}

TEST(VPolyline, CopyTakesPointsAndValuesButNoPropertiesOrBox) {
    VPropertyTable table;
    int owner = 0;
    auto source = makeLine({A, B, C, D}, closed | 7);
    source->layer = 0x120003;
    source->direction = {1, 2, 3};
    source->vert_angle = 12.5;
    source->tool_comp = -2;
    source->user_data = &owner;
    source->densified = true;
    source->near_index = 2;
    // These calls fill the area, centroid and box caches of the source. Without them the copy
    // would be compared with untouched defaults and the test would prove little.
    source->getArea();
    source->getCentroid();
    point3d min, max;
    source->getExtents(min, max, false);
    source->addProperty(table, "x");

    VPolyline copy(*source);
    EXPECT_NE(copy.id, source->id);
    EXPECT_TRUE(samePoints(pointsOf(copy), pointsOf(*source)));
    EXPECT_NE(copy.points, source->points);
    EXPECT_EQ(copy.layer, source->layer);
    EXPECT_EQ(copy.flags, source->flags);
    EXPECT_TRUE(nearPoint(copy.direction, source->direction, 0));
    EXPECT_TRUE(nearPoint(copy.centroid_cache, source->centroid_cache, 0));
    EXPECT_EQ(copy.area, source->area);
    EXPECT_EQ(copy.user_data, &owner);
    EXPECT_EQ(copy.vert_angle, 12.5);
    EXPECT_EQ(copy.tool_comp, -2);
    EXPECT_TRUE(copy.densified);
    EXPECT_EQ(copy.near_index, -1);
    EXPECT_EQ(copy.props.count, 0);
    expectEmptyBox(copy);
    EXPECT_TRUE(copy.getExtents(min, max, false));
    // The height is 1 although the points rise to 4, so the z of this corner is not the largest z.
    EXPECT_TRUE(nearPoint(max, {10, 10, 1}, 0));
}

TEST(VPolyline, ReverseKeepsTheFirstPointOfAClosedLine) {
    // A closed line swaps only the points after the first, so a closed line of two points stays as
    // it is. An open line swaps end for end.
    const struct {
        uint32_t flags;
        PointVector points;
        PointVector reversed;
    } cases[] = {
        {closed, {A, B, C, D}, {A, D, C, B}},
        {0, {A, B, C, D}, {D, C, B, A}},
        {closed, {A, B, C}, {A, C, B}},
        {0, {A, B}, {B, A}},
        {closed, {A, B}, {A, B}},
        {0, {A}, {A}},
    };
    for (const auto& c : cases) {
        auto line = makeLine(c.points, c.flags);
        line->area = 5.0;
        line->reverse();
        EXPECT_TRUE(samePoints(pointsOf(*line), c.reversed));
        EXPECT_EQ(line->area, 5.0);  // the caller negates it
    }
}

TEST(VPolyline, AreaIsSignedAndCachedForClosedLinesOnly) {
    const struct {
        uint32_t flags;
        PointVector points;
        double area;
    } cases[] = {
        {closed, {A, B, C, D}, 100.0}, {closed, {A, D, C, B}, -100.0},    {0, {A, B, C, D}, 0.0},
        {closed, {A, B}, 0.0},         {closed, {A, B, {20, 0, 0}}, 0.0},
    };
    for (const auto& c : cases) {
        auto line = makeLine(c.points, c.flags);
        EXPECT_EQ(line->getArea(), c.area) << c.points;
        EXPECT_EQ(line->area, c.area);
    }

    auto square = makeLine({A, B, C, D}, closed);
    square->getArea();
    // With this corner moved, the cross products add up to 200 + 200, and half of that is the new
    // area of 200.
    square->points[2] = {20, 20, 0};
    EXPECT_EQ(square->getArea(), 100.0);  // the cache answers until someone clears it
    // Zero is the mark for an area not yet computed, so setting it forces a new calculation. A
    // line whose real area is 0 looks the same as one never measured.
    square->area = 0.0;
    EXPECT_EQ(square->getArea(), 200.0);
    square->area = NAN;
    EXPECT_TRUE(std::isnan(square->getArea()));  // a NaN counts as computed

    // An open line does not answer from the cache: the stale 42 is replaced by 0.
    auto open = makeLine({A, B, C, D});
    open->area = 42.0;
    EXPECT_EQ(open->getArea(), 0.0);
    EXPECT_EQ(open->area, 0.0);
}

// "red" is already at position 0, so "blue" gets 1. Adding a known name again reuses its position
// in the table but still adds an entry to the line.
TEST(VPolyline, PropertiesAreTablePositions) {
    VPropertyTable table;
    table.add("red");
    VPolyline line;
    line.addProperty(table, "blue");
    line.addProperty(table, "red");
    line.addProperty(table, "blue");
    line.addProperty(table, nullptr);  // no name, no position
    EXPECT_EQ(propertiesOf(line), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(table.names.count, 2);
}

TEST(VPolyline, AppendJoinsOpenLinesOnly) {
    const PointVector first{A, B}, second{C, D};
    // The closed flag on either line blocks the join and leaves the points alone, while pen and
    // anchor do not matter.
    const struct {
        uint32_t thisFlags;
        uint32_t otherFlags;
        PointVector joined;
    } cases[] = {
        {0, 0, {A, B, C, D}},
        {closed, 0, first},
        {0, closed, first},
        {pen | anchor, pen, {A, B, C, D}},
    };
    for (const auto& c : cases) {
        auto line = makeLine(first, c.thisFlags);
        const auto other = makeLine(second, c.otherFlags);
        line->appendPoints(*other);
        EXPECT_TRUE(samePoints(pointsOf(*line), c.joined));
        EXPECT_TRUE(samePoints(pointsOf(*other), second));
    }

    VPolyline empty;
    const auto other = makeLine(second);
    empty.appendPoints(*other);
    EXPECT_TRUE(samePoints(pointsOf(empty), second));
    // Appending an empty line changes nothing, and the argument may be a temporary.
    empty.appendPoints(VPolyline());
    EXPECT_TRUE(samePoints(pointsOf(empty), second));
}

// The box can only grow by appending, so an answer from the old box would be wrong.
TEST(VPolyline, AppendEmptiesTheBox) {
    auto line = makeLine({A, B});
    point3d min, max;
    // This caches a box with a largest y of 0. If it outlived the append, the check below would
    // get y = 0 instead of 10.
    line->getExtents(min, max, false);
    const auto other = makeLine({C, D});
    line->appendPoints(*other);
    ASSERT_TRUE(line->getExtents(min, max, false));
    EXPECT_TRUE(nearPoint(max, {10, 10, 1}, 0));
}

}  // namespace
