/*
 * Checks three ways of thinning or reordering a line's points. filter rewrites the line in place,
 * dropShortSegments builds a new line and leaves its source as it was, and startAtNearest turns a
 * ring in place so that it begins at the vertex nearest a given point. The first two run over
 * tables of cases, and points are compared with a tolerance of 0, since those that survive must
 * keep their exact coordinates.
 */
#include "converter/polyline/vpolyline.h"
#include "converter/polyline/vproperty_table.h"

#include "tests/converter/polyline/vpolyline_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace polyline_flag;

TEST(PolylineFilter, Filter) {
    struct Case {
        const char* name;
        PointVector points;
        double spikeTolerance, minLength;
        PointVector expected;
    };
    // In the step case both inner points lie about 0.05 from the chord (0, 0)-(20, 0.1), well
    // within the length of 1. The spike's feet at x 10 and 10.2 are 0.2 apart, under the tolerance
    // of 0.5; without its tip they are collinear with the ends and go too.
    const Case cases[] = {
        {"one point", {{1, 1, 0}}, 5, 5, {{1, 1, 0}}},
        {"three collinear points, whatever the arguments",
         {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}},
         0,
         0,
         {{0, 0, 0}, {10, 0, 0}}},
        {"a step within the minimum length of the shortcut",
         {{0, 0, 0}, {10, 0, 0}, {10, 0.1, 0}, {20, 0.1, 0}},
         0.5,
         1,
         {{0, 0, 0}, {20, 0.1, 0}}},
        {"a corner of 90 degrees stays",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}},
         0.5,
         1,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}}},
        {"a spike goes",
         {{0, 0, 0}, {10, 0, 0}, {10.1, 5, 0}, {10.2, 0, 0}, {20, 0, 0}},
         0.5,
         0.01,
         {{0, 0, 0}, {20, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = makeLine(c.points);
        // Remembered to show that filter compacts the existing array and does not allocate
        // another.
        point3d* block = line->points;
        line->filter(c.spikeTolerance, c.minLength);
        EXPECT_TRUE(samePoints(pointsOf(*line), c.expected, 0));
        EXPECT_EQ(line->points, block) << "in place";
    }
}

TEST(PolylineFilter, DropShortSegments) {
    struct Case {
        const char* name;
        PointVector points;
        uint32_t flags;
        PointVector expected;
    };
    // The limit is 1 in every case. In the close run the point at x 1.5 goes although it is 1.5
    // from the kept start, as it is only 0.5 from its neighbour. The open end at 5.5 replaces the
    // point at 5 and brings its own z 9.
    const Case cases[] = {
        {"a close run loses every inner point",
         {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1.5, 0, 0}, {10, 0, 0}},
         0,
         {{0, 0, 0}, {10, 0, 0}}},
        {"two close points: the last one", {{0, 0, 0}, {0.5, 0, 0}}, 0, {{0.5, 0, 0}}},
        {"an open end near the last kept point replaces it",
         {{0, 0, 0}, {5, 0, 0}, {5.5, 0, 9}},
         0,
         {{0, 0, 0}, {5.5, 0, 9}}},
        {"a closed line's repeat left out",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}},
         closed,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"a closed line's far last point stays", squareOf10(), closed, squareOf10()},
    };
    VPropertyTable table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = makeLine(c.points, c.flags);
        line->addProperty(table, "p");
        // Non-zero, so that the 0 expected in the result shows that a derived line takes the
        // properties but not the angle.
        line->vert_angle = 3;
        auto result = line->dropShortSegments(1);
        EXPECT_TRUE(samePoints(pointsOf(*result), c.expected, 0));
        EXPECT_EQ(propertiesOf(*result), propertiesOf(*line)) << "a derived line";
        EXPECT_EQ(result->vert_angle, 0.0);
        EXPECT_TRUE(samePoints(pointsOf(*line), c.points, 0)) << "the source stays";
    }
    // A single point has no segment to drop, so this takes another path, on which the angle is
    // kept.
    auto single = makeLine({{1, 2, 3}});
    single->vert_angle = 3;
    auto copy = single->dropShortSegments(1);
    EXPECT_TRUE(samePoints(pointsOf(*copy), {{1, 2, 3}}, 0));
    EXPECT_EQ(copy->vert_angle, 3.0) << "a plain copy";
}

TEST(PolylineFilter, StartAtNearest) {
    const PointVector expected{{10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    PointVector repeated = squareOf10();
    repeated.push_back({0, 0, 0});
    for (const PointVector& points : {repeated, squareOf10()}) {
        auto line = makeLine(points, closed);
        // Fills the stored area first, so that the 0 checked afterwards proves it was discarded.
        line->getArea();
        line->startAtNearest({9, 9, 0});
        EXPECT_TRUE(samePoints(pointsOf(*line), expected, 0));
        EXPECT_EQ(line->area, 0.0);
    }

    // When the first vertex is already the nearest, the points stay as they are and no closing
    // repeat is added: four points remain, not five. The stored area is discarded all the same.
    auto line = makeLine(squareOf10(), closed);
    line->getArea();
    line->startAtNearest({-1, 1, 50});
    EXPECT_TRUE(samePoints(pointsOf(*line), squareOf10(), 0)) << "nearest the first vertex";
    EXPECT_EQ(line->area, 0.0);

    // The squared distance from (6, 6) is 16 + 36 = 52 to both (10, 0) and (0, 10), and 72 to the
    // origin. The tie goes to index 1.
    auto tie = makeLine({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    tie->startAtNearest({6, 6, 0});
    EXPECT_TRUE(samePoints(pointsOf(*tie), {{10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}}, 0))
        << "the lower of two equal vertices, and an open line treated as a ring";

    VPolyline empty;
    empty.startAtNearest({1, 1, 1});
    EXPECT_EQ(empty.npts, 0);
}

}  // namespace
