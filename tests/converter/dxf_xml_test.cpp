// The filter's document as the converter reads it: units, colours, mirroring, dispatch by name,
// inserts of blocks and the document's failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/converter/dxf_testing.h"

using testing::HasSubstr;

namespace {

// All six coordinates differ, so a swapped axis or one that missed the scaling shows in the
// comparison.
const char* const kLine123 = "<dxf:line x=\"1\" y=\"2\" z=\"3\" x1=\"4\" y1=\"5\" z1=\"6\"/>";

// The value of a header variable is carried by its flags attribute, whatever its kind.
std::string variable(const char* name, const char* flags) {
    return std::string("<dxf:variable name=\"") + name + "\" flags=\"" + flags + "\"/>";
}

// A block holding one line from (1, 0) to (2, 0).
std::string unitLineBlock(const std::string& name = "B", const char* base = "") {
    return dxfBlocks("<dxf:block block-name=\"" + name + "\" " + base +
                     "><dxf:line x=\"1\" y=\"0\" x1=\"2\" y1=\"0\"/></dxf:block>");
}

// The block's base is the origin, so the line's own coordinates, (1, 0) to (2, 0), are what the
// insert's attributes act on.
std::vector<ReadShape> insertUnitLine(const std::string& insertAttributes, std::string* messages = nullptr) {
    return readDxfEntities("<dxf:insert block-name=\"B\" " + insertAttributes + "/>", unitLineBlock(),
                           messages);
}

}  // namespace

// The factors turn drawing units into millimetres: code 4 keeps the numbers, 1 takes inches to
// 25.4 and 6 takes metres to 1000. No header, code 0 and the codes -1 and 21 all leave the
// coordinates as they are.
TEST(DxfXml, UnitsScaleEveryCoordinate) {
    struct Case {
        std::string header;
        double factor;
    } cases[] = {
        {"", 1},
        {variable("$INSUNITS", "0"), 1},
        {variable("$INSUNITS", "4"), 1},
        {variable("$INSUNITS", "21"), 1},
        {variable("$INSUNITS", "-1"), 1},
        {variable("$INSUNITS", "1"), 25.4},
        {variable("$INSUNITS", "6"), 1000},
        {variable("$INSUNITS", "20"), 3.0856776e19},
        // $LUNITS is how lengths are shown (2: decimal), never their unit: $INSUNITS alone decides.
        {variable("$LUNITS", "2"), 1},
        {variable("$INSUNITS", "4") + variable("$LUNITS", "2"), 1},
        {variable("$LUNITS", "4") + variable("$INSUNITS", "1"), 25.4},
    };
    for (const Case& c : cases) {
        // An empty case leaves out the header section altogether; it does not write one without
        // variables.
        const auto shapes = readDxfEntities(kLine123, c.header.empty() ? "" : dxfHeader(c.header));
        ASSERT_EQ(shapes.size(), 1u) << c.header;
        const double f = c.factor;
        // The tolerance grows with the factor. At 3.0856776e19 neighbouring doubles lie thousands
        // apart, so a fixed 1e-9 would ask for exact equality.
        EXPECT_TRUE(samePoints(shapes[0].points, {{1 * f, 2 * f, 3 * f}, {4 * f, 5 * f, 6 * f}}, 1e-9 * f))
            << c.header;
    }
}

// An entity's own positive colour below 256 wins, and 0 stays 0. With 256, a negative number or no
// colour at all, the layer decides, and a layer that is missing or has no colour gives 0. The
// unnamed layer of colour 9 is there to show that an entity without a layer does not pick it up. A
// layer's negative colour is passed on with its sign.
TEST(DxfXml, ColourComesFromTheEntityOrItsLayer) {
    const std::string layers = dxfLayers(
        "<dxf:layer color=\"9\"/><dxf:layer name=\"L3\" color=\"3\"/><dxf:layer name=\"L3\" color=\"4\"/>"
        "<dxf:layer name=\"DIM\" color=\"-5\"/><dxf:layer name=\"BARE\"/>");
    struct Case {
        const char* attributes;
        int color;
    } cases[] = {
        {"color=\"256\" layer=\"L3\"", 3},
        {"layer=\"L3\"", 3},  // BYLAYER, or no colour: the first L3
        {"color=\"256\"", 0},
        {"color=\"0\" layer=\"L3\"", 0},  // BYBLOCK stays
        {"color=\"5\" layer=\"L3\"", 5},
        {"color=\"-2\" layer=\"L3\"", 3},
        {"layer=\"l3\"", 0},  // layer names match with case
        {"layer=\"NONE\"", 0},
        {"layer=\"DIM\"", -5},
        {"layer=\"BARE\"", 0},
        {"color=\"7.9\"", 7},
        {"color=\"nan\"", 0},
    };
    for (const Case& c : cases) {
        const auto shapes = readDxfEntities(std::string("<dxf:point x=\"1\" ") + c.attributes + "/>", layers);
        ASSERT_EQ(shapes.size(), 1u) << c.attributes;
        EXPECT_EQ(shapes[0].color, c.color) << c.attributes;
    }
}

