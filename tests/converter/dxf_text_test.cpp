// DXF text: the strokes of a small font scaled to the text's height, turned and placed; the texts
// collected as points; and what a missing font leaves.
#include "converter/dxf_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "converter/cnv_globals.h"
#include "geometry/angles.h"
#include "tests/converter/dxf_testing.h"
#include "tests/converter/dxf_text_testing.h"
#include "tests/converter/folder_testing.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// 'A' inks y from 0 to 10, 'I' is a bar at x 1 from 0 to 10, '-' is flat.
const std::vector<StrokeGlyph> kGlyphs = {
    {'A', 0, 3, {{{0, 0, 0}, {3, 10, 0}}}},  {'I', 0, 2, {{{1, 0, 0}, {1, 10, 0}}}},
    {'-', 0, 4, {{{0, 0, 0}, {4, 0, 0}}}},   {'P', 0, 2, {{{0, 0, 0}, {0, 10, 0}}}},
    {'\\', 0, 2, {{{0, 10, 0}, {2, 0, 0}}}},
};

// The attributes are pasted in as they stand, so a caller writes any XML escaping itself.
std::string text(const std::string& attributes) {
    return "<dxf:text " + attributes + "/>";
}

// The values of one DxfText copied out of the list, so that a test can compare them without
// holding on to entries that TearDown deletes.
struct CollectedText {
    point3d at;
    std::string text;
    double rotation;
    double height;
};

// The font's folder stands for the drives; the font and the texts are forgotten after each test.
class DxfTextEntities : public testing::Test {
  protected:
    // The folder is declared before the environment setting and so is built first; turning the two
    // declarations round would hand the setting a path that does not exist yet.
    DxfTextEntities() : drives_("QORCONTROL_DRIVES", drives.path()) {}

    void TearDown() override {
        // The font sits in a global that outlives the fixture. Without the reset, the next test in
        // the same process would start with this test's font, or with its remembered failure to
        // load one.
        g_dxf_font.reset();
        // Clearing a list does not delete its entries, so they are deleted first. Until the clear
        // the list holds dangling pointers and must not be walked.
        cnvForEach(texts, [](DxfText& entry) { delete &entry; });
        texts.clear();
    }

    // The shapes of the document's entities, texts drawn when draw is set and collected into texts.
    std::vector<ReadShape> read(const std::string& document, bool draw = true) {
        const std::string path = drives.file("drawing.xml");
        testsupport::writeFile(path, document);
        // Only the read is captured, and messages is overwritten by each call, so a second read in
        // one test is judged by its own output alone.
        testing::internal::CaptureStderr();
        // With draw off the reader also gets no list, so nothing can be collected either.
        const std::optional<CnvDxfShapes> shapes =
            cnvReadDxfXml(path, kCnvDxfEntityQuery, draw, draw ? &texts : nullptr);
        messages = testing::internal::GetCapturedStderr();
        // A failed read and a document without shapes both come back as an empty vector here; a
        // test that must tell them apart has to look at messages.
        return shapes ? shapesOf(*shapes) : std::vector<ReadShape>{};
    }

    std::vector<CollectedText> collected() const {
        std::vector<CollectedText> out;
        cnvForEach(texts, [&out](DxfText& t) {
            out.push_back({{t.x, t.y, t.z}, t.text, t.rotation, t.height});
        });
        return out;
    }

    TempDir drives;
    col_list<DxfText> texts;
    std::string messages;

  private:
    ScopedEnv drives_;
};

// The font is written although no text is read: with a usable font in place, an empty g_dxf_font
// shows that loading was never tried, not that it failed.
TEST_F(DxfTextEntities, IsPassedOverWithoutAWordWhenTextIsNotRead) {
    ASSERT_TRUE(writeDxfFont(drives.path(), kGlyphs));
    const auto shapes =
        read(dxfDocument(text("string=\"A\" height=\"5\"") + "<dxf:mtext string=\"I\"/>"), false);
    EXPECT_TRUE(shapes.empty());
    EXPECT_EQ(messages, "");
    EXPECT_FALSE(g_dxf_font);  // not even loaded
}

// The attributes of one text and the two ends of the single stroke it should give.
struct Placement {
    const char* attributes;
    PointVector stroke;
};

