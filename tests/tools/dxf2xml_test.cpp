// dxf2xml as both programs start it: hand-written drawings give exactly their golden documents; bad
// input gives one line, status 1 and no document; text always ends up as UTF-8 that parses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <sys/stat.h>

#include <string>

#include "persistence/dxf_namespace.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/dxf2xml_testing.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// True for a folder as well as a file; any failure of stat counts as absent.
bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Expects text with plain LF ends: "0\nLINE\n" becomes "0\r\nLINE\r\n", but an end that already
// had its CR would get a second one.
std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return out;
}

// Without its recover option libxml2 returns no document for text that is not well-formed, so null
// means failure; xmlFreeDoc accepts that null.
bool parses(const std::string& path) {
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    xmlFreeDoc(document);
    return document != nullptr;
}

// The null bytes inside would end a C string early, so the length must come from sizeof less the
// closing null: a std::string built from the bare pointer would stop after \x1a and lose SECTION.
const char kBinaryStart[] = "AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION";

// The element names, as a reader compares them, of the nodes an XPath query selects, with the prefix
// "dxf" registered for the filter's namespace as both readers do.
std::vector<std::string> selectedNames(const std::string& path, const char* query) {
    std::vector<std::string> names;
    xmlDocPtr document =
        xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlXPathContextPtr context = xmlXPathNewContext(document);
    xmlXPathRegisterNs(context, BAD_CAST kDxfNamespacePrefix, BAD_CAST kDxfNamespaceUri);
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST query, context);
    // A query that cannot be evaluated gives a null result and one that selects nothing may give a
    // null node set; both end as an empty list.
    for (int i = 0; result && result->nodesetval && i < result->nodesetval->nodeNr; ++i) {
        names.push_back(dxfElementName(reinterpret_cast<const char*>(result->nodesetval->nodeTab[i]->name)));
    }
    // The node set only points at nodes the document owns, so the names are copied out first and
    // the document is freed last.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    xmlFreeDoc(document);
    return names;
}

// A drawing of one TEXT entity, behind a header of the given variables (pairs of lines).
std::string textDrawing(const std::string& headerPairs, const std::string& string) {
    // Header pairs must be whole, a code line and a value line with their line ends, since one
    // missing line would turn the codes after it into values. The string is the value of group 1
    // and must hold no line end itself.
    return "0\nSECTION\n2\nHEADER\n" + headerPairs +
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n1\n" + string + "\n0\nENDSEC\n0\nEOF\n";
}

}  // namespace

TEST(Dxf2xml, HandWrittenDrawingsGiveTheirGoldenDocuments) {
    // Every kind both readers take apart, header units, layers, nested blocks, inserts with
    // attributes, arrays, extrusion normals, text and the sections and tables that are left out.
    TempDir dir;
    for (const char* name : {"simple_kinds", "polylines", "blocks_layers_text"}) {
        SCOPED_TRACE(name);
        const std::string output = dir.file(std::string(name) + ".xml");
        const Dxf2xmlRun run = runDxf2xml({dxf2xmlData(std::string(name) + ".dxf"), output});
        EXPECT_EQ(run.status, 0);
        // Standard error is collected too, so even a warning beside a good document fails here.
        EXPECT_EQ(run.messages, "");
        // The comparison is byte for byte: a change of white space or attribute order alone needs
        // new golden files.
        EXPECT_EQ(readFile(output), readFile(dxf2xmlData(std::string(name) + ".xml")));
    }
}

