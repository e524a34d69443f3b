/*
 * Builds small parts of axis-parallel rectangles on g_cnv_parts, runs the common cut over them and
 * checks which lines each part then holds. The cut takes its tolerance from g_cnv_prefs and works
 * on the global list in the order the parts were added, so a part gives up sides only to earlier
 * ones. Its return value tells whether a side was taken out, not whether the parts changed. The
 * last step, turning orphan lines into parts, is called on its own.
 */
#include "converter/common_cut.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/converter/cnv_pass_testing.h"

namespace {

class CommonCut : public CnvPassTest {
  protected:
    void SetUp() override {
        prefs_ = std::make_unique<VPrefs>();
        // The global only borrows the preferences. TearDown of the base sets it back to null
        // before prefs_ is destroyed, and a fresh object for each test keeps a changed tolerance
        // from reaching the next one.
        g_cnv_prefs = prefs_.get();
    }

    // A part whose only line is its outline, marked `out` as part building leaves it.
    static CnvPart& addPart(const PointVector& outline, int pen = 1) {
        auto* part = new CnvPart;
        part->outline = newCnvLine(outline, pen);
        part->outline->out = true;
        part->lines.append(part->outline);
        // The list holds the part from here on, so the returned reference is good only until
        // cnvFreeParts.
        g_cnv_parts.append(part);
        return *part;
    }

    std::unique_ptr<VPrefs> prefs_;
};

// The right square of two side by side, clockwise from its upper right corner.
const PointVector kRightSquare = {{200, 100}, {200, 0}, {100, 0}, {100, 100}, {200, 100}};

TEST_F(CommonCut, ToleranceOfZeroOrLessLeavesThePartsAlone) {
    for (const double tol : {0.0, -1.0}) {
        prefs_->common_cut_tol = tol;
        CnvPart& left = addPart(rectangle(0, 0, 100, 100));
        CnvPart& right = addPart(kRightSquare);
        VCnvPolyline* outline = right.outline;
        EXPECT_FALSE(cnvCommonCutParts());
        // One line means that not even the pen 0 copy was made, which a positive tolerance adds
        // also where nothing is cut.
        EXPECT_EQ(left.lines.count, 1);
        EXPECT_EQ(linesOf(right.lines), std::vector<VCnvPolyline*>{outline});
        cnvFreeParts();
    }
}

TEST_F(CommonCut, ASinglePartGetsItsPenZeroCopyOnly) {
    CnvPart& part = addPart(rectangle(0, 0, 100, 100), 3);
    VCnvPolyline* former = part.outline;
    EXPECT_FALSE(cnvCommonCutParts());
    const auto lines = linesOf(part.lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], former);
    EXPECT_EQ(former->pen(), 3);
    EXPECT_TRUE(former->out);
    // Without a cut the copy goes behind the former outline and becomes part.outline. After a cut
    // the pen 0 outline comes first and the pieces follow.
    EXPECT_EQ(lines[1], part.outline);
    EXPECT_EQ(part.outline->pen(), 0);
    EXPECT_TRUE(part.outline->out);
    EXPECT_TRUE(samePoints(pointsOf(*part.outline), pointsOf(*former)));
}

TEST_F(CommonCut, TheLaterOfTwoPartsLosesTheSideTheyShare) {
    CnvPart& left = addPart(rectangle(0, 0, 100, 100));
    CnvPart& right = addPart(kRightSquare);
    EXPECT_TRUE(cnvCommonCutParts());

    EXPECT_EQ(left.lines.count, 2);
    const auto lines = linesOf(right.lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], right.outline);
    EXPECT_EQ(right.outline->pen(), 0);
    EXPECT_TRUE(samePoints(pointsOf(*right.outline), kRightSquare));
    const VCnvPolyline& piece = *lines[1];
    EXPECT_EQ(piece.pen(), 1);
    EXPECT_FALSE(piece.out);
    const PointVector points = pointsOf(piece);
    ASSERT_EQ(points.size(), 4u);
    // The square starts at its upper right corner, away from the cut, so the piece runs through
    // that closing point: from the top of the shared side over {200, 100} and {200, 0} to its
    // bottom. With the default tolerance of 0.1 its ends stop 4/3 and 2/3 of it short of x = 100,
    // at 100.1333 and 100.0667.
    EXPECT_NEAR(points.front().x, 100.1333333333, 1e-6);
    EXPECT_TRUE(samePoints({points[1], points[2]}, {{200, 100}, {200, 0}}));
    EXPECT_NEAR(points.back().x, 100.0666666667, 1e-6);
}