// The turned case in numbers: 'I' runs from (1, 0) to (1, 10) and keeps its size at height 10. A
// quarter turn makes that (0, 1) to (-10, 1), and adding (100, 50) gives (100, 51) to (90, 51).
TEST_F(DxfTextEntities, StrokesAreScaledToTheHeightTurnedAndPlaced) {
    ASSERT_TRUE(writeDxfFont(drives.path(), kGlyphs));
    const Placement cases[] = {
        // ink 10 high, height 5: half size
        {"string=\"A\" height=\"5\"", {{0, 0, 0}, {1.5, 5, 0}}},
        // flat ink: scaled by the height itself
        {"string=\"-\" height=\"3\"", {{0, 0, 0}, {12, 0, 0}}},
        // turned counter-clockwise about the insertion point: (1, 0) lands 1 above it
        {"string=\"I\" height=\"10\" rotation=\"90\" x=\"100\" y=\"50\"", {{100, 51, 0}, {90, 51, 0}}},
        // height 0: onto the insertion point
        {"string=\"I\" height=\"0\" rotation=\"30\" x=\"100\" y=\"50\" z=\"7\"",
         {{100, 50, 7}, {100, 50, 7}}},
        // the entity's colour and mirror are not the text's: pen 0, x as placed
        {"string=\"A\" height=\"10\" x=\"5\" color=\"3\" normal-z=\"-1\"", {{5, 0, 0}, {8, 10, 0}}},
    };
    for (const Placement& c : cases) {
        const auto shapes = read(dxfDocument(text(c.attributes)));
        // Each case draws one character, and each glyph is a single stroke, so one shape is
        // expected. The check has to stop the test, as the lines below index shapes[0].
        ASSERT_EQ(shapes.size(), 1u) << c.attributes;
        EXPECT_TRUE(samePoints(shapes[0].points, c.stroke, 1e-9)) << c.attributes;
        EXPECT_EQ(shapes[0].kind, 10);
        EXPECT_EQ(shapes[0].color, 0);
        EXPECT_EQ(messages, "");
    }
    // The document holds the four characters A, \, P and A. The font has a glyph for the backslash
    // and for P just so that each of them leaves a stroke to be counted.
    const auto mtext = read(dxfDocument("<dxf:mtext string=\"A\\PA\" height=\"5\"/>"));
    EXPECT_EQ(mtext.size(), 4u) << "mtext is plain text: its \\P is drawn as two characters";
}

// TAG is inserted twice and its text is collected twice, so collecting goes by insert and not by
// definition. An empty string and a missing one count alike: no stroke and no entry.
TEST_F(DxfTextEntities, TextsAreCollectedAsWrittenAndDrawnOnlyWithAString) {
    ASSERT_TRUE(writeDxfFont(drives.path(), kGlyphs));
    const std::string block =
        "<dxf:block block-name=\"TAG\" base-x=\"1\"><dxf:text string=\"I\" x=\"3\" y=\"4\" "
        "height=\"10\" rotation=\"15\"/></dxf:block>";
    const auto shapes = read(dxfDocument("<dxf:insert block-name=\"TAG\" x=\"100\"/>" + text("string=\"\"") +
                                             text("height=\"5\"") +
                                             "<dxf:insert block-name=\"TAG\" x=\"200\" rotation=\"90\"/>",
                                         dxfBlocks(block)));
    const auto found = collected();
    ASSERT_EQ(found.size(), 2u);
    for (const CollectedText& t : found) {
        EXPECT_TRUE(samePoints({t.at}, {{3, 4, 0}})) << "block coordinates, not the insert's";
        EXPECT_EQ(t.text, "I");
        EXPECT_EQ(t.rotation, 15);
        EXPECT_EQ(t.height, 10);
    }
    ASSERT_EQ(shapes.size(), 2u);  // the texts without a string give nothing
    // The text's x of 3 less the base's 1 gives 2, and the insert adds 100. The foot of 'I' lies
    // at (1, 0) in the glyph, so turning it by 15 degrees adds cos 15.
    EXPECT_NEAR(shapes[0].points[0].x, 102 + std::cos(15 * kRadiansPerDegree), 1e-9);
    // The second insert turns the block a quarter, which makes the old x the new y: 2 + cos 15,
    // with nothing added since the insert has no y.
    EXPECT_NEAR(shapes[1].points[0].y, 2 + std::cos(15 * kRadiansPerDegree), 1e-9);
}

// 'A' has 10 of ink, so height 2 scales it by 0.2 and its end (3, 10) becomes (0.6, 2). Moved to
// (1, 1) and taken as inches, that is (1.6 * 25.4, 3 * 25.4).
TEST_F(DxfTextEntities, InchesScaleTheStrokesButNotTheCollectedPoint) {
    ASSERT_TRUE(writeDxfFont(drives.path(), kGlyphs));
    const auto shapes = read(dxfDocument(text("string=\"A\" x=\"1\" y=\"1\" height=\"2\""),
                                         dxfHeader("<dxf:variable name=\"$INSUNITS\" flags=\"1\"/>")));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(samePoints(shapes[0].points, {{25.4, 25.4, 0}, {25.4 + 0.6 * 25.4, 25.4 + 50.8, 0}}, 1e-9));
    ASSERT_EQ(collected().size(), 1u);
    EXPECT_TRUE(samePoints({collected()[0].at}, {{1, 1, 0}}));
}