TEST(Dxf2xml, ReadersFindEveryEntityAndTheUnitsInTheFiltersNamespace) {
    // "3dface" is no valid local name: libxml2 keeps the element as "dxf:3dface", and readers compare
    // the name after the prefix.
    TempDir dir;
    // An ASSERT, since the queries below have nothing to read unless this run wrote its document.
    ASSERT_EQ(runDxf2xml({dxf2xmlData("simple_kinds.dxf"), dir.file("kinds.xml")}).status, 0);
    EXPECT_THAT(selectedNames(dir.file("kinds.xml"), "/dxf:file/dxf:section[@name=\"entities\"]/*"),
                ElementsAre("line", "point", "circle", "arc", "ellipse", "xline", "ray", "3dface", "solid",
                            "dimension"));
    EXPECT_THAT(selectedNames(dir.file("kinds.xml"),
                              "/dxf:file/dxf:section[@name=\"header\"]/dxf:variable[@name=\"$LUNITS\"]"),
                ElementsAre("variable"));
}

TEST(Dxf2xml, CrLfLineEndsReadLikeLf) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("crlf.dxf"), withCrLf(readFile(dxf2xmlData("simple_kinds.dxf")))));
    EXPECT_EQ(runDxf2xml({dir.file("crlf.dxf"), dir.file("crlf.xml")}).status, 0);
    // The golden document is the one of the LF drawing, so no CR may end up in a name or value.
    EXPECT_EQ(readFile(dir.file("crlf.xml")), readFile(dxf2xmlData("simple_kinds.xml")));
}

TEST(Dxf2xml, FileNamesWithSpacesAndQuotesAreTakenAsTheyAre) {
    TempDir dir;
    // A shell would expand $HOME, end the command at the semicolon and pair up the quotes if the
    // name were pasted into its line; runCapturingErrors hands it over through "$@", which keeps
    // it one argument.
    const std::string input = dir.file("my \"drawing\" it's $HOME;.dxf");
    const std::string output = dir.file("out 'x' \"y\".xml");
    ASSERT_TRUE(writeFile(input, readFile(dxf2xmlData("polylines.dxf"))));
    EXPECT_EQ(runDxf2xml({input, output}).status, 0);
    EXPECT_EQ(readFile(output), readFile(dxf2xmlData("polylines.xml")));
}

TEST(Dxf2xml, TextBecomesUtf8ThatParses) {
    // DXF text is UTF-8 from AC1021 on and in the drawing's code page before that, so the cases
    // set versions against code pages to show which one decides.
    const std::string r12 = "9\n$ACADVER\n1\nAC1009\n";
    const std::string r2007 = "9\n$ACADVER\n1\nAC1021\n";
    const std::string cp1252 = "9\n$DWGCODEPAGE\n3\nANSI_1252\n";
    const std::string replaced = "\xEF\xBF\xBD";  // U+FFFD
    // In the undefined-byte case \x81 has no character in Windows-1252 and becomes U+FFFD, while
    // the \xFC after it still becomes ü. In the escape case both spellings of 03A9 give Ω, but
    // \U+12 has too few digits and stays as written.
    const struct {
        const char* what;
        std::string header;
        // Raw bytes as the drawing holds them. A hex escape in C++ takes in every hex digit that
        // follows, so a literal is split where the next letter is one: "\xDF" and "e" are joined
        // at run time because "\xDFe" would be a single escape.
        std::string string;
        std::string expected;
    } cases[] = {
        {"Windows Latin code page", r12 + cp1252, std::string("Gr\xFC\xDF") + "e", "Grüße"},
        {"code page before the version", "9\n$DWGCODEPAGE\n3\nANSI_1251\n" + r12, "\xCF\xF0\xE8", "При"},
        {"byte the code page leaves undefined", r12 + cp1252, "\x81\xFC", replaced + "ü"},
        {"escapes beyond the code page", r12 + cp1252, "\\U+03a9\\U+03A9 \\U+12", "ΩΩ \\U+12"},
        {"UTF-8 in an older drawing stays", r12 + cp1252, "Grüße", "Grüße"},
        {"UTF-8 drawing keeps its text", r2007 + cp1252, "Grüße", "Grüße"},
        {"invalid UTF-8 is replaced", r2007, std::string("a\xFF") + "b\xC3", "a" + replaced + "b" + replaced},
        {"no code page: not UTF-8 is replaced", "", "\xE4x", replaced + "x"},
        {"unknown code page converts nothing", r12 + "9\n$DWGCODEPAGE\n3\nNO_SUCH_PAGE\n", "\xE4", replaced},
        {"control characters XML cannot hold", r2007, "a\x01z\\U+0000", "a" + replaced + "z" + replaced},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the files of the one before, so a failed write or run ends the
        // test: the checks below would otherwise read the previous case's document.
        ASSERT_TRUE(writeFile(dir.file("text.dxf"), textDrawing(c.header, c.string)));
        ASSERT_EQ(runDxf2xml({dir.file("text.dxf"), dir.file("text.xml")}).status, 0);
        // The quotes on both sides make this a check of the whole attribute value, not of a part
        // of it.
        EXPECT_THAT(readFile(dir.file("text.xml")), HasSubstr("string=\"" + c.expected + "\""));
        EXPECT_TRUE(parses(dir.file("text.xml")));
    }
}

