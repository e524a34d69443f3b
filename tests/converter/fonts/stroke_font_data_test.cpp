// The stroke font made from the glyph data installed on the system, as make_ssfont makes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "converter/fonts/graph_text_font.h"
#include "tests/converter/fonts/font_testing.h"
#include "tests/support/temp_dir.h"
#include "tools/make_ssfont/stroke_font_file.h"

namespace {

const char* const kGlyphData = "/usr/share/hershey-fonts/futural.jhf";

class StrokeFontData : public testing::Test {
  protected:
    void SetUp() override {
        // The spacing is a global shared by the fonts of the process, so each test starts it from
        // 0 and not from what an earlier test left there.
        g_graph_font_space = 0;
        std::vector<StrokeGlyph> glyphs;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // font that was not written.
        ASSERT_TRUE(readJhfGlyphs(kGlyphData, glyphs));
        ASSERT_TRUE(writeStrokeFont(glyphs, dir.file("ssfont.vmd")));
    }
    testsupport::TempDir dir;
};

// Without a point the result stays at 1e300, larger than a real coordinate; highestX mirrors this
// with -1e300.
double lowestX(const Runs& runs) {
    double x = 1e300;
    for (const PointVector& run : runs) {
        for (const point3d& p : run) {
            x = std::min(x, p.x);
        }
    }
    return x;
}

double highestX(const Runs& runs) {
    double x = -1e300;
    for (const PointVector& run : runs) {
        for (const point3d& p : run) {
            x = std::max(x, p.x);
        }
    }
    return x;
}

TEST_F(StrokeFontData, EveryPrintableCharacterIsDrawn) {
    VGraphTextFont font(dir.file("ssfont.vmd").c_str());
    ASSERT_FALSE(font.failed);
    EXPECT_GT(font.getHeight(), 0);
    for (int code = 0; code < 128; ++code) {
        // In the C locale isgraph takes the codes 33 to 126, which leaves out the blank: it has no
        // strokes and is tested on its own below.
        if (isgraph(code)) {
            int pen = 0;
            EXPECT_FALSE(drawGlyph(font, unsigned(code), pen).empty()) << char(code);
            EXPECT_GT(pen, 0) << char(code);
        }
    }
}

TEST_F(StrokeFontData, LettersStepFromLeftToRightWithoutOverlap) {
    VGraphTextFont font(dir.file("ssfont.vmd").c_str());
    int pen = 0;
    // Below 0, so that a first letter starting exactly at x = 0 still passes the strict
    // comparison.
    double lastRight = -1;
    for (const char letter : std::string("HELLO")) {
        const int start = pen;
        const Runs drawn = drawGlyph(font, unsigned(letter), pen);
        EXPECT_GE(lowestX(drawn), start) << letter;
        // The bound is the glyph's own width, without the spacing that the pen step adds to it.
        EXPECT_LE(highestX(drawn), start + font.widths[int(letter)]) << letter;
        EXPECT_GT(lowestX(drawn), lastRight) << letter;
        lastRight = highestX(drawn);
    }
}

// No part name can start with a blank: the font file carries the word space of the glyph data (the
// blank's record spans 16 units) as the no-break space, which the font also draws for the blank.
TEST_F(StrokeFontData, TheBlankDrawsNothingAndStepsByTheFontsWordSpacing) {
    VGraphTextFont font(dir.file("ssfont.vmd").c_str());
    ASSERT_FALSE(font.failed);
    // The sum is truncated, not the spacing alone: a height of 25 would give int(2.5 + 16) = 18.
    const int step = int(0.1 * font.getHeight() + 16);
    for (const unsigned blank : {unsigned(' '), 0xA0u}) {
        EXPECT_EQ(font.widths[blank], 16) << blank;
        int pen = 0;
        EXPECT_TRUE(drawGlyph(font, blank, pen).empty()) << blank;
        EXPECT_EQ(pen, step) << blank;
    }
    const Runs spaced = drawText(font, "I I");
    const Runs close = drawText(font, "II");
    ASSERT_EQ(spaced.size(), close.size());
    // Both texts end with the same stroke of the second I, so the shift between their last runs is
    // just what the blank added.
    EXPECT_DOUBLE_EQ(lowestX({spaced.back()}) - lowestX({close.back()}), step);
}

}  // namespace