// The limit lies at a normal-z of -0.999999, which still mirrors, while -0.9999989 does not.
// Missing components do not prevent the mirror, as normal-z alone is enough. Only x changes sign;
// y and z stay 2 and 1.
TEST(DxfXml, ExtrusionDownTheZAxisMirrorsX) {
    struct Case {
        const char* normal;
        double x;
    } cases[] = {
        {"normal-z=\"-1\"", -4},
        {"normal-x=\"0\" normal-y=\"0\" normal-z=\"-0.999999\"", -4},
        {"normal-z=\"-0.9999989\"", 4},
        {"normal-z=\"1\"", 4},
        {"", 4},
        {"normal-x=\"1\" normal-z=\"0\"", 4},
    };
    for (const Case& c : cases) {
        const auto shapes =
            readDxfEntities(std::string("<dxf:point x=\"4\" y=\"2\" z=\"1\" ") + c.normal + "/>");
        ASSERT_EQ(shapes.size(), 1u) << c.normal;
        EXPECT_TRUE(samePoints(shapes[0].points, {{c.x, 2, 1}})) << c.normal;
    }
}

// Only the local name counts: the circle is read although its prefix belongs to another namespace.
// Five elements give four shapes, because the hatch leaves a warning in place of a shape.
TEST(DxfXml, EntitiesAreChosenByTheirNameInAnyCase) {
    std::string messages;
    const auto shapes = readDxfEntities(
        "<dxf:LINE x=\"1\" x1=\"2\"/><dxf:hatch layer=\"0\"/><dxf:Point x=\"5\"/><other:circle "
        "xmlns:other=\"urn:other\" radius=\"0\"/><dxf:3dface x1=\"1\"/>",
        "", &messages);
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_TRUE(samePoints(shapes[0].points, {{1, 0, 0}, {2, 0, 0}}));
    EXPECT_TRUE(samePoints(shapes[1].points, {{5, 0, 0}}));
    EXPECT_EQ(shapes[2].points.size(), 1u);  // a circle of radius 0 is its centre
    // A face has four corners and comes back as five points. Corners without attributes do not
    // make it shorter.
    EXPECT_EQ(shapes[3].points.size(), 5u);
    EXPECT_EQ(messages, "Warning: DXF entity not supported: hatch !\n");
}

// The column runs fastest. Copy 4 is column 1 of row 1, so its origin is (110, 55) and its line
// goes from (111, 55) to (112, 55).
TEST(DxfXml, InsertArraysRunRowByRow) {
    const auto shapes = insertUnitLine(
        "x=\"100\" y=\"50\" rows=\"2\" columns=\"3\" column-spacing=\"10\" "
        "row-spacing=\"5\"");
    ASSERT_EQ(shapes.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const double x = 100 + 10 * (i % 3), y = 50 + 5 * (i / 3);
        EXPECT_TRUE(samePoints(shapes[size_t(i)].points, {{x + 1, y, 0}, {x + 2, y, 0}})) << i;
    }
}

