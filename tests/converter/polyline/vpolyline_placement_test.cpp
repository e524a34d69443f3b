/*
 * Calls findPairPlacement on outlines it must refuse, on two outlines with known placements and on
 * random star polygons. Each test builds a line with makeLine and hands it to placementOf, which
 * gathers the return value and the four outputs in one Placement to compare. In the accepted cases
 * the first point is the origin, and only the second point carries an offset.
 */
#include "tests/converter/polyline/vpolyline_testing.h"
#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using polyline_flag::closed;

// The outputs start at -1 so that a refused call which still wrote to one of them would show up.
// found has no initial value and is set by placementOf.
struct Placement {
    bool found;
    point3d first{-1, -1, -1}, second{-1, -1, -1};
    double firstAngle = -1, secondAngle = -1;
};

Placement placementOf(VPolyline& line) {
    Placement p;
    p.found = line.findPairPlacement(p.first, p.second, p.firstAngle, p.secondAngle);
    return p;
}

TEST(PairPlacement, RefusedOutlinesLeaveTheOutputsAlone) {
    struct Case {
        const char* name;
        PointVector points;
        uint32_t flags;
    };
    const Case cases[] = {
        {"open", squareOf10(), 0},
        {"two points", {{0, 0, 0}, {10, 0, 0}}, closed},
        {"no area", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, closed},
    };
    for (const Case& c : cases) {
        auto line = makeLine(c.points, c.flags);
        const Placement p = placementOf(*line);
        EXPECT_FALSE(p.found) << c.name;
        EXPECT_TRUE(samePoints({p.first, p.second}, {{-1, -1, -1}, {-1, -1, -1}})) << c.name;
        EXPECT_EQ(p.firstAngle, -1) << c.name;
        EXPECT_EQ(p.secondAngle, -1) << c.name;
    }
}

// Worked out independently of this code from the row profiles of the turned outlines.
TEST(PairPlacement, GoldenPlacements) {
    struct Case {
        const char* name;
        PointVector points;
        double firstAngle;
        point3d second;
        double secondAngle;
    };
    const Case cases[] = {
        {"100 x 20 rectangle", {{0, 0, 0}, {100, 0, 0}, {100, 20, 0}, {0, 20, 0}}, 144, {2, 24, 0}, 144},
        {"L",
         {{0, 0, 0}, {60, 0, 0}, {60, 20, 0}, {20, 20, 0}, {20, 80, 0}, {0, 80, 0}},
         0,
         {-19, 21, 0},
         180},
    };
    for (const Case& c : cases) {
        auto line = makeLine(c.points, closed);
        const Placement p = placementOf(*line);
        ASSERT_TRUE(p.found) << c.name;
        EXPECT_TRUE(samePoints({p.first, p.second}, {{0, 0, 0}, c.second}, 1e-9)) << c.name;
        EXPECT_EQ(p.firstAngle, c.firstAngle) << c.name;
        EXPECT_EQ(p.secondAngle, c.secondAngle) << c.name;
    }
}

TEST(PairPlacement, AnglesOnTheThreeDegreeStepsAndTheSecondEqualOrHalfATurnOn) {
    RandomGeometry random(217);
    for (int outline = 0; outline < 20; ++outline) {
        auto line = makeLine(random.starPolygon(random.between(3, 30)), closed);
        const Placement p = placementOf(*line);
        ASSERT_TRUE(p.found);
        EXPECT_TRUE(samePoints({p.first}, {{0, 0, 0}}));
        // Multiples of 3 up to 357 are whole numbers that a double holds exactly, so the remainder
        // is compared with 0 without a tolerance.
        EXPECT_EQ(std::fmod(p.firstAngle, 3.0), 0.0);
        EXPECT_GE(p.firstAngle, 0);
        EXPECT_LE(p.firstAngle, 357);
        // The second angle is not brought back into one turn: a first angle of 357 may go with
        // 537, while 177 would fail here.
        EXPECT_TRUE(p.secondAngle == p.firstAngle || p.secondAngle == p.firstAngle + 180) << p.secondAngle;
        EXPECT_EQ(p.second.z, 0);
    }
}

}  // namespace
