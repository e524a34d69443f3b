// The geometry of a scaled part: area and outline, box, centring, turning, scaling, offsetting,
// filtered copies and overlaps.
#include "converter/model/vbase_scaled_part.h"

#include "tests/converter/model/model_testing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace polyline_flag;

// A border square of signed area -400 (clockwise), a border square of 100 and an open line.
struct ScaledPartContours : testing::Test {
    VBaseScaledPart part;
    // Declared after part because members are initialised in order and addLine needs a finished
    // part. The clockwise order makes the signed area negative, so the tests show that size is
    // judged without the sign.
    VPolyline* outer = addLine(part, {{0, 0, 0}, {0, 20, 0}, {20, 20, 0}, {20, 0, 0}}, closed | border);
    VPolyline* hole = addLine(part, rectangle(5, 5, 15, 15), closed | border | 1);
    VPolyline* open = addLine(part, {{0, 0, 0}, {30, 0, 0}});
};

TEST_F(ScaledPartContours, AreaAndOutlineAreTheLargestContour) {
    EXPECT_EQ(part.getArea(), 400);
    EXPECT_EQ(part.getOutline(), outer);
    // Layer 0 sums both closed contours without their signs, 400 + 100. The hole counts here too,
    // although its pen is 1, so layer and pen are not the same number.
    EXPECT_EQ(part.areaOfLayer(0), 500);
    EXPECT_EQ(part.areaOfLayer(1), 0);
}

