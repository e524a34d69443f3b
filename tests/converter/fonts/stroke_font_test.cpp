// The stroke font on small font files built with the model classes.
#include "converter/fonts/graph_text_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/model/model_classes.h"
#include "converter/model/vbase_model.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "persistence/storable_libxml_file.h"
#include "tests/converter/fonts/font_testing.h"
#include "tests/support/temp_dir.h"

using testsupport::ScopedEnv;

namespace {

// One polyline of a glyph's drawing. The flags are stored as given, so a plain 1 is a stroke of
// pen 1 without the `out` and `closed` bits.
struct FontLine {
    PointVector points;
    uint32_t flags;  // pen 0 with `out`: the box
};

struct FontPart {
    std::string name;
    std::vector<FontLine> lines;
    bool drawing = true;  // has a scaled part
    bool base = false;    // the base class, which reading gives no `out` line of its own
};

// The closed box from (x0, y0) to (x1, y1), pen 0, `out`.
FontLine box(double x0, double y0, double x1, double y1, double z = 0) {
    // Five points: the first corner is repeated at the end, so the ring is closed by its points as
    // well as by its flag.
    return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, {x0, y0, z}},
            polyline_flag::out | polyline_flag::closed};
}

FontLine stroke(const PointVector& points) {
    return {points, 1};
}

// Writes the parts as a font file: one model, one scaled part a part.
void writeFont(const std::string& path, const std::vector<FontPart>& parts) {
    cnvRegisterModelClasses();
    auto* model = new VModel;
    // The writer takes a flat list, so each object is appended here as well as to the list of its
    // owner. This list only refers to the objects; a later test fills one with objects on the
    // stack.
    col_list<storable> objects;
    objects.append(model);
    for (const FontPart& wanted : parts) {
        auto* part = new VPart(model);
        part->setName(wanted.name.c_str());
        model->parts.append(part);
        objects.append(part);
        if (!wanted.drawing) {
            continue;
        }
        // A VScaledPart would get an `out` line when read back, so a glyph that must have none is
        // written with the base class.
        VBaseScaledPart* drawing = wanted.base ? new VBaseScaledPart : new VScaledPart;
        drawing->parent = part;
        part->scaled_parts.append(drawing);
        objects.append(drawing);
        for (const FontLine& line : wanted.lines) {
            auto* polyline = new VPolyline(line.points.data(), int(line.points.size()));
            polyline->flags = line.flags;
            drawing->lines.append(polyline);
            objects.append(polyline);
        }
    }
    ASSERT_EQ(storable_libxml_file(path.c_str()).write(objects), 1);
    // Deleting the model takes its parts with it, and they take their drawings and polylines, so
    // nothing else is deleted here.
    delete model;
}

// 'a' 6 wide, 'b' 6.5 wide and 'c' a box only, all 10 high.
const std::vector<FontPart> kLetters = {
    {"a", {box(0, 0, 6, 10), stroke({{1, 1, 0}, {5, 9, 0}})}},
    {"b", {box(0, 0, 6.5, 10), stroke({{1, 2, 0}, {2, 3, 0}})}},
    {"c", {box(0, 0, 5, 10)}},
};

class StrokeFont : public testing::Test {
  protected:
    // The spacing outlives the font that set it; 0 makes the next font take it afresh.
    void SetUp() override { g_graph_font_space = 0; }

    // The name is the same on each call, so a second call within one test replaces the first font
    // file.
    std::string fontFile(const std::vector<FontPart>& parts) {
        writeFont(dir.file("font.vmd"), parts);
        return dir.file("font.vmd");
    }

    testsupport::TempDir dir;
    // These three hold the scale and spacing variables unset during a test, so the results don't
    // depend on the environment the tests are started in.
    ScopedEnv xScale{"VANTREL_GRAPH_FONT_XSCALE", std::nullopt};
    ScopedEnv yScale{"VANTREL_GRAPH_FONT_YSCALE", std::nullopt};
    ScopedEnv space{"VANTREL_GRAPH_FONT_SPACE", std::nullopt};
};

