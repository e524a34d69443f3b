// Spur splitting, closing and orienting, the working copies and the trims under them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "converter/line_cleanup.h"
#include "geometry/polyline_geometry.h"
#include "tests/converter/cnv_pass_testing.h"

namespace {

using CnvCleanup = CnvPassTest;

// A clockwise 20 x 20 ring with an out-and-back spike of the given length at (20, 10).
PointVector ringWithSpike(double spike) {
    // The spike leaves the right side at index 3, has its tip at index 4 and comes back at index
    // 5, 0.05 above where it left, so its two legs nearly coincide but share no base point. Tests
    // that look at points[4] rely on this order.
    return {{0, 0, 0},           {0, 20, 0},     {20, 20, 0}, {20, 10, 0},
            {20 + spike, 10, 0}, {20, 10.05, 0}, {20, 0, 0},  {0, 0, 0}};
}

}  // namespace

// Covers both spur lengths. A spike of 10 gives a spur from its base to its tip; a spike of 2
// keeps its tip at x = 22 but has its start moved back to x = 17, inside the ring, to reach the
// length of 5.
TEST_F(CnvCleanup, SpikesBecomeSpurLinesOfAtLeastFive) {
    struct Row {
        double spike;
        PointVector spur;
    };
    const Row rows[] = {
        {10, {{20, 10, 0}, {30, 10, 0}}},
        {2, {{17, 10, 0}, {22, 10, 0}}},  // 5 long, starting 3 past the base
    };
    for (const Row& row : rows) {
        VCnvPolyline* ring = newCnvLine(ringWithSpike(row.spike), 3, 42);
        ring->max_speed = 80;
        load({ring});
        cnvSplitOffSpurs();
        const std::vector<VCnvPolyline*> lines = linesOf(g_loose_polylines);
        // Stops the test before lines[1] is read if no spur was added.
        ASSERT_EQ(lines.size(), 2u) << row.spike;
        EXPECT_TRUE(samePoints({ring->points[4]}, {{20, 10, 0}})) << "the tip moves onto its base";
        // The ring loses no point: the tip is moved, so two points now lie at the base.
        EXPECT_EQ(ring->npts, 8);
        const VCnvPolyline& spur = *lines[1];
        EXPECT_TRUE(samePoints(pointsOf(spur), row.spur)) << row.spike;
        EXPECT_EQ(spur.pen(), 3);
        EXPECT_EQ(spur.id, 42);
        EXPECT_EQ(spur.max_speed, 80);
        // gtest tears the fixture down once per test, not once per row, so the loop does it by
        // hand. TearDown must therefore bear being called again when the test ends.
        TearDown();
    }
}

// The tip is both the first and the last point here. Of the eight points drawn, both tips go, and
// the point left at the end, (20, 10.05), becomes the new start (20, 10), so six points remain and
// the ring closes exactly.
TEST_F(CnvCleanup, RingThatStartsOnASpikeStartsAtItsBase) {
    VCnvPolyline* ring = newCnvLine({{30, 10, 0},
                                     {20, 10, 0},
                                     {20, 0, 0},
                                     {0, 0, 0},
                                     {0, 20, 0},
                                     {20, 20, 0},
                                     {20, 10.05, 0},
                                     {30, 10, 0}});
    load({ring});
    cnvSplitOffSpurs();
    ASSERT_EQ(g_loose_polylines.count, 2);
    EXPECT_TRUE(samePoints(pointsOf(*ring),
                           {{20, 10, 0}, {20, 0, 0}, {0, 0, 0}, {0, 20, 0}, {20, 20, 0}, {20, 10, 0}}));
    EXPECT_TRUE(samePoints(pointsOf(*linesOf(g_loose_polylines)[1]), {{20, 10, 0}, {30, 10, 0}}));
}

TEST_F(CnvCleanup, ThreePointLinesAreNotExaminedForSpurs) {
    const PointVector outAndBack{{0, 0, 0}, {10, 0, 0}, {0, 0, 0}};
    VCnvPolyline* line = newCnvLine(outAndBack);
    load({line});
    cnvSplitOffSpurs();
    EXPECT_EQ(g_loose_polylines.count, 1);
    EXPECT_TRUE(samePoints(pointsOf(*line), outAndBack));
}

