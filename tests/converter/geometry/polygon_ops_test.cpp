/*
 * Runs small hand-made polylines through the in-place point operations and compares the surviving
 * points with the expected ones. Each test walks a table of named cases. All operations but
 * cnvExtendEnds go through runInPlace, which hands over a copy of the input with its count and
 * cuts the copy to the count that comes back. cnvExtendEnds moves points without changing their
 * number, so its test calls it directly on a copy.
 */
#include "converter/geometry/polygon_ops.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

namespace {

// Runs an in-place operation on a copy of the input and returns the points up to the new count.
template <typename Operation>
PointVector runInPlace(const PointVector& input, Operation operation) {
    PointVector points = input;
    int count = int(points.size());
    operation(count, points.data());
    // The buffer has room for just the input's points, so an operation may shrink the list but not
    // grow it. These are EXPECT checks because ASSERT needs a function that returns void.
    EXPECT_GE(count, 0);
    EXPECT_LE(count, int(input.size()));
    points.resize(count);
    return points;
}

TEST(CnvPolygonOps, RemoveNearPointsTable) {
    // With a minimum of 0.002 the open run drops (0.001, 0), then (1, 0.0015), and keeps (0.001,
    // 0.001) because the last kept point is (2, 0), far away. The final (0, 0) is about 0.0014
    // from that kept point and goes. In the closed run both trailing points lie within 0.002 of
    // the start, so both go.
    const PointVector sample = {{0, 0}, {0.001, 0}, {1, 0}, {1, 0.0015}, {2, 0}, {0.001, 0.001}, {0, 0}};
    struct Case {
        const char* name;
        PointVector input;
        bool closed;
        double minimum;
        PointVector expected;
    };
    // The limit is strict: points exactly 0.5 apart stay at a minimum of 0.5. That row spaces its
    // points along z alone, so the distance must be taken in three dimensions. At least the first
    // point remains, even when all the others are near it.
    const Case cases[] = {
        {"open: compared with the last kept point",
         sample,
         false,
         0.002,
         {{0, 0}, {1, 0}, {2, 0}, {0.001, 0.001}}},
        {"closed: trailing points near the start go first", sample, true, 0.002, {{0, 0}, {1, 0}, {2, 0}}},
        {"closed, every point near the start", {{0, 0}, {0.001, 0}, {0, 0.001}}, true, 0.002, {{0, 0}}},
        {"open never drops the first point", {{0, 0}, {0.001, 0}}, false, 0.002, {{0, 0}}},
        {"distance exactly the minimum is kept",
         {{0, 0}, {0, 0, 0.5}, {0, 0, 1}},
         false,
         0.5,
         {{0, 0}, {0, 0, 0.5}, {0, 0, 1}}},
        {"one point", {{3, 3}}, true, 10, {{3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PointVector result =
            runInPlace(c.input, [&](int& n, point3d* p) { cnvRemoveNearPoints(n, p, c.closed, c.minimum); });
        EXPECT_TRUE(samePoints(result, c.expected));
    }
}

TEST(CnvPolygonOps, SimplifyPointsTable) {
    // The limit is given as a squared cosine: cos 20° is 0.9396926, and its square is 0.8830222.
    constexpr double kTwentyDegrees = 0.8830222216;
    struct Case {
        const char* name;
        PointVector input;
        double minimum;
        double maxSegment;
        PointVector expected;
    };
    // In the gentle bend (20, 0.5) lies 0.5 off the line from first to last point, and (10, 0)
    // about 0.25 off the line to (20, 0.5). Both deviations are below a minimum of 1 and above
    // 0.1, which decides between the two rows. With a maximum segment of 5, the 10 long segments
    // keep even their collinear corners. Two points come back unchanged although they coincide,
    // while a longer list can shrink to one.
    const Case cases[] = {
        {"three collinear lose the middle", {{0, 0}, {5, 0}, {10, 0}}, 0.1, 1e12, {{0, 0}, {10, 0}}},
        {"out and back is a reversal", {{0, 0}, {5, 0}, {0, 0}}, 0.1, 1e12, {{0, 0}, {5, 0}, {0, 0}}},
        {"three with a repeated start", {{0, 0}, {0, 0}, {10, 0}}, 0.1, 1e12, {{0, 0}, {10, 0}}},
        {"right angles stay",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         0.1,
         1e12,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"gentle bend within the minimum", {{0, 0}, {10, 0}, {20, 0.5}, {30, 0}}, 1, 1e12, {{0, 0}, {30, 0}}},
        {"gentle bend beyond the minimum",
         {{0, 0}, {10, 0}, {20, 0.5}, {30, 0}},
         0.1,
         1e12,
         {{0, 0}, {10, 0}, {20, 0.5}, {30, 0}}},
        {"long segments keep their corners",
         {{0, 0}, {10, 0}, {20, 0}, {30, 0}},
         0.1,
         5,
         {{0, 0}, {10, 0}, {20, 0}, {30, 0}}},
        {"a point just before its successor gives way",
         {{0, 0}, {10, 0}, {10.0005, 0}, {20, 5}},
         0.1,
         1e12,
         {{0, 0}, {10.0005, 0}, {20, 5}}},
        {"a last point on the last kept one is left out",
         {{0, 0}, {0.0005, 0}, {0.0000001, 0}},
         0.1,
         1e12,
         {{0, 0}}},
        {"two points", {{0, 0}, {0, 0}}, 0.1, 1e12, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PointVector result = runInPlace(c.input, [&](int& n, point3d* p) {
            cnvSimplifyPoints(n, p, c.minimum, kTwentyDegrees, c.maxSegment);
        });
        EXPECT_TRUE(samePoints(result, c.expected));
    }
}

TEST(CnvPolygonOps, LowPassFilterTable) {
    struct Case {
        const char* name;
        PointVector input;
        double length;
        bool closed;
        PointVector expected;
    };
    // A point is a spike when its neighbours lie closer together than the length, however far out
    // it reaches: (10.1, 5) goes because (10, 0) and (10.2, 0) are 0.2 apart, below 0.25. In a
    // closed line the neighbours are taken across the seam, so the first and last points can be
    // spikes too. Dropping repeats of the start stops at two points, as the row with three equal
    // points shows.
    const Case cases[] = {
        {"open spike",
         {{0, 0}, {10, 0}, {10.1, 5}, {10.2, 0}, {20, 0}},
         0.25,
         false,
         {{0, 0}, {10, 0}, {10.2, 0}, {20, 0}}},
        {"closed end spike",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0.1, 0}, {0.1, -5}},
         0.25,
         true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"closed start spike",
         {{0.1, -5}, {0.1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         0.25,
         true,
         {{0.1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"smooth points spaced wider than the length",
         {{0, 0}, {1, 0.1}, {2, 0.3}, {3, 0.6}},
         0.25,
         false,
         {{0, 0}, {1, 0.1}, {2, 0.3}, {3, 0.6}}},
        {"closed drops the repeated start",
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}},
         0.25,
         true,
         {{0, 0}, {10, 0}, {10, 10}}},
        {"closed repeats down to two points", {{0, 0}, {0, 0}, {0, 0}}, 0.25, true, {{0, 0}, {0, 0}}},
        {"last point on the last kept one",
         {{0, 0}, {5, 0}, {10, 0}, {10, 0.0000001}},
         0.25,
         false,
         {{0, 0}, {5, 0}, {10, 0}}},
        // The start spike goes and both interior points are spikes too: only the last point is left.
        {"nothing kept before the last point", {{0, -5}, {0, 0}, {1, -5}, {0.1, 0}}, 1, true, {{0.1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PointVector result =
            runInPlace(c.input, [&](int& n, point3d* p) { cnvLowPassFilter(n, p, c.length, c.closed); });
        EXPECT_TRUE(samePoints(result, c.expected));
    }
}

// A path that runs round a square and crosses its own first leg: (10, 5) is where the last segment
// crosses the second, and (15, 10) where the loop crosses itself.
const PointVector kTangle = {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {15, 20}, {15, 5}, {0, 5}};

TEST(CnvPolygonOps, RemoveLoopsTable) {
    // A loop of length 12 whose tail makes the rest 12 (equal) or 12.5 long.
    const PointVector evenTail = {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, -2}, {10, -2}};
    // Both paths cross themselves at (2, 0). The loop is 2 + 4 + 2 + 4 = 12 long, closing leg
    // included; the rest is 2 + 2 + 8 = 12 with the even tail and 2 + 2 + 8.5 = 12.5 with this
    // one.
    const PointVector longTail = {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, -2}, {10.5, -2}};
    struct Case {
        const char* name;
        PointVector input;
        bool keepLarger;
        PointVector expected;
    };
    // The crossing at (10, 5) is handled first. With the flag clear, everything between its two
    // passes goes, the inner crossing at (15, 10) included. With the flag set, the loop there is
    // 50 long against 25 for the rest and is kept; it still crosses itself at (15, 10), where the
    // 30 long loop wins again. A kept loop starts with the crossing point, which is not repeated
    // at its end.
    const Case cases[] = {
        {"flag clear cuts the loop out", kTangle, false, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
        {"flag set keeps the larger loop, twice", kTangle, true, {{15, 10}, {20, 10}, {20, 20}, {15, 20}}},
        {"equal lengths keep the loop", evenTail, true, {{2, 0}, {4, 0}, {4, 4}, {2, 4}}},
        {"a longer rest is kept", longTail, true, {{0, 0}, {2, 0}, {2, -2}, {10.5, -2}}},
        {"no crossing", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PointVector result =
            runInPlace(c.input, [&](int& n, point3d* p) { cnvRemoveLoops(n, p, c.keepLarger); });
        EXPECT_TRUE(samePoints(result, c.expected));
    }
}

TEST(CnvPolygonOps, CutToFirstLoopTable) {
    // The ends are exactly 0.5 apart, so tolerance 0.5 yields false and 1 yields true: the
    // comparison is strict.
    const PointVector open = {{0, 0}, {10, 0}, {10, 10}, {0, 0.5}};
    struct Case {
        const char* name;
        PointVector input;
        double tolerance;
        bool result;
        PointVector expected;
    };
    // The kept loop starts at the vertex after the crossing and ends with the crossing point: (10,
    // 10) first and (10, 5) last for kTangle. When the crossing point coincides with the new first
    // point, it is not appended. Without a loop the points stay as they are and the result tells
    // whether the ends meet. Three points give false even when the ends coincide.
    const Case cases[] = {
        {"loop closed by its meeting point",
         kTangle,
         1,
         true,
         {{10, 10}, {20, 10}, {20, 20}, {15, 20}, {15, 5}, {10, 5}}},
        {"meeting point on the new first point",
         {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {4, 0}},
         1,
         true,
         {{4, 0}, {4, 4}, {2, 4}}},
        {"no loop, ends within the tolerance", open, 1, true, open},
        {"no loop, ends apart", open, 0.5, false, open},
        {"three points", {{0, 0}, {10, 0}, {0, 0}}, 1, false, {{0, 0}, {10, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the check cannot pass unless the
        // operation's result was stored.
        bool result = !c.result;
        const PointVector points =
            runInPlace(c.input, [&](int& n, point3d* p) { result = cnvCutToFirstLoop(n, p, c.tolerance); });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(samePoints(points, c.expected));
    }
}

TEST(CnvPolygonOps, ExtendEndsTable) {
    struct Case {
        const char* name;
        PointVector input;
        PointVector expected;
    };
    // Each end moves outwards along its own segment by 2. In the 3-D row the first segment (1.2,
    // 0, 1.6) is 2 long, so the start moves by that same vector to (-1.2, 0, -1.6). A zero-length
    // segment has no direction, so its end stays put while the other end still moves.
    const Case cases[] = {
        {"two points: only the start moves", {{0, 0}, {10, 0}}, {{-2, 0}, {10, 0}}},
        {"three points: both ends", {{0, 0}, {10, 0}, {10, 10}}, {{-2, 0}, {10, 0}, {10, 12}}},
        {"along the 3-D direction",
         {{0, 0, 0}, {1.2, 0, 1.6}, {1.2, 0, 5.6}},
         {{-1.2, 0, -1.6}, {1.2, 0, 1.6}, {1.2, 0, 7.6}}},
        {"zero-length first segment", {{0, 0}, {0, 0}, {10, 0}}, {{0, 0}, {0, 0}, {12, 0}}},
        {"one point", {{1, 1}}, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointVector points = c.input;
        cnvExtendEnds(2, int(points.size()), points.data());
        EXPECT_TRUE(samePoints(points, c.expected));
    }
}

}  // namespace