// "A" and "AB" both give code 65. The earlier part keeps the place and the later one is only
// reported, so the diagonal of "A" is drawn and not the level stroke of "AB".
TEST_F(StrokeFont, CharactersAreNamedByTheirFirstCharacterTheFirstPartWinning) {
    const std::string path = fontFile({
        {"A", {box(0, 0, 4, 10), stroke({{0, 0, 0}, {4, 10, 0}})}},
        {"B", {box(0, 0, 4, 10), stroke({{0, 0, 0}, {0, 10, 0}})}},
        {"AB", {box(0, 0, 4, 10), stroke({{0, 5, 0}, {4, 5, 0}})}},
        {"\xC3\xA9t\xC3\xA9", {box(0, 0, 4, 10), stroke({{0, 0, 0}, {1, 1, 0}})}},
    });
    testing::internal::CaptureStderr();
    VGraphTextFont font(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Duplicate gliph 65 in font " + path + "\n");
    ASSERT_NE(font.glyphs['A'], nullptr);
    EXPECT_TRUE(sameRuns(drawText(font, "A"), Runs{{{0, 0, 0}, {4, 10, 0}}}));
    EXPECT_NE(font.glyphs['B'], nullptr);
    EXPECT_NE(font.glyphs[233], nullptr);
    // The two bytes are one UTF-8 character: (0xC3 & 0x1F) * 64 + (0xA9 & 0x3F) = 192 + 41 = 233.
    // The part named with a leading \xC3\xA9 is therefore found at index 233.
    EXPECT_EQ(VGraphTextFont::glyphCode("\xC3\xA9"), 233);
    EXPECT_EQ(VGraphTextFont::glyphCode("\xE2\x82\xAC"), -1);  // beyond Latin-1
    // An empty name gives 0, which is distinct from the -1 of a character that has no place in the
    // table.
    EXPECT_EQ(VGraphTextFont::glyphCode(""), 0);
}

TEST_F(StrokeFont, ThePenAdvancesByTheWidthAndTheSpacingTruncated) {
    VGraphTextFont font(fontFile(kLetters).c_str());
    EXPECT_EQ(font.getHeight(), 10);
    struct Case {
        unsigned code;
        size_t strokes;
        int advance;
    };
    // The step is int(width + 0.1 * height) with height 10: 'a' gives 6 + 1 = 7, 'b' gives 7.5 cut
    // to 7, 'c' gives 5 + 1 = 6. The box sets the width but is not drawn, so 'c' has no strokes;
    // 'z' is not in the font and moves nothing.
    const Case cases[] = {{'a', 1, 7}, {'b', 1, 7}, {'c', 0, 6}, {'z', 0, 0}};
    for (const Case& c : cases) {
        int pen = 100;
        EXPECT_EQ(drawGlyph(font, c.code, pen).size(), c.strokes) << char(c.code);
        EXPECT_EQ(pen, 100 + c.advance) << char(c.code);
    }
    // A missing character leaves no gap.
    EXPECT_TRUE(sameRuns(drawText(font, "azb"), drawText(font, "ab")));
    // 'b' is drawn from pen 7, where 'a' left it, so its x values 1 and 2 become 8 and 9.
    EXPECT_TRUE(sameRuns(drawText(font, "ab"), Runs{{{1, 1, 0}, {5, 9, 0}}, {{8, 2, 0}, {9, 3, 0}}}));
}

TEST_F(StrokeFont, ScalesComeFromTheEnvironment) {
    struct Case {
        const char* name;
        std::optional<std::string> x, y, space;
        Runs drawn;
        int advance;
    };
    // The steps, traced: doubled x gives 12 + 0.1 * 10 = 13; tripled y makes the height 30, so 6 +
    // 0.1 * 30 = 9; spacing 0.5 gives 6 + 0.5 * 10 = 11. The y scale thus changes the step
    // although the width stays the same.
    const Case cases[] = {
        {"x doubled", "2", std::nullopt, std::nullopt, {{{2, 1, 0}, {10, 9, 0}}}, 13},
        {"y tripled", std::nullopt, "3", std::nullopt, {{{1, 3, 0}, {5, 27, 0}}}, 9},
        {"spacing 0.5", std::nullopt, std::nullopt, "0.5", {{{1, 1, 0}, {5, 9, 0}}}, 11},
    };
    const std::string path = fontFile(kLetters);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv x("VANTREL_GRAPH_FONT_XSCALE", c.x);
        ScopedEnv y("VANTREL_GRAPH_FONT_YSCALE", c.y);
        ScopedEnv space("VANTREL_GRAPH_FONT_SPACE", c.space);
        // Needed in each round, after the variables are set and before the font is made: a spacing
        // kept from the previous font would hide the variable of this case.
        g_graph_font_space = 0;
        VGraphTextFont font(path.c_str());
        int pen = 0;
        EXPECT_TRUE(sameRuns(drawGlyph(font, 'a', pen), c.drawn));
        EXPECT_EQ(pen, c.advance);
    }
}