// A point is scaled, then turned, then moved. With scale-x 3 at (1, 2, 3), the line's ends 1 and 2
// become 3 and 6 and land at x 4 and 7; its z of 0 stays 0 under scale-z 5 and ends at 3.
TEST(DxfXml, InsertMovesScalesAndTurnsTheBlock) {
    struct Case {
        const char* attributes;
        PointVector line;
    } cases[] = {
        {"x=\"10\" rotation=\"90\"", {{10, 1, 0}, {10, 2, 0}}},
        {"x=\"10\" scale-x=\"-1\"", {{9, 0, 0}, {8, 0, 0}}},
        // Mirrored before it is turned: (-1, 0) turned a quarter counter-clockwise is (0, -1).
        {"x=\"10\" scale-x=\"-1\" rotation=\"90\"", {{10, -1, 0}, {10, -2, 0}}},
        {"x=\"1\" y=\"2\" z=\"3\" scale-x=\"3\" scale-z=\"5\"", {{4, 2, 3}, {7, 2, 3}}},
        // The spacings run along the drawing's axes, not turned with the block.
        {"rotation=\"90\" rows=\"2\" row-spacing=\"7\" columns=\"1\"", {{0, 1, 0}, {0, 2, 0}}},
    };
    for (const Case& c : cases) {
        const auto shapes = insertUnitLine(c.attributes);
        // Only the first copy is compared in this loop; the array's second row is looked at below.
        ASSERT_FALSE(shapes.empty()) << c.attributes;
        EXPECT_TRUE(samePoints(shapes[0].points, c.line, 1e-12)) << c.attributes;
    }
    // The second row adds 7 to y after the turn: (0, 1) becomes (0, 8). Had the spacing turned
    // with the block, the copy would start at (-7, 1). Leaving out columns gives one column, hence
    // two shapes.
    const auto turnedRows = insertUnitLine("rotation=\"90\" rows=\"2\" row-spacing=\"7\"");
    ASSERT_EQ(turnedRows.size(), 2u);
    EXPECT_TRUE(samePoints(turnedRows[1].points, {{0, 8, 0}, {0, 9, 0}}, 1e-12));
}

// The outer insert carries a colour and a downward extrusion so that their absence from the result
// can be seen: x stays 10 instead of -10, and the point of colour 0 does not take on the 5.
TEST(DxfXml, InsertsTakeTheBaseNestedBlocksColoursAndMirrors) {
    const std::string blocks = dxfBlocks(
        "<dxf:block block-name=\"IN\" base-x=\"1\" base-y=\"1\"><dxf:point x=\"3\" y=\"1\" color=\"2\"/>"
        "<dxf:point x=\"3\" y=\"1\" normal-z=\"-1\" color=\"0\"/></dxf:block>"
        "<dxf:block block-name=\"OUT\"><dxf:insert block-name=\"IN\" rotation=\"90\"/></dxf:block>");
    const auto shapes =
        readDxfEntities("<dxf:insert block-name=\"OUT\" x=\"10\" color=\"5\" normal-z=\"-1\"/>", blocks);
    ASSERT_EQ(shapes.size(), 2u);
    // (3, 1) off the base (1, 1) is (2, 0), turned (0, 2), placed (10, 2); the insert's own colour
    // and extrusion are not applied.
    EXPECT_TRUE(samePoints(shapes[0].points, {{10, 2, 0}}, 1e-12));
    // The second point goes on from (-4, 0): a quarter turn makes it (0, -4), and the outer insert
    // moves it to (10, -4).
    EXPECT_EQ(shapes[0].color, 2);
    // The mirror comes first, in the entity's own coordinates: (-3, 1) off the base is (-4, 0).
    EXPECT_TRUE(samePoints(shapes[1].points, {{10, -4, 0}}, 1e-12));
    EXPECT_EQ(shapes[1].color, 0);
}