// Three texts meet the missing font but the two lines of the message appear once. The line between
// them is still drawn, so the failure ends neither the read nor the collecting.
TEST_F(DxfTextEntities, AMissingFontIsSaidOnceAndTheTextsAreStillCollected) {
    const auto shapes = read(dxfDocument(text("string=\"A\" height=\"5\"") + text("string=\"I\" x=\"9\"") +
                                         "<dxf:line x1=\"10\"/>" + text("string=\"-\"")));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].kind, 2);
    EXPECT_EQ(messages,
              "Error loading graph font '" + dxfFontFile(drives.path()) + "'\nError using DXF font.\n");
    EXPECT_EQ(collected().size(), 3u);
    // The font is there now, yet the second read draws nothing and says nothing: the failure is
    // kept until TearDown resets the font.
    ASSERT_TRUE(writeDxfFont(drives.path(), kGlyphs));
    EXPECT_TRUE(read(dxfDocument(text("string=\"A\""))).empty()) << "a failed font is not tried again";
    EXPECT_EQ(messages, "");
}

// The range is taken over all strokes together: from -2 in the first to 6.5 in the second is 8.5,
// though they span only 3 and 2.5 alone. The z values of 9 and -9 do not count, and no strokes at
// all measure 0.
TEST_F(DxfTextEntities, InkHeightRunsFromTheLowestToTheHighestStroke) {
    CnvDxfShapes strokes;
    EXPECT_EQ(cnvMeasureTextHeight(strokes), 0);
    const point3d low[] = {{0, -2, 0}, {5, 1, 0}};
    const point3d high[] = {{3, 4, 9}, {3, 6.5, -9}};
    strokes.push_back(std::make_unique<CnvPointArray>(2, low));
    strokes.push_back(std::make_unique<CnvPointArray>(2, high));
    EXPECT_DOUBLE_EQ(cnvMeasureTextHeight(strokes), 8.5);
}

// The points follow the shapes on the loose list: pen 5, one point each, as collected.
TEST_F(DxfTextEntities, CollectedTextsBecomePenFivePoints) {
    ASSERT_TRUE(writeDxfFont(drives.path(), kGlyphs));
    read(dxfDocument(text("string=\"A\" x=\"1\" y=\"2\" z=\"3\" color=\"3\"") +
                     text("string=\"I\" x=\"-4\"")));
    cnvAddDxfTextPoints(texts);
    std::vector<VCnvPolyline*> points;
    // The base fixture's TearDown does not empty g_loose_polylines, so the test takes the points
    // off it before the first assertion that could end the test early and leave them to the next
    // one.
    cnvForEach(g_loose_polylines, [&points](VCnvPolyline& line) { points.push_back(&line); });
    g_loose_polylines.clear();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(samePoints({points[0]->points, points[0]->points + points[0]->npts}, {{1, 2, 3}}));
    EXPECT_TRUE(samePoints({points[1]->points, points[1]->points + points[1]->npts}, {{-4, 0, 0}}));
    for (VCnvPolyline* point : points) {
        // The pen is 5 for both, although the first text has colour 3.
        EXPECT_EQ(point->pen(), 5);
        EXPECT_EQ(point->id, -1);
        delete point;
    }
}