TEST_F(StrokeFont, GlyphsStartAtTheOriginAtZeroZ) {
    VGraphTextFont font(fontFile({
                                     {"m", {box(100, 50, 104, 60, 3), stroke({{101, 51, 7}, {103, 59, -2}})}},
                                     {"n", {stroke({{5, 5, 1}, {8, 5, 1}})}, true, true},
                                 })
                            .c_str());
    int pen = 0;
    // The lower left corner of the box, (100, 50), becomes the origin: (101, 51) moves to (1, 1)
    // and (103, 59) to (3, 9). The z values 7 and -2 both end as 0.
    EXPECT_TRUE(sameRuns(drawGlyph(font, 'm', pen), Runs{{{1, 1, 0}, {3, 9, 0}}}));
    EXPECT_EQ(pen, 5);  // 4 + 0.1 x 10
    // Without an `out` line the drawing stays where it was and has no width.
    pen = 0;
    EXPECT_TRUE(sameRuns(drawGlyph(font, 'n', pen), Runs{{{5, 5, 0}, {8, 5, 0}}}));
    // Width 0 still steps by the spacing, a tenth of the font height 10 that the box of 'm' gives.
    EXPECT_EQ(pen, 1);
}

// Three ways to fail are covered: no file, a readable file that holds a polyline but no model, and
// XML that breaks off inside a tag.
TEST_F(StrokeFont, UnusableFilesGiveOneMessageAndEmptyTexts) {
    writeFont(dir.file("parts.vmd"), {{"a", {}, false}});
    const std::string polylineOnly = dir.file("line.vmd");
    {
        VPolyline line(PointVector{{0, 0, 0}, {1, 1, 0}}.data(), 2);
        col_list<storable> objects;
        objects.append(&line);
        ASSERT_EQ(storable_libxml_file(polylineOnly.c_str()).write(objects), 1);
    }
    testsupport::writeFile(dir.file("broken.vmd"), "<?xml version=\"1.0\"?>\n<storable-file><object");
    const std::string files[] = {dir.file("missing.vmd"), polylineOnly, dir.file("broken.vmd")};
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        VGraphTextFont font(path.c_str());
        // Two texts are drawn inside the capture, so a message repeated at each use would show up
        // in the comparison below.
        const Runs first = drawText(font, "a"), second = drawText(font, "ab");
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(font.failed);
        EXPECT_TRUE(first.empty());
        EXPECT_TRUE(second.empty());
        // What the reading itself prints before the font's message is cut off. The rest is
        // compared to its end, so a second message would fail the test.
        EXPECT_EQ(messages.substr(messages.find("Error loading")),
                  "Error loading graph font '" + path + "'\n");
    }
    // A part without a drawing is skipped.
    VGraphTextFont noDrawing(dir.file("parts.vmd").c_str());
    EXPECT_FALSE(noDrawing.failed);
    EXPECT_EQ(noDrawing.glyphs['a'], nullptr);
}

// Two models name one part, and a part outside them names that part's drawing: each member is
// deleted once, and nothing of the file outlives the load.
TEST_F(StrokeFont, OwnersThatShareMembersLeaveNothingBehind) {
    cnvRegisterModelClasses();
    // The count of live storables is taken before anything is built and compared at the end, so it
    // need not be 0 here.
    const int live = g_storable_objects().count;
    {
        VModel first, second;
        VPart part(&first), stray;
        part.setName("a");
        stray.setName("b");
        VScaledPart drawing;
        drawing.parent = &part;
        VPolyline line(PointVector{{0, 0, 0}, {1, 1, 0}}.data(), 2);
        line.flags = 1;
        drawing.lines.append(&line);
        part.scaled_parts.append(&drawing);
        // The drawing now has two owners but its parent remains `part`.
        stray.scaled_parts.append(&drawing);
        first.parts.append(&part);
        second.parts.append(&part);
        col_list<storable> objects;
        for (storable* object : std::vector<storable*>{&first, &second, &part, &stray, &drawing, &line}) {
            objects.append(object);
        }
        ASSERT_EQ(storable_libxml_file(dir.file("shared.vmd").c_str()).write(objects), 1);
        // The objects live on the stack, while the lists delete their members along with the
        // owner. They must be emptied before the scope ends, or the destructors would delete stack
        // objects.
        for (auto* list : {&first.parts, &second.parts}) {
            list->clear();
        }
        part.scaled_parts.clear();
        stray.scaled_parts.clear();
        drawing.lines.clear();
    }
    {
        VGraphTextFont font(dir.file("shared.vmd").c_str());
        EXPECT_FALSE(font.failed);
        EXPECT_NE(font.glyphs['a'], nullptr);
        // `stray` is in the parts of neither model, and its name gets no glyph.
        EXPECT_EQ(font.glyphs['b'], nullptr);
    }
    // The font is out of scope by now, so this counts what both the load and the font's destructor
    // left.
    EXPECT_EQ(g_storable_objects().count, live);
}

}  // namespace