TEST_F(CommonCut, NothingIsCutAcrossPensOrAlongShortSides) {
    struct Case {
        const char* name;
        PointVector second;
        int firstPen, secondPen;
    };
    // The last two rows give both parts the same pen and a full side of 100, so only the pen
    // number itself can keep them whole.
    const Case cases[] = {
        {"other pens", kRightSquare, 1, 2},
        {"shared side of 40", rectangle(100, 0, 140, 40), 1, 1},
        {"pen 16 is never examined", kRightSquare, 16, 16},
        {"pen 0 is never examined", kRightSquare, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addPart(rectangle(0, 0, 100, 100), c.firstPen);
        CnvPart& second = addPart(c.second, c.secondPen);
        VCnvPolyline* former = second.outline;
        EXPECT_FALSE(cnvCommonCutParts());
        const auto lines = linesOf(second.lines);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], former);
        EXPECT_EQ(lines[1], second.outline);
        // Parts left on the list would be compared with those of the next case.
        cnvFreeParts();
    }
}

// The middle part's left side, 0.08 from the first part's, is taken out. The third part's left side
// runs 0.08 from the middle one's and 0.16 from the first one's: only the middle part's whole outline
// would have cut it, and what remains of that outline is the reference.
TEST_F(CommonCut, TheRemainingPiecesAreTheReferencesForLaterParts) {
    addPart(rectangle(0, 0, 100, 100));
    CnvPart& middle = addPart(rectangle(100.08, 0, 200, 100));
    CnvPart& third = addPart(rectangle(100.16, 20, 150, 80));
    EXPECT_TRUE(cnvCommonCutParts());
    // Had nothing been cut, the last line would be the pen 0 copy, whose out is true.
    EXPECT_FALSE(linesOf(middle.lines).back()->out);  // the former outline gave way to a piece
    EXPECT_EQ(third.lines.count, 2);
    EXPECT_TRUE(linesOf(third.lines).front()->out);
}

TEST_F(CommonCut, OrphanLinesBecomePartsOfTheirOwnAtTheEnd) {
    CnvPart& first = addPart(rectangle(0, 0, 100, 100));
    VCnvPolyline* a = newCnvLine({{300, 0}, {400, 0}});
    VCnvPolyline* b = newCnvLine({{300, 50}, {400, 60}});
    g_orphan_lines.append(a);
    g_orphan_lines.append(b);
    cnvOrphanLinesToParts();
    ASSERT_EQ(g_cnv_parts.count, 3);
    EXPECT_EQ(g_cnv_parts.data_of(g_cnv_parts.first), &first);
    const std::vector<VCnvPolyline*> expected[] = {{a}, {b}};
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the part that was there before, so the orphans follow from 1 in their own
        // order. Each part holds the very line, has no outline and keeps a zero box.
        const CnvPart& part = *g_cnv_parts.data_of(g_cnv_parts.node_at(i + 1));
        EXPECT_EQ(linesOf(part.lines), expected[i]);
        EXPECT_EQ(part.outline, nullptr);
        EXPECT_TRUE(samePoints({part.box_min, part.box_max}, {{0, 0, 0}, {0, 0, 0}}));
    }
}

TEST_F(CommonCut, ATinyToleranceIsRaisedWithOneWarning) {
    prefs_->common_cut_tol = 1e-9;
    addPart(rectangle(0, 0, 100, 100));
    CnvPart& right = addPart(kRightSquare);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(cnvCommonCutParts());
    // The whole text is compared, so a second warning for the second part would fail here.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: common_cut_tol 1e-09 is too small, 0.01 is used\n");
    const PointVector points = pointsOf(*linesOf(right.lines)[1]);
    // At the raised tolerance of 0.01 an end lies 4/3 or 2/3 of it from x = 100, at 100.0133 or
    // 100.0067. Both are 0.01 / 3 from 100.01, and 1e-9 leaves room for rounding.
    EXPECT_NEAR(points.front().x, 100.01, 0.01 / 3 + 1e-9);
}

}  // namespace