TEST(ScaledPartGeometry, OpenLinesEncloseNothing) {
    VBaseScaledPart part, other, inside;
    // Closing this line would enclose an area of 50. As it is open it has no area, gives no
    // outline and overlaps nothing, even though it lies well inside the other part.
    addLine(part, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    addLine(other, rectangle(-50, -50, 50, 50), closed | border | out);
    addLine(inside, rectangle(-5, -5, 5, 5), closed | border | out);
    EXPECT_EQ(part.getArea(), 0);
    EXPECT_EQ(part.getOutline(), nullptr);
    EXPECT_FALSE(part.overlaps(other));
    EXPECT_FALSE(part.overlapsLine(*other.getOutline()));
    // One outline lies wholly within the other and no edges cross. That still counts as an
    // overlap, whichever part is asked.
    EXPECT_TRUE(other.overlaps(inside));
    EXPECT_TRUE(inside.overlaps(other));
}

TEST(ScaledPartGeometry, ACachedAreaStaysUntilScaled) {
    VBaseScaledPart part;
    // Asking an empty part stores 0 as its area, and a line added later does not reset it. Scaling
    // by 1 returns early and keeps the stale value; scaling by 2 forces a new computation, 20 * 20
    // = 400.
    EXPECT_EQ(part.getArea(), 0);
    addLine(part, rectangle(0, 0, 10, 10), closed | border | out);
    EXPECT_EQ(part.getArea(), 0);
    part.scale(1);
    EXPECT_EQ(part.getArea(), 0);
    part.scale(2);
    EXPECT_EQ(part.getArea(), 400);
}

// One `out` line from (10, 0) to (30, 10) and an inner line that never counts for the box.
struct ScaledPartBox : testing::Test {
    VBaseScaledPart part;
    VPolyline* box = addLine(part, rectangle(10, 0, 30, 10), closed | border | out);
    VPolyline* inner = addLine(part, rectangle(-100, -100, 100, 100), closed | border | 1);
};

TEST_F(ScaledPartBox, ExtentsCoverTheOutLinesAndAreKeptAtAngleZero) {
    point3d min, max;
    part.getExtents(min, max, 0);
    EXPECT_TRUE(nearPoint(min, {10, 0, 0}, 0));
    EXPECT_TRUE(nearPoint(max, {30, 10, 0}, 0));
    EXPECT_TRUE(nearPoint(part.box_min, min, 0));
    EXPECT_TRUE(nearPoint(part.box_max, max, 0));

    // A quarter turn maps (x, y) to (-y, x), so x from 10 to 30 becomes y from 10 to 30, and y
    // from 0 to 10 becomes x from -10 to 0. Only the angle 0 result is kept in box_min and
    // box_max, and the line's own points stay unturned.
    part.getExtents(min, max, 90);
    EXPECT_TRUE(nearPoint(min, {-10, 10, 0}, 1e-9)) << min;
    EXPECT_TRUE(nearPoint(max, {0, 30, 0}, 1e-9)) << max;
    EXPECT_TRUE(nearPoint(part.box_min, {10, 0, 0}, 0));
    EXPECT_TRUE(samePoints(pointsOf(*box), rectangle(10, 0, 30, 10)));
}

TEST(ScaledPartGeometry, ExtentsWithoutOutLinesOrWithoutLines) {
    VBaseScaledPart part;
    // Non-zero start values show what is written: without lines x and y become 0, while z is left
    // to the caller.
    point3d min{1, 2, 3}, max{4, 5, 6};
    part.getExtents(min, max, 0);
    EXPECT_TRUE(nearPoint(min, {0, 0, 3}, 0));
    EXPECT_TRUE(nearPoint(max, {0, 0, 6}, 0));
    EXPECT_TRUE(nearPoint(part.box_min, {}, 0));

    // A line without the out flag adds nothing to the box. The caller's start values then pass
    // through unchanged and are even kept in box_max, so what min and max hold beforehand matters.
    addLine(part, rectangle(0, 0, 1, 1), closed);
    min = {1, 2, 3};
    max = {4, 5, 6};
    part.getExtents(min, max, 0);
    EXPECT_TRUE(nearPoint(min, {1, 2, 3}, 0));
    EXPECT_TRUE(nearPoint(part.box_max, {4, 5, 6}, 0));
}

TEST_F(ScaledPartBox, CenterMovesLinesAndAnchorButNotTheAxes) {
    part.anchor_point = {1, 1, 1};
    part.anchor_axis1 = {1, 0, 0};
    part.anchor_axis2 = {0, 1, 0};
    // The box centre is (20, 5), taken from the out line alone, and everything shifts by (-20,
    // -5). The anchor goes from (1, 1, 1) to (-19, -4, 1) with its z kept. The axes are
    // directions, so a shift does not apply to them.
    part.center();
    EXPECT_TRUE(samePoints(pointsOf(*box), rectangle(-10, -5, 10, 5)));
    EXPECT_TRUE(samePoints(pointsOf(*inner), rectangle(-120, -105, 80, 95)));
    EXPECT_TRUE(nearPoint(part.anchor_point, {-19, -4, 1}, 0));
    EXPECT_TRUE(nearPoint(part.anchor_axis1, {1, 0, 0}, 0));
    EXPECT_TRUE(nearPoint(part.anchor_axis2, {0, 1, 0}, 0));
}

TEST(ScaledPartGeometry, RotateTurnsLinesAndAnchorFrame) {
    VBaseScaledPart part;
    VPolyline* line = addLine(part, {{2, 0, 7}, {2, 3, 7}});
    part.anchor_point = {1, 0, 5};
    part.anchor_axis1 = {0, 2, 1};
    part.area = 12;
    // The angle is in degrees here, unlike the part's own rotate. The anchor and its axis lose
    // their z, 5 and 1 becoming 0, while the line keeps its 7. The area put in by hand survives
    // because turning does not change it, and rotation_angle is not updated at this level; turning
    // the whole part does that.
    part.rotate(90);
    EXPECT_TRUE(nearPoint(part.anchor_point, {0, 1, 0}, 1e-12)) << part.anchor_point;
    EXPECT_TRUE(nearPoint(part.anchor_axis1, {-2, 0, 0}, 1e-12)) << part.anchor_axis1;
    EXPECT_TRUE(samePoints(pointsOf(*line), {{0, 2, 7}, {-3, 2, 7}}, 1e-12));
    EXPECT_EQ(part.area, 12);
    EXPECT_EQ(part.rotation_angle, 0);
}

TEST(ScaledPartGeometry, ScaleByOneDoesNothingByTwoDoublesAndCentres) {
    VBaseScaledPart part;
    VPolyline* line = addLine(part, rectangle(0, 0, 10, 10), closed | border | out);
    part.anchor_point = {1, 2, 3};
    part.anchor_axis1 = {1, 0, 1};
    part.area = 5;
    part.scale(1);
    EXPECT_EQ(part.area, 5);
    EXPECT_TRUE(samePoints(pointsOf(*line), rectangle(0, 0, 10, 10)));
    // Doubling comes first and centring second. The anchor goes to (2, 4, 6) and then shifts by
    // (-10, -10) to (-8, -6, 6), whereas the axis is only doubled.
    part.scale(2);
    EXPECT_TRUE(samePoints(pointsOf(*line), rectangle(-10, -10, 10, 10)));
    EXPECT_TRUE(nearPoint(part.anchor_point, {-8, -6, 6}, 0));
    EXPECT_TRUE(nearPoint(part.anchor_axis1, {2, 0, 2}, 0));
}

TEST(ScaledPartGeometry, ApplyOffsetReplacesClosedLinesAndKeepsOrder) {
    VBaseScaledPart part;
    addLine(part, {{100, 100, 0}, {120, 100, 0}});
    addLine(part, rectangle(-10, -10, 10, 10), closed | border | out);
    addLine(part, rectangle(-8, -8, 8, 8), closed | border | 1);
    VPolyline* open = linesOf(part)[0];
    part.center();
    // Fills the cached outline, so that the test can see when it is dropped.
    part.getOutline();
    const int live = g_storable_objects().count;

    // A distance of 0 leaves the cached outline in place, still naming the second line.
    part.applyOffset(0, false);
    EXPECT_EQ(part.outline, linesOf(part)[1]);

    // Closed lines are replaced by new ones in the same positions, so the cached outline has to
    // go; the open line stays the same object. The outer square grows by 2 on each side, 20 to 24,
    // and the inner one shrinks, 16 to 12.
    part.applyOffset(2, false);
    const std::vector<VPolyline*> after = linesOf(part);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], open);
    EXPECT_EQ(part.outline, nullptr);
    EXPECT_EQ(g_storable_objects().count, live);  // the replaced lines are gone
    point3d min, max;
    ASSERT_TRUE(after[1]->getExtents(min, max, true));
    EXPECT_NEAR(max.x - min.x, 24, 1e-9);
    ASSERT_TRUE(after[2]->getExtents(min, max, true));
    EXPECT_NEAR(max.x - min.x, 12, 1e-9);
    EXPECT_EQ(part.getOutline(), after[1]);
}

