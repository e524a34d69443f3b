// Corner breaking: each line becomes its pieces from corner to corner, followed by the line itself,
// which keeps its pen when it was not broken and gets pen 0 when it was.
#include <gtest/gtest.h>

#include <cmath>

#include "converter/corner_breaking.h"
#include "tests/converter/line_lists_testing.h"

namespace {

using CornerBreak = CnvPassTest;

// A sliver whose long sides meet at 0.4 degrees: only its first vertex turns (by 0.8 degrees).
PointVector sliverTurningAtItsStart() {
    // The apex lies about 0.07 above the middle of a base 20 long. At both ends of the base the
    // line doubles back by 179.6 degrees, which, like the spike among the rows below, does not
    // count as a corner.
    const double h = 10 * std::tan(0.4 * M_PI / 180);
    return {{0, h, 0}, {-10, 0, 0}, {10, 0, 0}, {0, h, 0}};
}

TEST_F(CornerBreak, LinesBreakAtTheirCornersOnly) {
    struct Row {
        const char* what;
        PointVector line;
        LinePoints pieces;  // none: the line stays whole and keeps its pen
    };
    // A corner needs at least one side longer than 1: sides of 1 and 1 stay whole, 1.5 and 1
    // break. A closed ring has no loose ends, so its pieces start at the first corner after the
    // start point and the last piece runs back to it.
    const Row rows[] = {
        {"one point", {{0, 0, 0}}, {}},
        {"two points", {{0, 0, 0}, {5, 5, 0}}, {}},
        {"straight", {{0, 0, 0}, {5, 0, 0}, {9, 0, 0}}, {}},
        {"a spike back along itself", {{0, 0, 0}, {5, 0, 0}, {0, 0, 0}}, {}},
        {"a corner between sides of 1", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {}},
        {"a corner with one side over 1",
         {{0, 0, 0}, {1.5, 0, 0}, {1.5, 1, 0}},
         {{{0, 0, 0}, {1.5, 0, 0}}, {{1.5, 0, 0}, {1.5, 1, 0}}}},
        {"a closed square from its second vertex",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
         {{{10, 0, 0}, {10, 10, 0}},
          {{10, 10, 0}, {0, 10, 0}},
          {{0, 10, 0}, {0, 0, 0}},
          {{0, 0, 0}, {10, 0, 0}}}},
        {"a ring turning only at its first point", sliverTurningAtItsStart(), {}},
        {"a ring of sides of 1", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, {}},
        {"a corner made of a pure z step", {{0, 0, 0}, {5, 0, 0}, {5, 0, 3}, {5, 5, 3}}, {}},
        {"a turn that only z makes",
         {{0, 0, 0}, {5, 0, 5}, {10, 0, 0}},
         {{{0, 0, 0}, {5, 0, 5}}, {{5, 0, 5}, {10, 0, 0}}}},
    };
    for (const Row& row : rows) {
        // Pen 3 and id 42 are there to be found again on each piece.
        load({newCnvLine(row.line, 3, 42)});
        cnvBreakPolylines(g_loose_polylines);
        const std::vector<VCnvPolyline*> lines = linesOf(g_loose_polylines);
        // The extra line is the original behind its pieces. This has to be an ASSERT, because
        // pop_back and back below need a line that exists.
        ASSERT_EQ(lines.size(), row.pieces.size() + 1) << row.what;
        LinePoints pieces = pointsOfLines(g_loose_polylines);
        pieces.pop_back();
        EXPECT_TRUE(sameLines(pieces, row.pieces)) << row.what;
        // Written as i + 1 < size so that the original at the end, which may have pen 0, is left
        // out.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines[i]->pen(), 3) << row.what;
            EXPECT_EQ(lines[i]->id, 42) << row.what;
        }
        EXPECT_TRUE(samePoints(pointsOf(*lines.back()), row.line)) << row.what;
        EXPECT_EQ(lines.back()->pen(), row.pieces.empty() ? 3 : 0) << row.what;
        // The pass has to leave the list's cursor rewound to the first line.
        EXPECT_EQ(g_loose_polylines.current, g_loose_polylines.first) << row.what;
        // Called by hand so that the next row starts afresh. googletest calls it once more after
        // the test, so it has to bear being repeated.
        TearDown();
    }
}

TEST_F(CornerBreak, EachLineIsFollowedByItselfInListOrder) {
    // One corner between sides of 2 gives two pieces, so bent itself comes third and the unbroken
    // straight fourth, before which no piece is inserted.
    VCnvPolyline* bent = newCnvLine({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 1);
    VCnvPolyline* straight = newCnvLine({{0, 5, 0}, {9, 5, 0}}, 2);
    load({bent, straight});
    cnvBreakPolylines(g_loose_polylines);
    const std::vector<VCnvPolyline*> lines = linesOf(g_loose_polylines);
    ASSERT_EQ(lines.size(), 4u);
    // Pointers are compared because the original object must stay in the list, not a copy of it.
    EXPECT_EQ(lines[2], bent);
    EXPECT_EQ(lines[3], straight);
    EXPECT_EQ(straight->pen(), 2);
}

}  // namespace