TEST(Dxf2xml, BadInputGivesOneLineStatusOneAndNoDocument) {
    TempDir dir;
    mkdir(dir.file("folder.dxf").c_str(), 0700);
    const struct {
        const char* name;
        bool made;  // whether the test writes the file
        // A std::string rather than a C string, because the binary drawing contains null bytes.
        std::string content;
        const char* message;
    } cases[] = {
        {"missing.dxf", false, "", "cannot read '.*missing.dxf': No such file or directory"},
        {"folder.dxf", false, "", "cannot read '.*folder.dxf': Is a directory"},
        {"binary.dxf", true, std::string(kBinaryStart, sizeof kBinaryStart - 1),
         "'.*binary.dxf' is a binary DXF.*"},
        {"prose.dxf", true, "Dear reader,\nthis is no drawing.\n", "'.*prose.dxf' is not a DXF file.*"},
        {"empty.dxf", true, "", "'.*empty.dxf' is not a DXF file.*"},
        {"nosection.dxf", true, "999\ncomment\n0\nLINE\n8\n0\n", "'.*nosection.dxf' is not a DXF file.*"},
        {"badcode.dxf", true, "0\nSECTION\n2\nENTITIES\nx0\nLINE\n",
         "'.*badcode.dxf' is not a DXF file: no group code on line 5"},
        {"cut.dxf", true, "0\nSECTION\n2\nENTITIES\n0\nLINE\n 10",
         "'.*cut.dxf' ends inside a group: line 7 has no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = dir.file(c.name);
        if (c.made) {
            ASSERT_TRUE(writeFile(input, c.content));
        }
        // Named after the input, as in cut.dxf.xml, so no case can find a document left by
        // another.
        const std::string output = dir.file(std::string(c.name) + ".xml");
        const Dxf2xmlRun run = runDxf2xml({input, output});
        EXPECT_EQ(run.status, 1);
        // The pattern has to fit the whole output, from the program's name to the last line end;
        // the ".*" before a file name stands for the temporary folder's path.
        EXPECT_THAT(run.messages, MatchesRegex(std::string("dxf2xml: ") + c.message + "\n"));
        // Holds for cut.dxf too, whose fault shows only after its entities section has begun.
        EXPECT_FALSE(exists(output));
    }
}

TEST(Dxf2xml, WrongArgumentsAndAnUnwritableOutputFail) {
    TempDir dir;
    const Dxf2xmlRun usage = runDxf2xml({dxf2xmlData("polylines.dxf")});
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.messages, "usage: dxf2xml IN OUT\n");

    // The input is a good drawing, so the missing folder of the output is the only cause of
    // failure.
    const Dxf2xmlRun unwritable = runDxf2xml({dxf2xmlData("polylines.dxf"), dir.file("no/such/folder.xml")});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_THAT(unwritable.messages,
                MatchesRegex("dxf2xml: cannot write '.*folder.xml': No such file or directory\n"));
}
