// The outline font on DejaVu Sans.
#include "converter/fonts/text_font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "converter/fonts/outline_flattening.h"
#include "tests/converter/fonts/font_testing.h"
#include "tests/support/temp_dir.h"

using testsupport::ScopedEnv;

namespace {

const char* const kDejaVuDir = "/usr/share/fonts/truetype/dejavu";

class TextFont : public testing::Test {
  protected:
    // The last glyph is kept in a global for kerning, so a glyph drawn by an earlier test could
    // otherwise shift the first one here.
    void SetUp() override { g_last_glyph_index = 0; }
    VTextFont font{kDejaVuDir, "DejaVuSans.ttf"};
    ScopedEnv utf{"USE_UTF_FONTS", std::nullopt};
};

// An empty text, a null text and a font that did not load all give an empty list, so callers need
// no check of their own before drawing.
TEST_F(TextFont, FailedFontsAndEmptyTextsGiveNothing) {
    ASSERT_FALSE(font.failed);
    EXPECT_TRUE(drawText(font, "").empty());
    EXPECT_TRUE(drawText(font, nullptr).empty());

    testing::internal::CaptureStderr();
    VTextFont missing(kDejaVuDir, "NoSuchFont.ttf");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: cannot load fonts from file: '/usr/share/fonts/truetype/dejavu/NoSuchFont.ttf' !\n");
    EXPECT_TRUE(missing.failed);
    EXPECT_TRUE(drawText(missing, "A").empty());
}

TEST_F(TextFont, TextsAreCutAt2047BytesUnlessTakenAsBytes) {
    int pen = 0;
    // The counts below rest on this: with one contour for each I, the number of runs is the number
    // of characters drawn.
    ASSERT_EQ(drawGlyph(font, 'I', pen).size(), 1u);  // one contour a character
    const std::string text(3000, 'I');
    EXPECT_EQ(drawText(font, text.c_str()).size(), 2047u);
    ScopedEnv bytes("USE_UTF_FONTS", "1");
    EXPECT_EQ(drawText(font, text.c_str()).size(), 3000u);
}

TEST_F(TextFont, Utf8IsDrawnAsLatin1UnlessTakenAsBytes) {
    int pen = 0;
    const Runs e = drawGlyph(font, 233, pen);
    ASSERT_FALSE(e.empty());
    // The bytes C3 A9 are one character in UTF-8, code 233, so a single glyph is expected.
    EXPECT_TRUE(sameRuns(drawText(font, "\xC3\xA9"), e));

    // An empty value counts as set: the same text is now two characters, 195 and 169.
    ScopedEnv bytes("USE_UTF_FONTS", "");
    pen = 0;
    const Runs first = drawGlyph(font, 195, pen);
    // The pen runs on from the first glyph and kerning is on, as it is within a text.
    const Runs second = drawGlyph(font, 169, pen, font.hasKerning());
    EXPECT_TRUE(sameRuns(drawText(font, "\xC3\xA9"), joined(first, second)));
}

TEST_F(TextFont, KerningStartsAfterTheFirstCharacterOfEveryText) {
    ASSERT_TRUE(font.hasKerning());
    const FT_UInt a = FT_Get_Char_Index(font.face, 'A'), v = FT_Get_Char_Index(font.face, 'V');
    FT_Vector kerning{0, 0};
    FT_Get_Kerning(font.face, a, v, FT_KERNING_UNSCALED, &kerning);
    // With a kerning of 0 the comparisons below would hold even if no kerning were applied.
    ASSERT_NE(kerning.x, 0);

    int pen = 0;
    const Runs glyphA = drawGlyph(font, 'A', pen);
    // The kerning is added to the pen by hand and V is then drawn with kerning off, which gives
    // the expected position independently of the font's own kerning. Unscaled values are in font
    // units, the same as the pen.
    int kernedPen = pen + int(kerning.x);
    const Runs kernedV = drawGlyph(font, 'V', kernedPen);
    EXPECT_TRUE(sameRuns(drawText(font, "AV"), joined(glyphA, kernedV)));

    // The previous text ended on A; V opens the next one unkerned.
    int zero = 0;
    const Runs plainV = drawGlyph(font, 'V', zero);
    // Drawn only to leave A as the last glyph; the result is not needed.
    drawText(font, "A");
    EXPECT_TRUE(sameRuns(drawText(font, "V"), plainV));

    // A character the face lacks draws nothing, keeps the pen, and V kerns against A.
    EXPECT_TRUE(sameRuns(drawText(font, "A\x01V"), joined(glyphA, kernedV)));
}

TEST_F(TextFont, HeightIsHalfTheLineDistance) {
    // The division is between integers: an odd height such as 2385 would give 1192, not 1192.5.
    EXPECT_EQ(font.getHeight(), double(font.face->height / 2));
    EXPECT_EQ(font.nominal_size, font.getHeight() * 0.01);
}

TEST(TextFontOutline, ContoursDropRepeatedLinePointsAndWhatNoLongerFits) {
    col_list<CnvPointArray> runs;
    const FT_Vector origin{0, 0};
    outlineMoveTo(&origin, &runs);
    outlineLineTo(&origin, &runs);
    EXPECT_EQ(runs.get_current()->count, 1);  // the repeated point
    outlineConic(&origin, &origin, &runs);
    // A conic adds 8 points, 1 + 8 = 9, even where they all coincide; only line points are checked
    // for repeats.
    EXPECT_EQ(runs.get_current()->count, 9);  // curve points are kept as computed

    struct Case {
        int filled;
        const char* curve;
        int count;
    };
    // A run holds 1024 points. A conic adds 8 and a cubic 16, and a curve is dropped whole unless
    // the count stays below 1024: 1015 + 8 = 1023 fits, 1016 + 8 = 1024 does not. A line may take
    // the last place, from 1023 to 1024, and changes nothing in a full run.
    const Case cases[] = {
        {1015, "conic", 1023}, {1016, "conic", 1016}, {1007, "cubic", 1023},
        {1008, "cubic", 1008}, {1023, "line", 1024},  {1024, "line", 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.curve) + " after " + std::to_string(c.filled));
        col_list<CnvPointArray> list;
        FT_Vector point{0, 0};
        outlineMoveTo(&point, &list);
        while (list.get_current()->count < c.filled) {
            // Each point must differ from the one before: a repeated one is dropped, the count
            // would stand still and the loop would not end.
            ++point.x;
            outlineLineTo(&point, &list);
        }
        const FT_Vector control{point.x, 50}, end{point.x + 10, 0};
        if (std::string(c.curve) == "conic") {
            outlineConic(&control, &end, &list);
        } else if (std::string(c.curve) == "cubic") {
            outlineCubic(&control, &control, &end, &list);
        } else {
            outlineLineTo(&end, &list);
        }
        EXPECT_EQ(list.get_current()->count, c.count);
        freeTextPolylines(list);
    }
    freeTextPolylines(runs);
}

TEST(TextFontOutline, ATruncatedFontFileFails) {
    testsupport::TempDir dir;
    std::ifstream source(std::string(kDejaVuDir) + "/DejaVuSans.ttf", std::ios::binary);
    // The first 2000 bytes keep the start of a real font but not its tables in full, so the file
    // opens and the failure comes from its content. The message is the same as for a missing file.
    std::string bytes(2000, '\0');
    source.read(&bytes[0], std::streamsize(bytes.size()));
    testsupport::writeFile(dir.file("cut.ttf"), bytes);
    testing::internal::CaptureStderr();
    VTextFont cut(dir.path().c_str(), "cut.ttf");
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(cut.failed);
    EXPECT_EQ(messages, "Error: cannot load fonts from file: '" + dir.file("cut.ttf") + "' !\n");
    EXPECT_TRUE(drawText(cut, "AV").empty());
}

}  // namespace
