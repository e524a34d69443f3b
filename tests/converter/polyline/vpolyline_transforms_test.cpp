/*
 * Runs the operations that move, copy or refine the points of a VPolyline and compares the results
 * with coordinates worked out by hand. Many cases start from cachedSquare, whose box and area are
 * already computed, so a test can tell a cached value that was kept from one that was cleared.
 * In-place operations are judged on the line itself. The copying ones are also judged on which
 * fields reach the copy, and on the source staying as it was. The last test runs the operations on
 * a line without points.
 */
#include "converter/polyline/vpolyline.h"
#include "converter/polyline/vproperty_table.h"
#include "geometry/matrix4.h"

#include "tests/converter/polyline/vpolyline_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace polyline_flag;

// A box that has not been computed is marked by -1 in all four plane coordinates; z is not looked
// at. The square used below has a box from 0 to 10, so its real box cannot be mistaken for the
// marker.
bool boxEmpty(const VPolyline& line) {
    return line.box_min.x == -1.0 && line.box_min.y == -1.0 && line.box_max.x == -1.0 &&
           line.box_max.y == -1.0;
}

// A closed square with its box and area computed, so each transform shows what it does to them.
std::unique_ptr<VPolyline> cachedSquare() {
    auto line = makeLine({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}}, closed);
    // The corners are thrown away. The call is made for its side effect of filling box_min and
    // box_max, just as getArea below leaves 100 in the area field.
    point3d min, max;
    line->getExtents(min, max, false);
    line->getArea();
    return line;
}

// A zero angle must return before anything is copied from the other line. That line has the same
// number of points but different coordinates, so even a plain copy would show, and the caches must
// survive as well.
TEST(PolylineTransforms, RotateByZeroWritesNothingEvenFromAnotherSource) {
    auto line = cachedSquare();
    const PointVector before = pointsOf(*line);
    auto other = makeLine({{5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}});
    line->rotate(*other, {1, 1, 0}, 0.0);
    EXPECT_TRUE(samePoints(pointsOf(*line), before, 0));
    EXPECT_FALSE(boxEmpty(*line));
    EXPECT_EQ(line->area, 100.0);
}

TEST(PolylineTransforms, RotateTurnsXAndYAboutTheCentreAndKeepsTheArea) {
    auto line = cachedSquare();
    const PointVector before = pointsOf(*line);
    // A full turn goes through the real calculation, so the points come back only within rounding.
    // The box is cleared although the points end where they began, while the area stays because a
    // rotation cannot change it.
    line->rotate(*line, {3, -2, 0}, 360.0);
    EXPECT_TRUE(samePoints(pointsOf(*line), before, 1e-12));
    EXPECT_TRUE(boxEmpty(*line));
    EXPECT_EQ(line->area, 100.0);

    auto single = makeLine({{2, 0, 7}});
    // Positive angles turn counter-clockwise: (2, 0) lies at offset (1, 0) from the centre, which
    // becomes (0, 1) and so gives (1, 1). The z of 7 is not touched.
    single->rotate(*single, {1, 0, 0}, 90.0);
    EXPECT_TRUE(samePoints(pointsOf(*single), {{1, 1, 7}}, 1e-15));
}

// The fields are set to distinctive values first, so that each one missing from the copy shows.
// Flags, layer, direction and vertical angle are carried over; tool compensation, properties, area
// and box start afresh.
TEST(PolylineTransforms, RotatedCopyTakesTheCarriedValuesButNoProperties) {
    VPropertyTable table;
    auto source = cachedSquare();
    source->flags |= 5;
    source->layer = 0x30007;
    source->direction = {1, 2, 3};
    source->vert_angle = 12.5;
    source->tool_comp = 3;
    source->addProperty(table, "hole");

    // Unlike the in-place rotation, a zero angle must still deliver the points here, since the new
    // line has none of its own.
    auto same = source->rotatedCopy({4, 4, 0}, 0.0);
    EXPECT_TRUE(samePoints(pointsOf(*same), pointsOf(*source), 0));
    EXPECT_EQ(same->flags, source->flags);
    EXPECT_EQ(same->layer, source->layer);
    EXPECT_TRUE(nearPoint(same->direction, source->direction, 0));
    EXPECT_EQ(same->vert_angle, 12.5);
    EXPECT_EQ(same->tool_comp, 0);
    EXPECT_EQ(same->props.count, 0);
    EXPECT_EQ(same->area, 0.0);
    EXPECT_TRUE(boxEmpty(*same));

    // A quarter turn about the origin maps (x, y) to (-y, x), so (10, 0) becomes (0, 10). The
    // source is checked afterwards because the turning must happen in the copy only.
    auto turned = source->rotatedCopy({0, 0, 0}, 90.0);
    EXPECT_TRUE(samePoints(pointsOf(*turned), {{0, 0, 1}, {0, 10, 2}, {-10, 10, 3}, {-10, 0, 4}}, 1e-12));
    EXPECT_TRUE(samePoints(pointsOf(*source), {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}}, 0));
}

