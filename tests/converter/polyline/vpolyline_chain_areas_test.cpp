/*
 * Checks the areas between an outline's chain and the bottom or left edge of its box. The chain
 * follows the vertex order from the leftmost to the rightmost vertex for the bottom, and from the
 * lowest to the highest for the left. Direction therefore matters: a counter-clockwise square of
 * side 10 gives 0 and 100, a clockwise one 100 and 0. A table fixes the small cases, and Boost
 * measures the same regions for random convex outlines.
 */
#include "tests/converter/polyline/vpolyline_testing.h"
#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

namespace {

using polyline_flag::closed;

TEST(ChainArea, SquaresAndDegenerateLines) {
    struct Case {
        const char* name;
        PointVector points;
        uint32_t flags;
        double bottom, left;
    };
    // In the first square the chain from x = 0 to x = 10 runs along the bottom edge and encloses
    // nothing, while the chain from y = 0 to y = 10 goes round the right side and encloses the
    // whole square. Open lines give 0 both ways.
    const Case cases[] = {
        {"counter-clockwise square", squareOf10(), closed, 0, 100},
        {"clockwise square", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, closed, 100, 0},
        {"open square", squareOf10(), 0, 0, 0},
        {"no points", {}, closed, 0, 0},
        {"one point", {{3, 4, 0}}, closed, 0, 0},
        {"one x: every segment, each 0", {{5, 0, 0}, {5, 10, 0}, {5, 4, 0}}, closed, 0, 0},
        {"repeated first point", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, closed, 0, 100},
    };
    for (const Case& c : cases) {
        auto line = makeLine(c.points, c.flags);
        EXPECT_DOUBLE_EQ(line->chainAreaToBottom(), c.bottom) << c.name;
        EXPECT_DOUBLE_EQ(line->chainAreaToLeft(), c.left) << c.name;
    }
}

// Boost's area of the polygon that the chain closes with the box edge. Convex outlines keep the
// chain monotone, where the two agree; a chain that turns back is counted twice here, not undone.
TEST(ChainArea, ConvexOutlinesAgreeWithBoost) {
    RandomGeometry random(218);
    for (int outline = 0; outline < 200; ++outline) {
        BoostRing hull;
        // The hull of random points serves as the outline, because it is sure to be convex.
        bg::convex_hull(toBoost<bg::model::multi_point<BoostPoint>>(random.polyline(random.between(3, 40))),
                        hull);
        PointVector points;
        for (const BoostPoint& p : hull) {
            points.push_back({p.x(), p.y(), 0});
        }
        auto line = makeLine(points, closed);
        BoostBox box;
        bg::envelope(hull, box);
        // The lower chain runs from the leftmost to the rightmost vertex.
        BoostPolygon below;
        // The two bottom corners come first, right then left, so the chain appended later goes on
        // from the left and ends above the right corner.
        bg::append(below.outer(), BoostPoint(box.max_corner().x(), box.min_corner().y()));
        bg::append(below.outer(), BoostPoint(box.min_corner().x(), box.min_corner().y()));
        BoostPolygon right;
        // Likewise for the left edge, from its top corner down to its bottom one, after which the
        // chain climbs from the lowest to the highest vertex.
        bg::append(right.outer(), BoostPoint(box.min_corner().x(), box.max_corner().y()));
        bg::append(right.outer(), BoostPoint(box.min_corner().x(), box.min_corner().y()));
        // Gives the index of the smallest key, the first one on a tie. A negated coordinate as key
        // finds the largest instead.
        auto lowest = [&](auto key) {
            size_t best = 0;
            for (size_t k = 1; k < points.size(); ++k) {
                if (key(points[k]) < key(points[best])) {
                    best = k;
                }
            }
            return best;
        };
        auto appendChain = [&](BoostPolygon& polygon, size_t from, size_t to) {
            // Both ends are included, and the index wraps past the last vertex. The loop ends
            // because to is a valid index and so is reached within one round.
            for (size_t k = from;; k = (k + 1) % points.size()) {
                bg::append(polygon.outer(), toBoost(points[k]));
                if (k == to) {
                    break;
                }
            }
        };
        appendChain(below, lowest([](const point3d& p) { return p.x; }),
                    lowest([](const point3d& p) { return -p.x; }));
        appendChain(right, lowest([](const point3d& p) { return p.y; }),
                    lowest([](const point3d& p) { return -p.y; }));
        // The sign of Boost's area depends on the ring's direction, which does not matter here,
        // hence fabs. The allowed error is 1e-5 in area.
        EXPECT_NEAR(line->chainAreaToBottom(), std::fabs(bg::area(below)), 1e-9 * 1e4) << outline;
        EXPECT_NEAR(line->chainAreaToLeft(), std::fabs(bg::area(right)), 1e-9 * 1e4) << outline;
    }
}

}  // namespace