// A block name that is defined twice is refused like one that is not defined at all, and names
// match with case. Counts of zero, below zero or not a number drop the insert silently, and so
// does 1e10, which does not fit a 32-bit int. Counts that do fit but multiply to too many copies
// are named in a warning, as with 1001 x 1000 = 1001000.
TEST(DxfXml, InsertFailuresContributeNothing) {
    const std::string twice = dxfBlocks(
        "<dxf:block block-name=\"D\"><dxf:point/></dxf:block>"
        "<dxf:block block-name=\"D\"><dxf:point/></dxf:block>");
    struct Case {
        std::string insert;
        std::string blocks;
        const char* message;
    } cases[] = {
        {"<dxf:insert x=\"1\"/>", unitLineBlock(), "Error: Insert without a block name !\n"},
        {"<dxf:insert block-name=\"NONE\"/>", unitLineBlock(),
         "ERROR: Cannot find block definition 'NONE'\n"},
        {"<dxf:insert block-name=\"b\"/>", unitLineBlock(), "ERROR: Cannot find block definition 'b'\n"},
        {"<dxf:insert block-name=\"D\"/>", twice, "ERROR: Cannot find block definition 'D'\n"},
        {"<dxf:insert block-name=\"B\" rows=\"0\"/>", unitLineBlock(), ""},
        {"<dxf:insert block-name=\"B\" columns=\"-3\"/>", unitLineBlock(), ""},
        {"<dxf:insert block-name=\"B\" rows=\"nan\"/>", unitLineBlock(), ""},
        {"<dxf:insert block-name=\"B\" rows=\"1e10\"/>", unitLineBlock(), ""},
        {"<dxf:insert block-name=\"B\" rows=\"1e9\"/>", unitLineBlock(),
         "Warning: DXF insert of block 'B' asks for 1000000000 x 1 copies, skipped !\n"},
        {"<dxf:insert block-name=\"B\" rows=\"1001\" columns=\"1000\"/>", unitLineBlock(),
         "Warning: DXF insert of block 'B' asks for 1001 x 1000 copies, skipped !\n"},
    };
    for (const Case& c : cases) {
        std::string messages;
        EXPECT_TRUE(readDxfEntities(c.insert, c.blocks, &messages).empty()) << c.insert;
        // The whole output is compared, so the cases with an empty message also prove that nothing
        // was said.
        EXPECT_EQ(messages, c.message) << c.insert;
    }
}

// The names hold quotes of both kinds, characters with a meaning in XPath and letters outside
// ASCII, any of which could upset a lookup that pasted the name into a query.
TEST(DxfXml, BlockNamesAreComparedWhole) {
    const char* names[] = {"A\"B", "it's", "]|//*", "Größe"};
    for (const char* name : names) {
        // The quote in the first name would end the attribute early, so the names are escaped for
        // the document and the parser turns them back. The escaped text is allocated by libxml2
        // and has to be released with xmlFree once it is copied.
        xmlChar* escaped = xmlEncodeSpecialChars(nullptr, BAD_CAST name);
        const std::string attribute = reinterpret_cast<const char*>(escaped);
        xmlFree(escaped);
        // Each block sits in a blocks section of its own, so the search has to go on past the
        // first section to find the wanted one.
        const auto shapes = readDxfEntities("<dxf:insert block-name=\"" + attribute + "\"/>",
                                            unitLineBlock("other") + unitLineBlock(attribute));
        EXPECT_EQ(shapes.size(), 1u) << name;
    }
    // A name of 5000 characters must still find its block.
    const std::string longName(5000, 'n');
    EXPECT_EQ(
        readDxfEntities("<dxf:insert block-name=\"" + longName + "\"/>", unitLineBlock(longName)).size(), 1u);
}

// A block that is already being inserted is not entered again. S gives its point once and one
// warning for each of its two inserts of itself. P reaches itself through Q, and the warning names
// P, the block that would be entered a second time.
TEST(DxfXml, BlocksThatInsertThemselvesStop) {
    const std::string self = dxfBlocks(
        "<dxf:block block-name=\"S\"><dxf:point/><dxf:insert block-name=\"S\" x=\"1\"/>"
        "<dxf:insert block-name=\"S\" x=\"2\"/></dxf:block>"
        "<dxf:block block-name=\"P\"><dxf:point/><dxf:insert block-name=\"Q\"/></dxf:block>"
        "<dxf:block block-name=\"Q\"><dxf:insert block-name=\"P\"/></dxf:block>");
    std::string messages;
    auto shapes = readDxfEntities("<dxf:insert block-name=\"S\"/>", self, &messages);
    EXPECT_EQ(shapes.size(), 1u);
    EXPECT_EQ(messages,
              "Warning: DXF block 'S' inserts itself, insert skipped !\n"
              "Warning: DXF block 'S' inserts itself, insert skipped !\n");
    // Each read replaces messages, so the warnings about S are gone before P is checked.
    shapes = readDxfEntities("<dxf:insert block-name=\"P\"/>", self, &messages);
    EXPECT_EQ(shapes.size(), 1u);
    EXPECT_EQ(messages, "Warning: DXF block 'P' inserts itself, insert skipped !\n");
}