TEST(PolylineTransforms, InPlaceMovesAndTheirCaches) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each case
        // carries its arguments inside its own body.
        void (*apply)(VPolyline&);
        PointVector expected;
        bool boxEmptied;
        bool areaKept;
    };
    // The two flags follow from what each operation does to the plane. Translation moves the box
    // but keeps the area, and setZ affects neither. Scaling and the general transform clear both,
    // even for a factor of 1, where the points do not change.
    const Case cases[] = {
        {"translate",
         [](VPolyline& l) {
             l.translate({1, -2, 3});
         },
         {{1, -2, 4}, {11, -2, 5}, {11, 8, 6}, {1, 8, 7}},
         true,
         true},
        {"scale by 0", [](VPolyline& l) { l.scale(0); }, PointVector(4, point3d{}), true, false},
        {"scale by 1",
         [](VPolyline& l) { l.scale(1); },
         {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}},
         true,
         false},
        {"setZ",
         [](VPolyline& l) { l.setZ(-5); },
         {{0, 0, -5}, {10, 0, -5}, {10, 10, -5}, {0, 10, -5}},
         false,
         true},
        {"transform",
         [](VPolyline& l) {
             // Points are multiplied as row vectors, so the offsets sit in the last row: x = 10
             // gives 10 * 2 + 1 = 21, and z = 1 gives 1 + 10 = 11.
             Matrix4 m = Matrix4::identity();
             m.m[0][0] = 2;  // x doubled, then moved by the last row
             m.m[3][0] = 1;
             m.m[3][2] = 10;
             l.transform(m);
         },
         {{1, 0, 11}, {21, 0, 12}, {21, 10, 13}, {1, 10, 14}},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh square, because the operation changes both the points and the
        // caches that the next case relies on.
        auto line = cachedSquare();
        c.apply(*line);
        EXPECT_TRUE(samePoints(pointsOf(*line), c.expected, 1e-12));
        EXPECT_EQ(boxEmpty(*line), c.boxEmptied);
        EXPECT_EQ(line->area, c.areaKept ? 100.0 : 0.0);
    }
}

