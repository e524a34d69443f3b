// The points each kind of drawing entity yields: polylines with bulges, arcs, circles, ellipses,
// splines, faces and the arc tessellation they share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "converter/dxf_shapes.h"
#include "geometry/angles.h"
#include "tests/converter/dxf_testing.h"

namespace {

// Feeds single drawing entities, written as XML text, to the reader and checks the points that
// come out, then calls the arc tessellation directly with extreme angles. Point counts are checked
// along with positions, because they reveal the angular step that was chosen. Exact comparison is
// used where points are passed through, a small tolerance where they come from sines and cosines.
// This helper prints 17 significant digits, enough for a double to survive the trip through text.
std::string vertex(double x, double y, double bulge = 0) {
    char text[160];
    snprintf(text, sizeof text, "<dxf:vertex x=\"%.17g\" y=\"%.17g\" bulge=\"%.17g\"/>", x, y, bulge);
    return text;
}

// The one shape of one entity; empty points when it yields none.
ReadShape readOne(const std::string& entity) {
    const auto shapes = readDxfEntities(entity);
    // More than one shape fails the test but does not stop it; the first shape is still returned.
    EXPECT_LE(shapes.size(), 1u);
    return shapes.empty() ? ReadShape{} : shapes[0];
}

PointVector arcPoints(point3d centre, point3d axis, double ratio, double start, double end) {
    const CnvDxfShape arc = cnvArcToPoints(centre, axis, ratio, start, end);
    // The points are copied out, so the result does not depend on the shape, which is gone when
    // the function returns.
    return PointVector(arc->points, arc->points + arc->count);
}

bool onCircle(const PointVector& points, point3d centre, double radius) {
    for (const point3d& p : points) {
        // The tolerance grows with the radius, 1e-8 for a radius of 10. Only x and y count, and an
        // empty list passes, so callers check the size themselves.
        if (std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - radius) > 1e-9 * radius) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(DxfShapes, PolylinesGiveTheirVertices) {
    // The rows show that flags 1 repeats the first point at the end, that an absent coordinate
    // reads as 0, that element names match in either case, and that children of another kind are
    // ignored. A closed polyline without vertices yields no points.
    struct Case {
        std::string entity;
        PointVector points;
    } cases[] = {
        {"<dxf:lwpolyline>" + vertex(0, 0) + vertex(10, 0) + vertex(10, 10) + "</dxf:lwpolyline>",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"<dxf:polyline flags=\"1\">" + vertex(0, 0) + vertex(10, 0) + vertex(10, 10) + "</dxf:polyline>",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}},
        {"<dxf:polyline flags=\"8\">" + vertex(0, 0) + "<dxf:VERTEX x=\"1\" z=\"2\"/></dxf:polyline>",
         {{0, 0, 0}, {1, 0, 2}}},
        // Straight: a bulge below 0.001, or a segment whose ends coincide.
        {"<dxf:lwpolyline>" + vertex(0, 0, 0.0009) + vertex(2, 0) + "</dxf:lwpolyline>",
         {{0, 0, 0}, {2, 0, 0}}},
        {"<dxf:lwpolyline>" + vertex(0, 0, -0.0009) + vertex(2, 0) + "</dxf:lwpolyline>",
         {{0, 0, 0}, {2, 0, 0}}},
        {"<dxf:lwpolyline>" + vertex(1, 1, 1) + vertex(1, 1 + 4e-7) + "</dxf:lwpolyline>",
         {{1, 1, 0}, {1, 1 + 4e-7, 0}}},
        // An open polyline starts from the origin with no bulge: a first vertex never bends.
        {"<dxf:lwpolyline bulge=\"1\">" + vertex(5, 5) + "</dxf:lwpolyline>", {{5, 5, 0}}},
        {"<dxf:lwpolyline flags=\"1\"/>", {}},
        {"<dxf:lwpolyline><dxf:control x=\"1\"/></dxf:lwpolyline>", {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(samePoints(readOne(c.entity).points, c.points)) << c.entity;
    }
}

TEST(DxfShapes, BulgesBendSegmentsIntoArcs) {
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means a half circle, here over
    // a chord of 2 and thus of radius 1. The sign gives the direction.
    const PointVector left =
        readOne("<dxf:lwpolyline>" + vertex(0, 0, 1) + vertex(2, 0) + "</dxf:lwpolyline>").points;
    const PointVector right =
        readOne("<dxf:lwpolyline>" + vertex(0, 0, -1) + vertex(2, 0) + "</dxf:lwpolyline>").points;
    // Half circles of radius 1 about (1, 0): 30 steps of 6 degrees, the last one ending exactly.
    for (const PointVector& arc : {left, right}) {
        ASSERT_EQ(arc.size(), 31u);
        EXPECT_TRUE(onCircle(arc, {1, 0, 0}, 1));
        EXPECT_TRUE(nearPoint(arc.front(), {0, 0, 0}, 0));
        EXPECT_TRUE(nearPoint(arc.back(), {2, 0, 0}, 1e-15));
    }
    // Index 15 is halfway, 15 steps of 6 degrees, where the arc is farthest from its chord, so the
    // sign of y tells which way it bends.
    EXPECT_TRUE(nearPoint(left[15], {1, -1, 0}, 1e-12));  // counter-clockwise: below the chord
    EXPECT_TRUE(nearPoint(right[15], {1, 1, 0}, 1e-12));
    EXPECT_EQ(right.back().x, 2.0);  // clockwise arcs end exactly on their vertex
    EXPECT_EQ(right.back().y, 0.0);
}

TEST(DxfShapes, ClosedPolylinesBeginWithTheClosingSegment) {
    // The last vertex's bulge, or the entity's when that is 0, bends the closing segment, which is
    // read first: the shape starts on that arc and ends on its first point again.
    const std::string entities[] = {
        "<dxf:lwpolyline flags=\"1\" bulge=\"5\">" + vertex(0, 0) + vertex(2, 0, 1) + "</dxf:lwpolyline>",
        "<dxf:lwpolyline flags=\"1\" bulge=\"1\">" + vertex(0, 0) + vertex(2, 0) + "</dxf:lwpolyline>",
    };
    for (const std::string& entity : entities) {
        const PointVector points = readOne(entity).points;
        // The arc runs from (2, 0) to (0, 0) in 30 steps, but its start is not stored: index 0 is
        // already 6 degrees along. Index 14 is therefore the top at 90 degrees and index 29 the
        // end at (0, 0). Then come the straight side to (2, 0) and a repeat of index 0, which
        // makes 32.
        ASSERT_EQ(points.size(), 32u) << entity;
        EXPECT_TRUE(onCircle(points, {1, 0, 0}, 1)) << entity;
        EXPECT_TRUE(nearPoint(points[14], {1, 1, 0}, 1e-12)) << entity;
        EXPECT_TRUE(nearPoint(points[29], {0, 0, 0}, 1e-12)) << entity;
        EXPECT_TRUE(nearPoint(points[30], {2, 0, 0}, 0)) << entity;
        EXPECT_TRUE(nearPoint(points.back(), points.front(), 0)) << entity;
    }
}

TEST(DxfShapes, CirclesAndArcsStepByTheirRadius) {
    // The counts are the steps of a full turn plus one: 61 means steps of 6 degrees, 121 of 3, 721
    // of 0.5 and 3601 of 0.1. The pair 19.99 and 20 pins one threshold, with 20 itself already on
    // the finer side.
    const struct {
        double radius;
        size_t points;
    } circles[] = {{10, 61}, {19.99, 61}, {20, 121}, {100, 121}, {1000, 721}, {5000, 3601}};
    for (const auto& c : circles) {
        char entity[128];
        snprintf(entity, sizeof entity, "<dxf:circle center-x=\"5\" center-y=\"-3\" radius=\"%g\"/>",
                 c.radius);
        const ReadShape circle = readOne(entity);
        ASSERT_EQ(circle.points.size(), c.points) << c.radius;
        EXPECT_TRUE(onCircle(circle.points, {5, -3, 0}, c.radius)) << c.radius;
        // The last point repeats the first only up to rounding, so the allowance scales with the
        // radius.
        EXPECT_TRUE(nearPoint(circle.points.back(), circle.points.front(), 1e-12 * c.radius)) << c.radius;
    }
    // 350 to 10 degrees runs counter-clockwise through 0: 20 degrees, 4 steps and the end.
    const PointVector arc = readOne("<dxf:arc radius=\"10\" start-angle=\"350\" end-angle=\"10\"/>").points;
    ASSERT_EQ(arc.size(), 5u);
    EXPECT_TRUE(nearPoint(arc.front(), {10 * std::cos(-kPi / 18), 10 * std::sin(-kPi / 18), 0}, 1e-12));
    // Two steps from 350 degrees is 2 degrees, where x is about 9.99. An arc running the other way
    // round would be far from there.
    EXPECT_GT(arc[2].x, 9.9);
    EXPECT_TRUE(nearPoint(arc.back(), {10 * std::cos(kPi / 18), 10 * std::sin(kPi / 18), 0}, 1e-12));
    // Equal angles or a radius that is absent, and so 0, collapse to one point instead of none.
    for (const char* single : {"<dxf:arc radius=\"10\" start-angle=\"30\" end-angle=\"30\"/>",
                               "<dxf:arc center-x=\"1\" start-angle=\"0\" end-angle=\"90\"/>",
                               "<dxf:circle center-x=\"1\" center-y=\"2\" center-z=\"3\"/>"}) {
        EXPECT_EQ(readOne(single).points.size(), 1u) << single;
    }
    EXPECT_TRUE(samePoints(readOne("<dxf:circle center-x=\"1\" center-y=\"2\" center-z=\"3\"/>").points,
                           {{1, 2, 3}}));
}

TEST(DxfShapes, EllipsesRunThroughTheirAxes) {
    const PointVector ellipse = readOne(
                                    "<dxf:ellipse center-x=\"1\" center-y=\"2\" major-axis-dx=\"20\" "
                                    "axis-ratio=\"0.5\" start-angle=\"0\" end-angle=\"6.283185307179586\"/>")
                                    .points;
    ASSERT_EQ(ellipse.size(), 121u);  // 3 degrees: an axis of 20 is not below 20
    // The centre plus and minus 20 along x, and plus and minus 20 times 0.5, which is 10, along y.
    // Thirty steps of 3 degrees make each quarter. Unlike the arcs above, ellipses give their
    // angles in radians.
    const point3d axisPoints[] = {{21, 2, 0}, {1, 12, 0}, {-19, 2, 0}, {1, -8, 0}};
    for (int quarter = 0; quarter < 4; ++quarter) {
        EXPECT_TRUE(nearPoint(ellipse[size_t(30 * quarter)], axisPoints[quarter], 1e-9)) << quarter;
    }
}

TEST(DxfShapes, SplinesGiveTheirControlPolygon) {
    // Seven controls numbered 1 to 7 by their x, with a vertex of x 9 among them that has to be
    // skipped. The one in capitals counts like the others.
    const std::string controls =
        "<dxf:control x=\"1\"/><dxf:vertex x=\"9\"/><dxf:CONTROL x=\"2\"/>"
        "<dxf:control x=\"3\"/><dxf:control x=\"4\"/><dxf:control x=\"5\"/>"
        "<dxf:control x=\"6\"/><dxf:control x=\"7\"/>";
    // The count is cut to a whole number, so 4.9 gives 4, and limited to the controls present, so
    // 1e9 gives 7. Zero, negative and NaN counts give no points.
    const struct {
        const char* count;
        size_t points;
    } cases[] = {{"4", 4}, {"4.9", 4}, {"0", 0}, {"-2", 0}, {"1e9", 7}, {"nan", 0}};
    for (const auto& c : cases) {
        const PointVector points = readOne(std::string("<dxf:spline control-count=\"") + c.count + "\">" +
                                           controls + "</dxf:spline>")
                                       .points;
        ASSERT_EQ(points.size(), c.points) << c.count;
        for (size_t i = 0; i < points.size(); ++i) {
            // Holds only if the controls come in document order and the vertex is left out.
            EXPECT_EQ(points[i].x, double(i + 1));
        }
    }
    EXPECT_TRUE(readOne("<dxf:spline control-count=\"3\"/>").points.empty());
}

TEST(DxfShapes, FacesLinesAndRaysKeepTheirPointsInOrder) {
    // Solids and faces keep their four corners in attribute order and repeat the first, giving
    // five points. Attributes left out count as 0: x1 of 2 alone gives (2, 0, 0).
    const struct {
        const char* entity;
        PointVector points;
        int kind;
    } cases[] = {
        {"<dxf:solid x=\"0\" y=\"0\" x1=\"5\" y1=\"0\" x2=\"0\" y2=\"5\" x3=\"5\" y3=\"5\"/>",
         {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {5, 5, 0}, {0, 0, 0}},
         8},
        {"<dxf:3dface x=\"1\" z=\"1\" x1=\"2\" y2=\"3\" z3=\"4\"/>",
         {{1, 0, 1}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {1, 0, 1}},
         8},
        {"<dxf:line x=\"1\" y=\"2\" z=\"3\" x1=\"4\" y1=\"5\" z1=\"6\"/>", {{1, 2, 3}, {4, 5, 6}}, 2},
        {"<dxf:point x=\"1\" y=\"2\" z=\"3\"/>", {{1, 2, 3}}, 1},
        {"<dxf:ray x=\"1\" direction-y=\"1\"/>", {{1, 0, 0}, {0, 1, 0}}, 9},
        {"<dxf:xline direction-x=\"-1\"/>", {{0, 0, 0}, {-1, 0, 0}}, 9},
    };
    for (const auto& c : cases) {
        const ReadShape shape = readOne(c.entity);
        EXPECT_TRUE(samePoints(shape.points, c.points)) << c.entity;
        EXPECT_EQ(shape.kind, c.kind) << c.entity;
    }
}

TEST(DxfShapes, ArcAnglesAreNormalisedWithoutEndlessTurns) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const point3d centre = {1, 2, 3};
    const point3d axis = {10, 0, 0};
    // Whole turns apart change nothing; a sweep is never longer than a full turn.
    EXPECT_EQ(arcPoints(centre, axis, 1, 0, 0.5).size(), arcPoints(centre, axis, 1, 4 * kPi, 0.5).size());
    // 7 pi less three whole turns is pi, so both sweeps are half circles.
    EXPECT_EQ(arcPoints(centre, axis, 1, 0, 7 * kPi).size(), arcPoints(centre, axis, 1, 0, kPi).size());
    // A count of 0 here means that the exact number is not fixed, only its bounds. Near 1e20
    // neighbouring doubles lie 16384 apart, so adding or subtracting one turn changes nothing, and
    // a loop that did so until the angle fitted would never end.
    const struct {
        double start, end;
        size_t points;
    } cases[] = {
        {1e20, 0, 0}, {0, 1e20, 0}, {-1e300, 1e300, 0}, {1e300, 1e300, 1},
        {inf, 0, 1},  {0, nan, 1},  {-inf, inf, 1},
    };
    for (const auto& c : cases) {
        const PointVector points = arcPoints(centre, axis, 1, c.start, c.end);
        if (c.points > 0) {
            EXPECT_EQ(points.size(), c.points) << c.start << " " << c.end;
        } else {
            EXPECT_GE(points.size(), 1u);
            // 61 points are a full turn at the 6 degree step of radius 10, so a longer result
            // would mean more than one turn.
            EXPECT_LE(points.size(), 61u);
        }
        // Two outcomes are allowed: points on the circle, or the centre alone, which is what
        // angles that are not finite give.
        EXPECT_TRUE(onCircle(points, centre, 10) || (points.size() == 1 && nearPoint(points[0], centre, 0)))
            << c.start << " " << c.end;
    }
    EXPECT_TRUE(samePoints(arcPoints(centre, axis, 1, inf, 0), {centre}));
    // An axis of length 0 also falls back to the centre, with its z kept.
    EXPECT_TRUE(samePoints(arcPoints(centre, {0, 0, 0}, 1, 0, 1), {centre}));
}
