// The parallel of a point sequence: meeting points, mitres and arcs at the corners, the closing
// corner, repeats and duplicates, z, the growth of the result, and inputs with no direction.
#include "converter/geometry/offset_points.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

PointVector offsetOf(const PointVector& input, double d, bool closed, double f = 0) {
    CnvPointArray result;
    cnvOffsetPoints(result, d, int(input.size()), input.data(), closed, f);
    return PointVector(result.points, result.points + result.count);
}

const PointVector kOffsetSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};  // counter-clockwise

TEST(CnvOffset, CornersOfSquaresAndSequences) {
    const double r = 0.5 * std::sqrt(2.0);  // an outside mitre at d = 0.5 sits this far out
    struct Case {
        const char* name;
        PointVector input;
        double d;
        bool closed;
        PointVector expected;
    };
    const Case cases[] = {
        {"inside: the meeting points", kOffsetSquare, 1, true, {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}},
        {"outside: mitres", kOffsetSquare, -1, true, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}}},
        {"outside by half: mitres",
         kOffsetSquare,
         -0.5,
         true,
         {{-0.5, -0.5}, {10.5, -0.5}, {10.5, 10.5}, {-0.5, 10.5}, {-0.5, -0.5}}},
        {"d = 0 gives the input, closed again",
         kOffsetSquare,
         0,
         true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"closing repeats make it closed",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {0, 0}},
         1,
         false,
         {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}},
        {"a duplicate vertex adds nothing",
         {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}},
         1,
         true,
         {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}},
        {"open two points: both ends moved", {{0, 0}, {10, 0}}, 2, false, {{0, 2}, {10, 2}}},
        {"open corner: start, mitre, end",
         {{0, 0}, {10, 0}, {10, 10}},
         -0.5,
         false,
         {{0, -0.5}, {10 + r / std::sqrt(2.0), -r / std::sqrt(2.0)}, {10.5, 10}}},
        {"one point", {{3, 4, 5}}, 1, true, {{3, 4, 5}}},
        {"all points coincide", {{3, 4}, {3, 4}, {3, 4.0000001}}, 1, false, {{3, 4}}},
        {"no corner meets and |d| <= 0.001: the untouched first slot", kOffsetSquare, -0.001, true, {{0, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(samePoints(offsetOf(c.input, c.d, c.closed), c.expected, 1e-9)) << c.name;
    }
}

// A left turn of 150 degrees: outside it (d < 0) the offset vectors lie 150 degrees apart, too far
// for a mitre, so the corner gets an arc turning counter-clockwise in 6-degree steps.
TEST(CnvOffset, AWideCornerGetsAnArcAtTheDistanceFromItsVertex) {
    const point3d vertex{10, 0};
    const double turn = 150 * M_PI / 180;
    const PointVector spike = {{0, 0}, vertex, {10 + 10 * std::cos(turn), 10 * std::sin(turn)}};
    const PointVector result = offsetOf(spike, -1, false);
    ASSERT_EQ(result.size(), 2u + 27u);  // start, B, 25 turned points, A', end
    for (size_t i = 1; i + 1 < result.size(); ++i) {
        EXPECT_NEAR(planeDistance(result[i], vertex), 1, 1e-12) << i;
    }
    EXPECT_TRUE(samePoints({result[1]}, {{10, -1}}));
    EXPECT_TRUE(samePoints({result[27]}, {{10 + 0.5, std::sin(M_PI / 3)}}));
    // Counter-clockwise about the vertex: each step turns left of the one before.
    for (size_t i = 2; i < 27; ++i) {
        const point3d a{result[i - 1].x - vertex.x, result[i - 1].y - vertex.y};
        const point3d b{result[i].x - vertex.x, result[i].y - vertex.y};
        EXPECT_GT(a.x * b.y - a.y * b.x, 0) << i;
    }
}

// The walk judges its mitres by |cos|, the closing corner by the signed cosine: outside an
// equilateral triangle (offset vectors 120 degrees apart) the first two corners lie |d| / sqrt(0.75)
// from their vertices, the closing one |d| / 0.5.
TEST(CnvOffset, TheClosingCornerMitresBySignedCosine) {
    const PointVector triangle = {{0, 0}, {10, 0}, {5, 10 * std::sin(M_PI / 3)}};
    const PointVector result = offsetOf(triangle, -0.5, true);
    ASSERT_EQ(result.size(), 4u);
    EXPECT_NEAR(planeDistance(result[0], triangle[0]), 0.5 / std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(planeDistance(result[1], triangle[1]), 0.5 / std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(planeDistance(result[2], triangle[2]), 1.0, 1e-12);
}

TEST(CnvOffset, MeetingPointsTakeTheZBeforeTheVertexOthersTheVertexZ) {
    const PointVector square = {{0, 0, 0}, {10, 0, 1}, {10, 10, 2}, {0, 10, 3}};
    EXPECT_TRUE(
        samePoints(offsetOf(square, 1, true), {{1, 1, 3}, {9, 1, 0}, {9, 9, 1}, {1, 9, 2}, {1, 1, 3}}));
    EXPECT_TRUE(samePoints(offsetOf(square, -1, true),
                           {{-1, -1, 0}, {11, -1, 1}, {11, 11, 2}, {-1, 11, 3}, {-1, -1, 0}}));
}

TEST(CnvOffset, TheRunDoublesBeforeItsLastThreeSlots) {
    CnvPointArray run(256);
    for (int i = 0; i < 253; ++i) {
        run.storePoint({double(i), 0, 0}, i);
    }
    EXPECT_EQ(run.count, 256);
    run.storePoint({253, 0, 0}, 253);
    ASSERT_EQ(run.count, 512);
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(run.points[i].x, i < 254 ? i : 0) << i;
    }

    // 253 corners fill slots 0 to 252; the closing repeat grows the block and is still the first.
    PointVector polygon;
    for (int i = 0; i < 253; ++i) {
        const double angle = 2 * M_PI * i / 253;
        polygon.push_back({100 * std::cos(angle), 100 * std::sin(angle)});
    }
    const PointVector result = offsetOf(polygon, 1, true);
    ASSERT_EQ(result.size(), 254u);
    EXPECT_TRUE(samePoints({result.back()}, {result.front()}, 0));
}

// No division by a length of 0: a closing segment that only changes z, a single point, no points.
TEST(CnvOffset, SegmentsWithoutDirectionGiveFinitePoints) {
    const PointVector zClosing = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 5}};
    const PointVector result = offsetOf(zClosing, 1, true);
    ASSERT_EQ(result.size(), 5u);
    for (const point3d& p : result) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p;
    }
    const PointVector corners{{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}};
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(planeDistance(result[i], corners[i]), 0, 1e-9) << i;
    }

    const PointVector openZStart = {{0, 0, 0}, {0, 0, 3}, {10, 0, 3}};
    EXPECT_TRUE(samePoints(offsetOf(openZStart, 1, false), {{0, 1, 3}, {10, 1, 3}}));
    EXPECT_TRUE(offsetOf({}, 1, true).empty());
}

}  // namespace