// The first row passes both limits; each of the others fails just one. A gap of 3.1 is too wide
// although the area is 150, and an area of 9.9 x 10 = 99 is too small although the gap is only
// 2.9.
TEST_F(CnvCleanup, NearlyClosedLinesAroundAnAreaCloseAndRingsTurnClockwise) {
    struct Row {
        const char* name;
        PointVector points;
        bool closes;
    };
    // The open side runs along x = 0 from the end down to the start at the origin.
    const Row rows[] = {
        {"2.9 apart, area 150", {{0, 0, 0}, {15, 0, 0}, {15, 10, 0}, {0, 10, 0}, {0, 2.9, 0}}, true},
        {"3.1 apart", {{0, 0, 0}, {15, 0, 0}, {15, 10, 0}, {0, 10, 0}, {0, 3.1, 0}}, false},
        {"area 99", {{0, 0, 0}, {9.9, 0, 0}, {9.9, 10, 0}, {0, 10, 0}, {0, 2.9, 0}}, false},
    };
    for (const Row& row : rows) {
        VCnvPolyline* line = newCnvLine(row.points);
        load({line});
        cnvCloseAndOrient();
        EXPECT_EQ(line->isClosed(), row.closes) << row.name;
        if (row.closes) {
            // The rows are drawn counter-clockwise, so a negative area shows that the line was
            // turned as well as closed.
            EXPECT_LT(polygonArea(line->npts, line->points), 0) << row.name << ": now clockwise";
        }
        TearDown();
    }
    // Both directions go through in one pass: the first ring must be reversed, and the second,
    // already clockwise, must not be.
    VCnvPolyline* counter = newCnvLine(rectangle(0, 0, 10, 10, false));
    VCnvPolyline* clockwise = newCnvLine(rectangle(0, 0, 10, 10, true));
    load({counter, clockwise});
    cnvCloseAndOrient();
    EXPECT_TRUE(samePoints(pointsOf(*counter), rectangle(0, 0, 10, 10, true)));
    EXPECT_TRUE(samePoints(pointsOf(*clockwise), rectangle(0, 0, 10, 10, true)));
}

// Where strokes met across an overlap, or a ring closed a step back along its own side, the ring steps
// past its corner and back; such a notch would bulge 0.5 out of the working copy, into a neighbour.
// Closed, the ring keeps the corner its two sides make, or runs straight on along one side, and starts
// where its last stroke ended. Everything else stays as it is. The rings come out clockwise.
TEST_F(CnvCleanup, RingsSteppingPastACornerAndBackKeepTheCorner) {
    struct Row {
        const char* name;
        PointVector drawn;
        PointVector closed;
    };
    // In the first four rows the points around the step give way to the point where the sides'
    // lines cross. For example, (20.2, 20) and (20, 19.8) lie on y = 20 and x = 20, so both become
    // (20, 20). In the second row start and end lie on the same side, x = 0, so both vanish and
    // the ring starts at the corner (0, 20).
    const Row rows[] = {
        {"closing a step back past the corner it ends at",
         {{20.15, 20, 0}, {0, 20, 0}, {0, 0, 0}, {20, 0, 0}, {20, 20, 0}},
         {{20, 20, 0}, {20, 0, 0}, {0, 0, 0}, {0, 20, 0}, {20, 20, 0}}},
        {"ending a step past its start on a side",
         {{0, 10, 0}, {0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 9.85, 0}},
         {{0, 20, 0}, {20, 20, 0}, {20, 0, 0}, {0, 0, 0}, {0, 20, 0}}},
        {"a side run past the corner into a gap",
         {{0, 0, 0}, {0, 20, 0}, {20.2, 20, 0}, {20, 19.8, 0}, {20, 0, 0}, {0, 0, 0}},
         {{0, 0, 0}, {0, 20, 0}, {20, 20, 0}, {20, 0, 0}, {0, 0, 0}}},
        {"two sides run past the corner",
         {{0, 0, 0}, {0, 20, 0}, {20.2, 20, 0}, {20, 20.3, 0}, {20, 0, 0}, {0, 0, 0}},
         {{0, 0, 0}, {0, 20, 0}, {20, 20, 0}, {20, 0, 0}, {0, 0, 0}}},
        {"a sharp tip of long sides",
         {{0, 0, 0}, {0, 2, 0}, {20, 1.1, 0}, {20, 0.9, 0}, {0, 0, 0}},
         {{0, 0, 0}, {0, 2, 0}, {20, 1.1, 0}, {20, 0.9, 0}, {0, 0, 0}}},
        {"a step back of 0.6",
         {{0, 0, 0}, {0, 20, 0}, {20.6, 20, 0}, {20, 19.4, 0}, {20, 0, 0}, {0, 0, 0}},
         {{0, 0, 0}, {0, 20, 0}, {20.6, 20, 0}, {20, 19.4, 0}, {20, 0, 0}, {0, 0, 0}}},
        {"a ring of no area",
         {{0, 0, 0}, {20, 0, 0}, {20.3, 0, 0}, {20, 0, 0}, {0, 0, 0}},
         {{0, 0, 0}, {20, 0, 0}, {20.3, 0, 0}, {20, 0, 0}, {0, 0, 0}}},
    };
    // The last three rows must come out as drawn. The long sides of the sharp tip would meet only
    // near (22.2, 1), 2.2 beyond its short edge; a step of 0.6 is too large to count as a notch;
    // and the flat ring has no area, so it has no direction to turn.
    for (const Row& row : rows) {
        VCnvPolyline* line = newCnvLine(row.drawn);
        load({line});
        cnvCloseAndOrient();
        // The corners are calculated, so the comparison allows for rounding.
        EXPECT_TRUE(samePoints(pointsOf(*line), row.closed, 1e-12)) << row.name;
        TearDown();
    }
}

