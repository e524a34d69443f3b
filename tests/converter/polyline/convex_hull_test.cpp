/*
 * Checks the convex hull code against a table of small inputs and against Boost on random clouds.
 * Points are copied into C-allocated memory, given to cnvConvexHull and read back from the closed
 * line it returns. That line starts at the lowest x, then the lowest y, runs counter-clockwise and
 * ends on a repeat of its start. Comparisons use a tolerance of 0, since hull corners are input
 * points and not computed ones.
 */
#include "converter/polyline/convex_hull.h"

#include "tests/converter/polyline/vpolyline_testing.h"
#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using namespace polyline_flag;

// A C-allocated copy for cnvConvexHull to take over.
point3d* handedOver(const PointVector& points) {
    // A vector's own buffer could not be handed over, because the vector frees it itself. Nothing
    // in this file frees the copy.
    auto* array = static_cast<point3d*>(malloc(sizeof(point3d) * points.size()));
    memcpy(array, points.data(), sizeof(point3d) * points.size());
    return array;
}

// Gives the hull's points with the closing repeat, so a single input point comes back as two equal
// points.
PointVector hullOf(const PointVector& points) {
    auto hull = cnvConvexHull(handedOver(points), int(points.size()));
    EXPECT_TRUE(hull->hasFlag(closed));
    return pointsOf(*hull);
}

TEST(ConvexHull, Table) {
    const PointVector square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    struct Case {
        const char* name;
        PointVector points;
        PointVector expected;
    };
    // Three equal points shrink to one vertex and its repeat. In the last case the doubled (0, 0)
    // stays in the ring as a vertex of its own, so five points come back for three distinct ones.
    const Case cases[] = {
        {"square in order", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, square},
        {"square shuffled", {{1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, square},
        {"one point", {{2, 3, 4}}, {{2, 3, 4}, {2, 3, 4}}},
        {"vertical line", {{5, 3, 0}, {5, -1, 0}, {5, 8, 0}, {5, 2, 0}}, {{5, -1, 0}, {5, 8, 0}, {5, -1, 0}}},
        {"one point many times", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {{1, 1, 0}, {1, 1, 0}}},
        {"collinear on a slope",
         {{2, 2, 0}, {0, 0, 0}, {3, 3, 0}, {1, 1, 0}},
         {{0, 0, 0}, {3, 3, 0}, {0, 0, 0}}},
        {"inner and edge points dropped, z kept",
         {{0, 0, 1}, {4, 0, 2}, {2, 0, 9}, {4, 4, 3}, {0, 4, 4}, {2, 2, 9}, {4, 2, 9}},
         {{0, 0, 1}, {4, 0, 2}, {4, 4, 3}, {0, 4, 4}, {0, 0, 1}}},
        {"first of the order twice, alone in its column",
         {{0, 0, 0}, {1, -1, 0}, {0, 0, 0}, {1, 1, 0}},
         {{0, 0, 0}, {1, -1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(samePoints(hullOf(c.points), c.expected, 0));
    }
}

// x decides first, and y only when the x values are less than 1e-6 apart. At 5e-7 the points share
// a column and y decides; at 1e-6 x already decides, although y would give the opposite order. z
// plays no part, as the 9 shows.
TEST(ConvexHull, ComparePointsXY) {
    struct Case {
        point3d a, b;
        int order;
    };
    const Case cases[] = {
        {{0, 5, 0}, {1, 0, 0}, -1},   {{1, 0, 0}, {0, 5, 0}, 1},       {{0, 0, 0}, {5e-7, 1, 0}, -1},
        {{0, 1, 0}, {5e-7, 0, 0}, 1}, {{0, 0, 0}, {5e-7, 5e-7, 9}, 0}, {{0, 0, 0}, {1e-6, -5, 0}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cnvComparePointsXY(&c.a, &c.b), c.order) << c.a << " " << c.b;
    }
}

TEST(ConvexHull, ListAndPolylineForms) {
    col_list<VPolyline> lines;
    EXPECT_EQ(cnvListConvexHull(lines), nullptr);
    auto empty = std::make_unique<VPolyline>();
    auto first = makeLine({{0, 0, 0}, {4, 1, 0}});
    auto second = makeLine({{1, 3, 0}, {2, 1, 0}}, closed);
    lines.append(empty.get());
    EXPECT_EQ(cnvListConvexHull(lines), nullptr) << "lines without points";
    EXPECT_EQ(cnvPolylineConvexHull(*empty), nullptr);
    lines.append(first.get());
    lines.append(second.get());
    // The cursor is put on the second line, since a cursor left on the first could not show
    // whether the call restores it.
    lines.current = lines.first->next;
    auto hull = cnvListConvexHull(lines);
    ASSERT_NE(hull, nullptr);
    // (2, 1) lies inside the triangle of the other three points and is dropped.
    EXPECT_TRUE(samePoints(pointsOf(*hull), {{0, 0, 0}, {4, 1, 0}, {1, 3, 0}, {0, 0, 0}}, 0));
    EXPECT_EQ(lines.current, lines.first->next) << "the cursor ends where it began";
    EXPECT_TRUE(samePoints(pointsOf(*first), {{0, 0, 0}, {4, 1, 0}}, 0)) << "the lines are untouched";
    EXPECT_TRUE(samePoints(pointsOf(*cnvPolylineConvexHull(*second)), {{1, 3, 0}, {2, 1, 0}, {1, 3, 0}}, 0));
    // The list holds plain pointers and, being declared first, is destroyed after the lines. It is
    // emptied while they still exist.
    lines.clear();
}

// The hull's vertices in order, without the closing repeat, turned to start at the lowest x.
PointVector ringFromLowest(PointVector ring) {
    // Boost may start its ring at another vertex. Taking the lower y among equal x gives the same
    // start as cnvConvexHull, so the rings can be compared point by point.
    const auto lowest = std::min_element(ring.begin(), ring.end(), [](const point3d& a, const point3d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::rotate(ring.begin(), lowest, ring.end());
    return ring;
}

TEST(ConvexHullVsBoost, RandomClouds) {
    RandomGeometry random(701);
    for (int n = 0; n < 1000; ++n) {
        SCOPED_TRACE(n);
        PointVector cloud = random.polyline(random.between(1, 60));
        // Boost's points carry no height and expected gets 0, so any other z would fail the exact
        // comparison.
        for (point3d& p : cloud) {
            p.z = 0;
        }
        BoostRing boostHull;
        bg::convex_hull(toBoost<BoostLine>(cloud), boostHull);
        PointVector expected;
        for (const BoostPoint& p : boostHull) {
            expected.push_back({p.x(), p.y(), 0});
        }
        PointVector ours = hullOf(cloud);
        // Drops the closing repeat, which the Boost ring is compared without.
        ours.pop_back();
        if (cloud.size() < 3) {
            continue;  // Boost's hull of one or two points is not a ring
        }
        EXPECT_TRUE(samePoints(ours, ringFromLowest(expected), 0));
    }
}

}  // namespace