TEST(PolylineTransforms, ClampToMaxCornerThinsWhatMeetsAndClearsTheArea) {
    // A corner above every point moves nothing, yet the near points and the closing repeat go.
    auto line = makeLine({{0, 0, 0}, {10, 0, 0}, {10.005, 0, 0}, {10, 10, 0}, {0, 0.004, 0}}, closed);
    // Fills the area first, so that the zero expected below proves a clearing and not merely a
    // value never computed.
    line->getArea();
    line->clampToMaxCorner({100, 100, 0});
    EXPECT_TRUE(samePoints(pointsOf(*line), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
    EXPECT_EQ(line->area, 0.0);
    EXPECT_TRUE(boxEmpty(*line));

    // Two points pressed onto the same corner become one; z stays.
    auto open = makeLine({{0, 0, 1}, {20, 20, 2}, {30, 25, 2}});
    // Both (20, 20) and (30, 25) are pressed to (5, 5), and they share z = 2, so one of them goes.
    open->clampToMaxCorner({5, 5, 0});
    EXPECT_TRUE(samePoints(pointsOf(*open), {{0, 0, 1}, {5, 5, 2}}));
}

TEST(PolylineTransforms, ClampedCopyPressesIntoTheBoxHighCornerLast) {
    auto source = makeLine({{-5, 3, 1}, {5, 30, 2}, {15, -3, 3}}, 7);
    source->tool_comp = 2;
    source->getArea();
    // Each coordinate is limited on its own: x = -5 rises to 0, y = 30 drops to 10, and x = 15
    // drops to 10 while its y = -3 rises to 0. Tool compensation is carried over here, which
    // rotatedCopy does not do.
    auto copy = source->clampedCopy({0, 0, 0}, {10, 10, 0});
    EXPECT_TRUE(samePoints(pointsOf(*copy), {{0, 3, 1}, {5, 10, 2}, {10, 0, 3}}));
    EXPECT_EQ(copy->flags, 7u);
    EXPECT_EQ(copy->tool_comp, 2);
    EXPECT_EQ(copy->area, 0.0);
    EXPECT_TRUE(boxEmpty(*copy));
    EXPECT_TRUE(samePoints(pointsOf(*source), {{-5, 3, 1}, {5, 30, 2}, {15, -3, 3}}, 0));

    // With the corners crossed in x, the order of the two limits decides: -5 is first raised to 20
    // and then lowered to 10. The opposite order would leave 20.
    auto crossed = source->clampedCopy({20, 0, 0}, {10, 100, 0});
    for (const point3d& p : pointsOf(*crossed)) {
        EXPECT_EQ(p.x, 10.0) << "the low corner lies above the high one: high.x wins";
    }
}

// Each end moves along its own end segment by a distance measured in the plane. For (3, 4, 10) the
// plane length is 5, so extending by 5 repeats the whole step, z included, and gives (6, 8, 20).
// An end segment that only rises in z has no direction in the plane, so that end stays.
TEST(PolylineTransforms, ExtendEnds) {
    struct Case {
        const char* name;
        PointVector points;
        uint32_t flags;
        double distance;
        PointVector expected;
    };
    const Case cases[] = {
        {"z follows the slope", {{0, 0, 0}, {3, 4, 10}}, 0, 5, {{-3, -4, -10}, {6, 8, 20}}},
        {"negative shortens", {{0, 0, 0}, {10, 0, 0}}, 0, -5, {{5, 0, 0}, {5, 0, 0}}},
        {"inner points stay", {{0, 0, 0}, {0, 5, 0}, {4, 5, 0}}, 0, 1, {{0, -1, 0}, {0, 5, 0}, {5, 5, 0}}},
        {"closed stays",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         closed,
         5,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"one point stays", {{1, 2, 3}}, 0, 5, {{1, 2, 3}}},
        {"a rising end stays", {{0, 0, 0}, {0, 0, 5}, {10, 0, 5}}, 0, 2, {{0, 0, 0}, {0, 0, 5}, {12, 0, 5}}},
        {"both ends rising", {{1, 1, 0}, {1, 1, 9}}, 0, 2, {{1, 1, 0}, {1, 1, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = makeLine(c.points, c.flags);
        line->extendEnds(c.distance);
        EXPECT_TRUE(samePoints(pointsOf(*line), c.expected, 1e-12));
    }
}

// New points are placed at multiples of 100 measured from the start of each segment, and only
// strictly before its end. A length of 200 therefore gets one point and not a second on top of the
// end, and a length of exactly 100 gets none.
TEST(PolylineTransforms, DensifyAddsAPointEveryHundredOnce) {
    struct Case {
        const char* name;
        PointVector points;
        uint32_t flags;
        PointVector expected;
    };
    const Case cases[] = {
        {"250 gets two, z along",
         {{0, 0, 0}, {250, 0, 25}},
         0,
         {{0, 0, 0}, {100, 0, 10}, {200, 0, 20}, {250, 0, 25}}},
        {"200 gets one", {{0, 0, 0}, {0, 200, 0}}, 0, {{0, 0, 0}, {0, 100, 0}, {0, 200, 0}}},
        {"100 gets none", {{0, 0, 0}, {60, 80, 0}}, 0, {{0, 0, 0}, {60, 80, 0}}},
        {"not the closing segment",
         {{0, 0, 0}, {50, 0, 0}, {50, 300, 0}},
         closed,
         {{0, 0, 0}, {50, 0, 0}, {50, 100, 0}, {50, 200, 0}, {50, 300, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = makeLine(c.points, c.flags);
        line->densify();
        EXPECT_TRUE(samePoints(pointsOf(*line), c.expected, 1e-12));
        EXPECT_TRUE(line->densified);
    }

    auto line = makeLine({{0, 0, 0}, {250, 0, 0}});
    line->densify();
    // The copy takes over the densified mark. Stretching one of its segments shows that the mark
    // alone stops the second run; on the unchanged line there would be nothing left to add anyway.
    VPolyline copy(*line);
    copy.points[1].x = 1000;  // a long segment now, but the copy is densified already
    copy.densify();
    EXPECT_EQ(copy.npts, 4);
    line->densify();
    EXPECT_EQ(line->npts, 4);

    VPolyline empty;
    empty.densify();
    EXPECT_FALSE(empty.densified) << "a line without points can densify later";
}

// Lines without points must pass through every call with a count of zero, and the two copying
// calls must still return a line, since their results are dereferenced at once.
TEST(PolylineTransforms, EveryOperationAcceptsALineWithoutPoints) {
    VPolyline empty;
    empty.translate({1, 1, 1});
    empty.rotate(empty, {0, 0, 0}, 30);
    empty.scale(2);
    empty.setZ(1);
    empty.transform(Matrix4::identity());
    empty.clampToMaxCorner({0, 0, 0});
    empty.extendEnds(3);
    EXPECT_EQ(empty.npts, 0);
    EXPECT_EQ(empty.rotatedCopy({0, 0, 0}, 45)->npts, 0);
    EXPECT_EQ(empty.clampedCopy({0, 0, 0}, {1, 1, 0})->npts, 0);
    EXPECT_EQ(empty.self(), &empty);
}

}  // namespace