// N0 to N31 are entered and give 32 points; the insert of N32 is the first one refused. The last
// block refers to an N40 that does not exist, but the chain stops long before it, so no message
// about a missing block appears.
TEST(DxfXml, DeepChainsOfBlocksStop) {
    // Block N holds a point and an insert of block N + 1, 40 deep.
    std::string blocks;
    for (int i = 0; i < 40; ++i) {
        blocks += "<dxf:block block-name=\"N" + std::to_string(i) + "\"><dxf:point x=\"" + std::to_string(i) +
                  "\"/><dxf:insert block-name=\"N" + std::to_string(i + 1) + "\"/></dxf:block>";
    }
    std::string messages;
    const auto shapes = readDxfEntities("<dxf:insert block-name=\"N0\"/>", dxfBlocks(blocks), &messages);
    EXPECT_EQ(shapes.size(), kDxfMaxBlockNesting);
    EXPECT_EQ(messages, "Warning: DXF blocks nested more than 32 deep, insert of 'N32' skipped !\n");
}

// A failed read gives an empty optional, which is not the same as an empty list. The reader is
// called directly here because readDxfDocument returns an empty vector for both.
TEST(DxfXml, DocumentFailuresGiveNoList) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"broken.xml", "<dxf:file", "Error parsing document '%s'\n"},
        {"empty.xml", "", "Error parsing document '%s'\n"},
        {"plain.xml", "<file><section name=\"entities\"><line/></section></file>",
         "Cannot find dxf namespace in document '%s'\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        testsupport::writeFile(path, c.text);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cnvReadDxfXml(path, kCnvDxfEntityQuery, false, nullptr)) << c.name;
        char expected[512];
        // Each message serves as the format and has a single %s for the path.
        snprintf(expected, sizeof expected, c.message, path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cnvReadDxfXml(dir.file("missing.xml"), kCnvDxfEntityQuery, false, nullptr));
    // Only the start of the message is looked for, so other output may stand around it.
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Error parsing document '"));
}

TEST(DxfXml, EntitiesFollowTheDocumentsOwnNamespaceAndUnitsTheFiltersOne) {
    // Another URI for the prefix: the units queries, which use the filter's URI, find nothing, but the
    // entities are read through the document's declaration.
    const std::string document =
        "<dxf:file xmlns:dxf=\"urn:elsewhere\"><dxf:section name=\"header\"><dxf:variable name=\"$INSUNITS\" "
        "flags=\"1\"/></dxf:section><dxf:section name=\"entities\"><dxf:point "
        "x=\"2\"/></dxf:section></dxf:file>";
    // The header asks for inches, but x stays 2 and does not become 50.8, because the variable
    // lies outside the namespace that the units query searches.
    const auto shapes = readDxfDocument(document);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(samePoints(shapes[0].points, {{2, 0, 0}}));
    // With the filter's own namespace, an entities section that is empty gives no shapes.
    EXPECT_TRUE(readDxfDocument(dxfDocument("")).empty());
}

// Leading blanks are skipped and reading stops at the first character that is not part of the
// number, so "  12.5mm" is 12.5. Text without a number gives the default, just as a missing
// attribute does.
TEST(DxfXml, NumbersReadAsScanfReadsThem) {
    // The element belongs to no document, so the test frees it itself, and its attributes go with
    // it.
    xmlNodePtr element = xmlNewNode(nullptr, BAD_CAST "point");
    xmlSetProp(element, BAD_CAST "a", BAD_CAST "  12.5mm");
    xmlSetProp(element, BAD_CAST "b", BAD_CAST "mm");
    xmlSetProp(element, BAD_CAST "c", BAD_CAST "-1e3");
    EXPECT_EQ(getNumberAttr(element, "a", 7), 12.5);
    EXPECT_EQ(getNumberAttr(element, "b", 7), 7);
    EXPECT_EQ(getNumberAttr(element, "c", 7), -1000);
    EXPECT_EQ(getNumberAttr(element, "d", 7), 7);
    xmlFreeNode(element);
    testing::internal::CaptureStderr();
    // Without an element the result is 0 and not the default of 7, and the message names the
    // attribute that was asked for.
    EXPECT_EQ(getNumberAttr(nullptr, "radius", 7), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Asserion node!=0 failed on getNumberAttr(0,radius) !\n");
}