// Inches; a block TAG holding the text "I" of height 1 at (3, 4); the text "A" of colour 3 and height
// 2 at (1, 1), TAG inserted at x 10, and a line of colour 7.
const std::string kDrawing = dxfDrawing({
    {0, "SECTION"}, {2, "HEADER"},   {9, "$INSUNITS"}, {70, "1"},  {0, "ENDSEC"}, {0, "SECTION"},
    {2, "BLOCKS"},  {0, "BLOCK"},    {2, "TAG"},       {10, "0"},  {20, "0"},     {0, "TEXT"},
    {1, "I"},       {10, "3"},       {20, "4"},        {40, "1"},  {0, "ENDBLK"}, {0, "ENDSEC"},
    {0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"},      {62, "3"},  {1, "A"},      {10, "1"},
    {20, "1"},      {40, "2"},       {0, "INSERT"},    {2, "TAG"}, {10, "10"},    {20, "0"},
    {0, "LINE"},    {62, "7"},       {10, "0"},        {20, "0"},  {11, "5"},     {21, "0"},
    {0, "ENDSEC"},  {0, "EOF"},
});

// The whole read with the real filter on PATH, the run's settings asking for text or not.
class DxfTextFilePeer : public DxfTextEntities {
  protected:
    // The filter's folder leads PATH, so its program is found before one of the same name in the
    // system folders. The settings are a member and g_cnv_prefs only points at them, which is why
    // TearDown has to take the pointer back.
    DxfTextFilePeer()
        : path_("PATH", folderOf(DXF2XML_PATH) + ":/usr/bin:/bin"), tmp_("TMPDIR", temporaries_.path()) {
        g_cnv_prefs = &settings;
    }

    // The base part frees the font and the fixture's own list; what cnvReadDxfFile left in the
    // global lists is freed here.
    void TearDown() override {
        DxfTextEntities::TearDown();
        cnvForEach(g_loose_polylines, [](VCnvPolyline& line) { delete &line; });
        g_loose_polylines.clear();
        cnvForEach(g_dxf_texts, [](DxfText& entry) { delete &entry; });
        g_dxf_texts.clear();
        g_cnv_prefs = nullptr;
    }

    struct Line {
        PointVector points;
        int pen;
    };

    // The result arrives in g_loose_polylines, not as a return value. The lines are copied out in
    // list order and the originals stay on the list until TearDown.
    std::vector<Line> readFile() {
        testsupport::writeFile(drives.file("drawing.dxf"), kDrawing);
        testing::internal::CaptureStderr();
        cnvReadDxfFile(drives.file("drawing.dxf"));
        messages = testing::internal::GetCapturedStderr();
        std::vector<Line> lines;
        cnvForEach(g_loose_polylines, [&lines](VCnvPolyline& l) {
            lines.push_back({{l.points, l.points + l.npts}, l.pen()});
        });
        return lines;
    }

    // Text is off unless a test sets read_dxf_text, which it must do before calling readFile.
    VPrefs settings;

  private:
    TempDir temporaries_;
    ScopedEnv path_;
    ScopedEnv tmp_;
};

TEST_F(DxfTextFilePeer, TextIsLeftOutWithoutAWordUnlessAskedFor) {
    ASSERT_TRUE(writeDxfFont(drives.path(), kGlyphs));
    const auto lines = readFile();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen, 7);
    // The first newline has to be the last character, so a second line of output fails the check.
    EXPECT_EQ(messages.find('\n'), messages.size() - 1) << "only the filter's command line: " << messages;
    EXPECT_EQ(g_dxf_texts.count, 0);
}

TEST_F(DxfTextFilePeer, StrokesJoinTheShapesAndPenFivePointsFollowThemAsWritten) {
    ASSERT_TRUE(writeDxfFont(drives.path(), kGlyphs));
    settings.read_dxf_text = true;
    const auto lines = readFile();
    const double inch = 25.4;
    // 'A' of height 2 is scaled by 0.2, so its end is (1 + 0.6, 1 + 2) inches. 'I' of height 1 is
    // scaled by 0.1: its bar at x 1 lands at 10 + 3 + 0.1 = 13.1 and runs from y 4 to 5. The
    // shapes come in the order of the entities, and the points keep the order of their texts.
    const std::vector<Line> expected = {
        {{{inch, inch, 0}, {1.6 * inch, 3 * inch, 0}}, 0},  // "A", scaled by its height and the units
        {{{13.1 * inch, 4 * inch, 0}, {13.1 * inch, 5 * inch, 0}}, 0},  // "I", placed by the insert
        {{{0, 0, 0}, {5 * inch, 0, 0}}, 7},
        {{{1, 1, 0}}, 5},  // the points as the texts were written
        {{{3, 4, 0}}, 5},
    };
    // The loop indexes expected by the size of lines, so unequal sizes must stop the test here.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(samePoints(lines[i].points, expected[i].points, 1e-9)) << i;
        EXPECT_EQ(lines[i].pen, expected[i].pen) << i;
    }
}

TEST_F(DxfTextFilePeer, WithoutTheFontThePointsStillFollowTheShapes) {
    settings.read_dxf_text = true;
    const auto lines = readFile();
    // One line and two points: the strokes are missing, but the texts were collected all the same.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].pen, 7);
    EXPECT_TRUE(samePoints(lines[1].points, {{1, 1, 0}}));
    EXPECT_TRUE(samePoints(lines[2].points, {{3, 4, 0}}));
    EXPECT_EQ(lines[1].pen, 5);
    EXPECT_EQ(lines[2].pen, 5);
    const std::string said = "Error using DXF font.\n";
    // This has to hold before the next check means anything, since find and rfind also agree when
    // the message is absent.
    EXPECT_NE(messages.find(said), std::string::npos);
    EXPECT_EQ(messages.find(said), messages.rfind(said)) << "said once";
}

}  // namespace