// Open lines lose 0.5 at each end and rings move 0.5 inward. The 0.9 line is shorter than the two
// trims together and the flat ring has no inside, so their copies keep the original points.
TEST_F(CnvCleanup, WorkingCopiesAreTrimmedOrShrunk) {
    VCnvPolyline* shortLine = newCnvLine({{0, 0, 0}, {0.9, 0, 0}});
    VCnvPolyline* longLine = newCnvLine({{0, 0, 0}, {4, 0, 0}, {10, 0, 0}});
    const PointVector flat{{0, 0, 0}, {10, 0, 0}, {0, 0, 0}};
    VCnvPolyline* flatRing = newCnvLine(flat);
    VCnvPolyline* ring = newCnvLine(rectangle(0, 0, 10, 10), 2, 5);
    load({shortLine, longLine, flatRing, ring});
    cnvBuildShrunkCopies();
    EXPECT_TRUE(samePoints(pointsOf(*shortLine->shrunk), pointsOf(*shortLine)));
    EXPECT_TRUE(samePoints(pointsOf(*longLine->shrunk), {{0.5, 0, 0}, {4, 0, 0}, {9.5, 0, 0}}));
    EXPECT_TRUE(samePoints(pointsOf(*flatRing->shrunk), flat));
    const VCnvPolyline& copy = *ring->shrunk;
    // A 10 x 10 square moved in by 0.5 on each side is 9 x 9 = 81.
    EXPECT_NEAR(std::fabs(polygonArea(copy.npts, copy.points)), 81, 1e-9) << "0.5 inside on every side";
    // The area alone would also fit a copy that was shifted or grown on one side, so each point is
    // checked too.
    for (const point3d& p : pointsOf(copy)) {
        EXPECT_TRUE(p.x > 0.49 && p.x < 9.51 && p.y > 0.49 && p.y < 9.51) << p;
    }
    EXPECT_EQ(copy.pen(), 2);
    EXPECT_EQ(copy.id, 5);
    // A working copy has no working copy of its own.
    EXPECT_EQ(copy.shrunk, nullptr);
}

// The second row trims 1.5 at each end: the end segments of length 1 are used up and dropped, and
// the remaining 0.5 comes off the middle one, leaving x from 1.5 to 9.5. A line exactly 2t long
// stays whole, since trimming would leave nothing. Lengths are measured in three dimensions.
TEST(CnvCleanupTrim, TrimsAlongThePathAndLeavesWhatItCannotTrim) {
    struct Row {
        const char* name;
        PointVector points;
        double t;
        PointVector trimmed;
    };
    const Row rows[] = {
        {"inside the end segments",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         2,
         {{2, 0, 0}, {10, 0, 0}, {10, 8, 0}}},
        {"past a whole segment",
         {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {10, 1, 0}},
         1.5,
         {{1.5, 0, 0}, {9.5, 0, 0}}},
        {"no longer than 2t", {{0, 0, 0}, {1, 0, 0}}, 0.5, {{0, 0, 0}, {1, 0, 0}}},
        {"one point", {{0, 0, 0}}, 0.5, {{0, 0, 0}}},
        {"along z too", {{0, 0, 0}, {0, 0, 10}}, 1, {{0, 0, 1}, {0, 0, 9}}},
    };
    for (const Row& row : rows) {
        // No list takes these lines, so the test owns and frees them.
        std::unique_ptr<VCnvPolyline> line(newCnvLine(row.points));
        line->trimEnds(row.t);
        EXPECT_TRUE(samePoints(pointsOf(*line), row.trimmed)) << row.name;
    }
}

TEST(CnvCleanupTrim, PointRemovalKeepsAtLeastOnePoint) {
    std::unique_ptr<VCnvPolyline> line(newCnvLine({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    // Asking for as many points as the line has, or more, removes none at all, rather than as many
    // as possible.
    line->removeFirstPoints(4);
    line->removeLastPoints(5);
    EXPECT_EQ(line->npts, 4);
    line->removeFirstPoints(1);
    line->removeLastPoints(1);
    // The removals left (1, 0, 0) and (2, 0, 0); the copy overwrites the last point, and the count
    // stays at two.
    line->copyFirstToLast();
    EXPECT_TRUE(samePoints(pointsOf(*line), {{1, 0, 0}, {1, 0, 0}}));
}