// A cached inner contour would be left naming a deleted line.
TEST(ScaledPartGeometry, ApplyOffsetClearsAnInnerOutline) {
    VBaseScaledPart part;
    addLine(part, rectangle(-5, -5, 5, 5), closed | border | 1);
    part.getOutline();
    // The only contour is an inner one and so shrinks, from 10 to 8 on a side, which gives the
    // area of 64 below.
    part.applyOffset(1, true);
    EXPECT_EQ(part.outline, nullptr);
    ASSERT_NE(part.getOutline(), nullptr);
    EXPECT_NEAR(part.getOutline()->getArea(), 64, 1e-9);
}

TEST(ScaledPartGeometry, BuildFilteredLinesOrientsAndCopiesOncePerLine) {
    VBaseScaledPart part;
    VPolyline* outer = addLine(part, {{0, 0, 0}, {0, 20, 0}, {20, 20, 0}, {20, 0, 0}}, closed | border | out);
    VPolyline* hole = addLine(part, rectangle(5, 5, 15, 15), closed | border | 1);
    addLine(part, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}});
    // The cursor is put on the hole to show that the outline is still found and copied first.
    part.lines.seek(hole);

    EXPECT_EQ(part.buildFilteredLines(), outer);
    // A second call must not add a second set of copies; the count below stays at 3 and not 6.
    EXPECT_EQ(part.buildFilteredLines(), outer);
    EXPECT_TRUE(samePoints(pointsOf(*outer), rectangle(0, 0, 20, 20)));
    // The lines themselves are reoriented, not just their copies: the outline to counter-clockwise
    // with a positive area, the hole to clockwise with a negative one.
    EXPECT_EQ(outer->area, 400);
    EXPECT_EQ(hole->area, -100);
    EXPECT_TRUE(samePoints(pointsOf(*hole), {{5, 5, 0}, {5, 15, 0}, {15, 15, 0}, {15, 5, 0}}));
    ASSERT_EQ(part.filtered_lines.count, 3);
    const col_list_node* node = part.filtered_lines.first;
    EXPECT_TRUE(samePoints(pointsOf(*part.filtered_lines.data_of(node)), rectangle(0, 0, 20, 20)));
    // The list is circular, so first->prev is the last copy, the open line. Its point (5, 0) lies
    // on a straight run and is dropped, leaving three of four.
    EXPECT_EQ(part.filtered_lines.data_of(node->prev)->npts, 3);  // the straight run thinned
}

TEST_F(ScaledPartContours, PerimeterOfPenSumsLengths) {
    // Open lines count for length although they count for no area: 4 * 20 for the outer square and
    // 30 for the open line. The hole is drawn with pen 1, 4 * 10.
    EXPECT_EQ(part.perimeterOfPen(0), 80 + 30);
    EXPECT_EQ(part.perimeterOfPen(1), 40);
    EXPECT_EQ(part.perimeterOfPen(2), 0);
}

TEST(ScaledPartGeometry, CompareLinesByAreaPutsTheLargestFirst) {
    auto big = makeLine(rectangle(0, 0, 2, 2), closed);
    // Clockwise, with a signed area of -1. The open line still sorts behind it, so the sign does
    // not decide the order.
    auto small = makeLine({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, closed);
    auto open = makeLine({{0, 0, 0}, {9, 9, 0}});
    EXPECT_EQ(compareLinesByArea(big.get(), small.get()), -1);
    EXPECT_EQ(compareLinesByArea(open.get(), small.get()), 1);
    EXPECT_EQ(compareLinesByArea(small.get(), small.get()), 0);
}

TEST(ScaledPartGeometry, FilterAndTranslateReachEveryLine) {
    VBaseScaledPart part;
    VPolyline* a = addLine(part, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    VPolyline* b = addLine(part, {{0, 1, 0}, {5, 1, 0}, {10, 1, 0}});
    // With the cursor on the last line, the loops must still reach the first one and leave the
    // cursor where it was.
    part.lines.seek(b);
    part.filterLines(0.1, 0.1);
    EXPECT_EQ(a->npts, 2);
    EXPECT_EQ(b->npts, 2);
    // The shift applies to z as well and moves the anchor along with the lines.
    part.translate({1, 1, 1});
    EXPECT_TRUE(samePoints(pointsOf(*a), {{1, 1, 1}, {11, 1, 1}}));
    EXPECT_TRUE(nearPoint(part.anchor_point, {1, 1, 1}, 0));
    EXPECT_EQ(part.lines.get_current(), b);
}

}  // namespace
