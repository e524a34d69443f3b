// Page splitting: strips of one width from x = 0, the band 0.1 wide at each strip's right end in no
// page; and the clipping of point runs to a rectangle, borders inside, crossings at z 0.
#include <gtest/gtest.h>

#include <map>

#include "converter/page_split.h"
#include "tests/converter/line_lists_testing.h"
#include "tests/converter/random_geometry.h"

namespace {

class CnvPageSplit : public CnvPassTest {
  protected:
    void TearDown() override {
        for (VCnvPolyline* line : drawn_) {
            delete line;
        }
        // Some tests call TearDown between rows and the framework calls it once more at the end;
        // without the clear the same lines would be deleted twice.
        drawn_.clear();
        CnvPassTest::TearDown();
    }

    // Splits the lines into pages of the size; the lines drawn are freed by the fixture.
    LinePoints split(const std::vector<VCnvPolyline*>& lines, double size) {
        // Recorded before the split, so the fixture frees the drawn lines even when a later check
        // fails.
        drawn_.insert(drawn_.end(), lines.begin(), lines.end());
        load(lines);
        cnvSplitPages(size, g_loose_polylines);
        return pointsOfLines(g_loose_polylines);
    }

    std::vector<VCnvPolyline*> drawn_;
};

TEST_F(CnvPageSplit, LineAcrossThreePages) {
    // Pages start at 0, 10 and 20 and end at 9.9, 19.9 and 29.9, so the stretches from 9.9 to 10
    // and from 19.9 to 20 vanish. Pen 4 carries over to the pieces, the id 9 does not.
    const LinePoints pieces = split({newCnvLine({{5, 0, 0}, {25, 0, 0}}, 4, 9)}, 10);
    EXPECT_TRUE(
        sameLines(pieces, {{{5, 0, 0}, {9.9, 0, 0}}, {{10, 0, 0}, {19.9, 0, 0}}, {{20, 0, 0}, {25, 0, 0}}}));
    for (VCnvPolyline* piece : linesOf(g_loose_polylines)) {
        EXPECT_EQ(piece->pen(), 4);
        EXPECT_EQ(piece->id, -1);
    }
    EXPECT_EQ(g_loose_polylines.current, g_loose_polylines.first);
}

TEST_F(CnvPageSplit, ClosedSquareAcrossTwoPages) {
    const LinePoints pieces =
        split({newCnvLine({{5, 0, 0}, {15, 0, 0}, {15, 5, 0}, {5, 5, 0}, {5, 0, 0}})}, 10);
    // On the first page the square breaks into the run out to 9.9 and the run back from it. The
    // latter ends in 5, 0 twice: the drawing already repeats its first point, and closing adds it
    // again. The second page holds one open run.
    EXPECT_TRUE(sameLines(pieces, {{{5, 0, 0}, {9.9, 0, 0}},
                                   {{9.9, 5, 0}, {5, 5, 0}, {5, 0, 0}, {5, 0, 0}},
                                   {{10, 0, 0}, {15, 0, 0}, {15, 5, 0}, {10, 5, 0}}}));
}

TEST_F(CnvPageSplit, WhatSurvivesAndWhatLeavesNoPage) {
    struct Row {
        const char* what;
        std::vector<PointVector> drawing;
        double size;
        LinePoints pieces;
    };
    // A line that starts at x = 0 keeps its first point, while 9.95 falls between 9.9 and 10 and
    // disappears. A line that only touches x = 0 from the left leaves nothing. A width of 0.05
    // less the band of 0.1 leaves no page at all.
    const Row rows[] = {
        {"horizontal lines",
         {{{1, 2, 0}, {8, 2, 0}}, {{2, 2, 0}, {3, 2, 0}}},
         10,
         {{{1, 2, 0}, {8, 2, 0}}, {{2, 2, 0}, {3, 2, 0}}}},
        {"a closed line in one strip",
         {{{1, 1, 0}, {4, 1, 0}, {4, 4, 0}, {1, 1, 0}}},
         10,
         {{{1, 1, 0}, {4, 1, 0}, {4, 4, 0}, {1, 1, 0}, {1, 1, 0}}}},
        {"left of x = 0 and in the band",
         {{{-5, 0, 0}, {-1, 3, 0}}, {{9.95, 0, 0}, {9.95, 3, 0}}, {{0, 4, 0}, {12, 4, 0}}},
         10,
         {{{0, 4, 0}, {9.9, 4, 0}}, {{10, 4, 0}, {12, 4, 0}}}},
        {"nothing right of x = 0", {{{-5, 0, 0}, {0, 3, 0}}}, 10, {}},
        {"pages narrower than the band", {{{0, 0, 0}, {5, 5, 0}}}, 0.05, {}},
        {"pages of almost nothing", {{{0, 0, 0}, {5, 5, 0}}}, 1e-9, {}},
        {"a sloping 3-D line",
         {{{5, 0, 10}, {15, 10, 20}}},
         10,
         {{{5, 0, 10}, {9.9, 4.9, 0}}, {{10, 5, 0}, {15, 10, 20}}}},
    };
    for (const Row& row : rows) {
        std::vector<VCnvPolyline*> lines;
        for (const PointVector& points : row.drawing) {
            lines.push_back(newCnvLine(points));
        }
        EXPECT_TRUE(sameLines(split(lines, row.size), row.pieces, 1e-12)) << row.what;
        // Each row needs a clean start, so the state is cleared here and not only at the end of
        // the test.
        TearDown();
    }
}

// Empty pages are passed over: a point far out no longer means a practically endless row of them.
TEST_F(CnvPageSplit, EmptyPagesArePassedOver) {
    // The page from 30 to 39.9 gets no piece. The far line starts exactly on a page edge, as 1e12
    // is a multiple of 10, and its 5 units fit before the band.
    const LinePoints pieces =
        split({newCnvLine({{5, 0, 0}, {25, 0, 0}}), newCnvLine({{45, 1, 0}, {52, 1, 0}}),
               newCnvLine({{1e12, 0, 0}, {1e12 + 5, 0, 0}})},
              10);
    EXPECT_TRUE(sameLines(pieces, {{{5, 0, 0}, {9.9, 0, 0}},
                                   {{10, 0, 0}, {19.9, 0, 0}},
                                   {{20, 0, 0}, {25, 0, 0}},
                                   {{45, 1, 0}, {49.9, 1, 0}},
                                   {{50, 1, 0}, {52, 1, 0}},
                                   {{1e12, 0, 0}, {1e12 + 5, 0, 0}}}));
}

TEST_F(CnvPageSplit, PagesBeyondTheLimitAreLeftOutWithAWarning) {
    // The page limit is a third argument that split does not pass, so this test records the line
    // for freeing itself.
    drawn_.push_back(newCnvLine({{0, 0, 0}, {100, 0, 0}}));
    load({drawn_.back()});
    testing::internal::CaptureStderr();
    cnvSplitPages(10, g_loose_polylines, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: the drawing reaches beyond 3 pages; the pages after them are left out\n");
    EXPECT_TRUE(
        sameLines(pointsOfLines(g_loose_polylines),
                  {{{0, 0, 0}, {9.9, 0, 0}}, {{10, 0, 0}, {19.9, 0, 0}}, {{20, 0, 0}, {29.9, 0, 0}}}));
}

TEST_F(CnvPageSplit, ClipOfOnePointInsideIsOneRun) {
    const point3d point{2, 3, 7};
    col_list<CnvPointArray> runs;
    // The point has z 7 and both corners have z 0: only x and y decide what is inside, and a kept
    // vertex retains its own z.
    cnvClipToRect({0, 0, 0}, {5, 5, 0}, &point, 1, false, runs);
    ASSERT_EQ(runs.count, 1);
    EXPECT_TRUE(samePoints(PointVector(runs.get_current()->points, runs.get_current()->points + 1), {point}));
    cnvFreeRuns(runs);
}

// Boost.Geometry as an independent judge: page by page, the pieces of random polylines are as long
// as the intersection of each polyline with the page's box.
TEST_F(CnvPageSplit, PiecesMatchBoostIntersectionPageByPage) {
    constexpr double kSize = 23;
    RandomGeometry random(6601);
    for (int round = 0; round < 20; ++round) {
        std::vector<VCnvPolyline*> lines;
        std::vector<BoostLine> boostLines;
        for (int i = 0; i < 5; ++i) {
            PointVector points = random.polyline(random.between(2, 12));
            for (point3d& p : points) {
                p.z = 0;
            }
            lines.push_back(newCnvLine(points));
            boostLines.push_back(toBoost<BoostLine>(points));
        }
        // The boxes span the full height of all the lines, so only the left and right edges of a
        // page can cut anything.
        double ymin = HUGE_VAL, ymax = -HUGE_VAL;
        for (const BoostLine& line : boostLines) {
            BoostBox box = bg::return_envelope<BoostBox>(line);
            ymin = std::min(ymin, box.min_corner().y());
            ymax = std::max(ymax, box.max_corner().y());
        }
        split(lines, kSize);
        std::map<int, double> pieceLength;
        for (VCnvPolyline* piece : linesOf(g_loose_polylines)) {
            // The first point tells the page. The band keeps a piece from reaching the start of
            // the next page: 22.9 / 23 truncates to 0, and 23 / 23 gives 1.
            pieceLength[int(piece->points[0].x / kSize)] += bg::length(toBoost<BoostLine>(pointsOf(*piece)));
        }
        for (int page = 0; page * kSize < 100; ++page) {
            const BoostBox box(BoostPoint(page * kSize, ymin), BoostPoint(page * kSize + kSize - 0.1, ymax));
            double expected = 0;
            for (const BoostLine& line : boostLines) {
                bg::model::multi_linestring<BoostLine> inside;
                bg::intersection(line, box, inside);
                expected += bg::length(inside);
            }
            // Looking up a page without pieces yields a length of 0, so a page where Boost finds
            // something and the split made nothing fails too.
            EXPECT_NEAR(pieceLength[page], expected, 1e-9) << "round " << round << ", page " << page;
        }
        TearDown();
    }
}

}  // namespace
