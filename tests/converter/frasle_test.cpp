// Frasle cutting: lines that start near the lowest or highest y are turned, halved or shortened so
// that they end there; closed lines fall apart into their sides; pens outside 1 to 5 fall out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/frasle.h"
#include "tests/converter/line_lists_testing.h"

namespace {

constexpr double kLow = 0;
constexpr double kHigh = 1000;

class Frasle : public CnvPassTest {
  protected:
    void TearDown() override {
        for (VCnvPolyline* line : linesOf(placed_)) {
            delete line;
        }
        placed_.clear();
        for (VCnvPolyline* line : dropped_) {
            delete line;
        }
        CnvPassTest::TearDown();
    }

    // The points of every line placed so far, in order, with the limits 0 and 1000.
    LinePoints place(VCnvPolyline* line) {
        avoidStartOnLimits(line, kLow, kHigh, &placed_, &dropped_);
        return pointsOfLines(placed_);
    }

    col_list<VCnvPolyline> placed_;
    std::vector<VCnvPolyline*> dropped_;
};

TEST_F(Frasle, LinesAreTurnedHalvedOrLeftAsTheyAre) {
    struct Row {
        const char* what;
        PointVector line;
        LinePoints placed;
    };
    const Row rows[] = {
        {"short, from the low limit", {{0, 0, 0}, {0, 50, 0}}, {{{0, 50, 0}, {0, 0, 0}}}},
        {"long, its end far from both", {{0, 0, 0}, {0, 300, 0}}, {{{0, 300, 0}, {0, 0, 0}}}},
        {"from limit to limit",
         {{0, 0, 0}, {0, 1000, 0}},
         {{{0, 495, 0}, {0, 1000, 0}}, {{0, 505, 0}, {0, 0, 0}}}},
        {"too slanted", {{0, 0, 0}, {50, 30, 0}}, {{{0, 0, 0}, {50, 30, 0}}}},
        {"starting far from both", {{0, 500, 0}, {0, 600, 0}}, {{{0, 500, 0}, {0, 600, 0}}}},
        {"without length", {{0, 0, 0}, {0, 0, 0}}, {}},
        {"closed",
         {{0, 300, 0}, {40, 300, 0}, {40, 700, 0}, {0, 700, 0}, {0, 300, 0}},
         {{{0, 300, 0}, {40, 300, 0}},
          {{40, 300, 0}, {40, 700, 0}},
          {{40, 700, 0}, {0, 700, 0}},
          {{0, 700, 0}, {0, 300, 0}}}},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(sameLines(place(newCnvLine(row.line, 1, 7)), row.placed)) << row.what;
        for (VCnvPolyline* line : linesOf(placed_)) {
            EXPECT_EQ(line->pen(), 1) << row.what;
            EXPECT_EQ(line->id, 7) << row.what;
            EXPECT_FALSE(line->hasFlag(polyline_flag::closed)) << row.what;
        }
        TearDown();
        dropped_.clear();
    }
}

TEST_F(Frasle, OnlyPensOneToFiveStay) {
    for (int pen : {0, 6, 8}) {
        EXPECT_TRUE(place(newCnvLine({{0, 500, 0}, {0, 600, 0}}, pen)).empty()) << pen;
    }
    EXPECT_EQ(dropped_.size(), 3u);
    EXPECT_EQ(place(newCnvLine({{0, 500, 0}, {0, 600, 0}}, 5)).size(), 1u);
}

TEST_F(Frasle, PolylineFromALimitLosesItsFirstSegmentReversed) {
    testing::internal::CaptureStderr();
    const LinePoints placed = place(newCnvLine({{0, 950, 0}, {0, 700, 0}, {4, 400, 0}}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "avoidStartOnLimits 2\n");
    EXPECT_TRUE(sameLines(placed, {{{0, 700, 0}, {0, 950, 0}}, {{0, 700, 0}, {4, 400, 0}}}));
}

// The step over whole parts: limits from all parts, then flat open lines run toward smaller x.
TEST_F(Frasle, PartStepTurnsFlatLinesLeftAndSplitsTheOutline) {
    VCnvPolyline* rightward = newCnvLine({{0, 5, 0}, {10, 5, 0}});
    VCnvPolyline* leftward = newCnvLine({{10, 5, 0}, {0, 5, 0}});
    VCnvPolyline* rising = newCnvLine({{0, 5, 0}, {10, 6, 0}});
    VCnvPolyline* outline = newCnvLine(rectangle(-100, -500, 100, 500), 1);
    auto* part = new CnvPart;
    for (VCnvPolyline* line : {rightward, leftward, rising, outline}) {
        part->lines.append(line);
    }
    part->outline = outline;
    g_cnv_parts.append(part);

    cnvFrasleParts(g_cnv_parts);

    // The sides from the limits are halved and turned; the flat sides run toward smaller x.
    const LinePoints expected = {
        {{10, 5, 0}, {0, 5, 0}},         {{10, 5, 0}, {0, 5, 0}},         {{0, 5, 0}, {10, 6, 0}},
        {{-100, -5, 0}, {-100, 500, 0}}, {{-100, 5, 0}, {-100, -500, 0}}, {{100, 500, 0}, {-100, 500, 0}},
        {{100, 5, 0}, {100, -500, 0}},   {{100, -5, 0}, {100, 500, 0}},   {{100, -500, 0}, {-100, -500, 0}},
    };
    EXPECT_TRUE(sameLines(pointsOfLines(part->lines), expected));
    EXPECT_EQ(part->outline, nullptr);
}

}  // namespace
