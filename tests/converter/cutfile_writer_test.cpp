// The cut-job writer against exact text; the time stamp, the one part that varies, is masked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "converter/cutfile_writer.h"
#include "platform/process.h"
#include "tests/converter/cnv_pass_testing.h"
#include "tests/converter/cutfile_testing.h"
#include "tests/support/temp_dir.h"

using testsupport::readFile;
using testsupport::TempDir;

namespace {

// Fills the global part list, runs the cut-job writer on it and compares the XML with exact text,
// either from memory or from a file. Parts are added first, then the preferences are set if pick
// information matters, and only then is the document written. The ids in the text depend on a
// counter kept outside the fixture, so it is reset before each test and again between the rows of
// a table. The expected header already contains the mask TIME in place of the time stamp.
const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\n<!--\n    qornest-4.2.22\n    File generated on "
    "TIME\n-->\n\n"
    "<cutfile material=\"0\">\n";

class CutfileWriter : public CnvPassTest {
  protected:
    // The expected ids start at 1; without the reset they would depend on which tests ran before.
    void SetUp() override { cnvResetCutfileCounter(); }

    // A part of the lines, the last one its outline.
    static void addPart(const std::vector<VCnvPolyline*>& lines) {
        auto* part = new CnvPart;
        for (VCnvPolyline* line : lines) {
            part->lines.append(line);
        }
        // The outline is the same object as the last entry of the part's list, not a copy. The
        // list of lines must not be empty, since back() needs an element.
        part->outline = lines.back();
        part->outline->out = true;
        g_cnv_parts.append(part);
    }

    void pickInfo(bool on, int pen) {
        settings_.output_pick_info = on;
        settings_.pick_info_color = pen;
        // The global keeps the address of a fixture member, so it is usable only while this
        // fixture object lives.
        g_cnv_prefs = &settings_;
    }

    // The document for g_cnv_parts with its time stamp masked.
    static std::string document() {
        char* text = nullptr;
        size_t size = 0;
        FILE* stream = open_memstream(&text, &size);
        cnvWriteCutfileXml(stream, g_cnv_parts);
        // The buffer and its size are dependable only after a flush or close, so the string is
        // built after fclose. The buffer is allocated by the stream and has to be freed here.
        fclose(stream);
        std::string written(text, size);
        free(text);
        return maskedCutfileTime(written);
    }

    // The id of every element of the given names, each after its label, in document order.
    static std::string openings(const std::string& document,
                                const std::vector<std::pair<std::string, std::string>>& labelled) {
        std::string found;
        // Each position is tried against all the names, which keeps mixed elements in document
        // order; searching name by name would group them.
        for (size_t at = 0; at < document.size(); ++at) {
            for (const auto& [name, label] : labelled) {
                // The bracket in front and the id attribute behind make the whole element name
                // match, so "part" does not pick up a nestedpart.
                const std::string opening = "<" + name + " id=\"";
                if (document.compare(at, opening.size(), opening) == 0) {
                    const size_t id = at + opening.size();
                    found += label + document.substr(id, document.find('"', id) - id);
                }
            }
        }
        return found;
    }

    static std::string toolsOf(const std::string& document) { return openings(document, {{"tool", ""}}); }

  private:
    VPrefs settings_;
};

std::string emptyTools(int from, int to) {
    std::string tools;
    // Both ends are included: emptyTools(2, 8) gives seven elements, and a range that runs
    // backwards gives none.
    for (int tool = from; tool <= to; ++tool) {
        tools += "<tool id=\"" + std::to_string(tool) + "\">\n</tool>\n";
    }
    return tools;
}

// Coordinates are passed as text so that the three decimals of the output are part of what is
// compared.
std::string point(const char* x, const char* y) {
    return std::string("      <point x=\"") + x + "\" y=\"" + y + "\" z=\"0.000\"/>\n";
}

TEST_F(CutfileWriter, ClosedLineEndsWithOneCopyOfItsFirstPoint) {
    // Three of the five points equal the first; the output keeps one at the start and one at the
    // end, four points in all.
    addPart({newCnvLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {0, 0, 0}}, 1)});
    EXPECT_EQ(document(), std::string(kHead) + emptyTools(0, 0) +
                              "<tool id=\"1\">\n<part id=\"1\">\n"
                              "    <polyline id=\"1\" tool=\"1\"  closed=\"true\" out=\"true\">\n" +
                              point("0.000", "0.000") + point("10.000", "0.000") + point("10.000", "10.000") +
                              point("0.000", "0.000") + "    </polyline>\n</part>\n</tool>\n" +
                              emptyTools(2, 8) + "</cutfile>\n");
}

TEST_F(CutfileWriter, PenZeroOutlineCopyStandsUnderToolZero) {
    // The inner line comes first in the part, yet the outline gets polyline id 1, because output
    // goes tool by tool and tool 0 is written before tool 2. The part appears under both tools
    // with the same id.
    VCnvPolyline* inner = newCnvLine({{2.5, 2, 0}, {3.25, 2, 0}}, 2);
    addPart({inner, newCnvLine(rectangle(0, 0, 10, 10), 0)});
    EXPECT_EQ(document(), std::string(kHead) + "<tool id=\"0\">\n<part id=\"1\">\n" +
                              "    <polyline id=\"1\" tool=\"0\"  closed=\"true\" out=\"true\">\n" +
                              point("0.000", "0.000") + point("0.000", "10.000") + point("10.000", "10.000") +
                              point("10.000", "0.000") + point("0.000", "0.000") +
                              "    </polyline>\n</part>\n</tool>\n" + emptyTools(1, 1) +
                              "<tool id=\"2\">\n<part id=\"1\">\n" + "    <polyline id=\"2\" tool=\"2\" >\n" +
                              point("2.500", "2.000") + point("3.250", "2.000") +
                              "    </polyline>\n</part>\n</tool>\n" + emptyTools(3, 8) + "</cutfile>\n");
}

TEST_F(CutfileWriter, PartNumbersAndPolylineIdsRunOnAcrossTools) {
    addPart({newCnvLine({{1, 1, 0}, {2, 1, 0}}, 1), newCnvLine(rectangle(0, 0, 10, 10), 2)});
    addPart({newCnvLine(rectangle(20, 0, 30, 10), 2)});
    const std::string written = document();
    const std::string order = openings(written, {{"tool", " t"}, {"part", "p"}, {"polyline", "l"}});
    // Part 1 has lines under tools 1 and 2 and keeps its number in both. Polyline ids go on
    // counting: 1 under tool 1, then 2 and 3 under tool 2 for the two parts.
    EXPECT_EQ(order, " t0 t1p1l1 t2p1l2p2l3 t3 t4 t5 t6 t7 t8");
}

TEST_F(CutfileWriter, PickInformationLeavesItsPenOut) {
    struct Row {
        bool on;
        int pen;
        bool nested;
        std::string tools;
    };
    // Only a pen from 0 to 8 can remove a tool: 3 drops out of the list, while 12 still gives the
    // nestedparts block but leaves all nine tools. Pen -1 gives no block even when the option is
    // on.
    const Row rows[] = {
        {false, 3, false, "012345678"},
        {true, 3, true, "01245678"},
        {true, -1, false, "012345678"},
        {true, 12, true, "012345678"},
    };
    for (const Row& row : rows) {
        addPart({newCnvLine({{1, 1, 0}, {3, 2, 0}}, 3), newCnvLine({{4, 4, 0}, {5, 5, 0}}, 12),
                 newCnvLine({{1, 5, 0}, {2, 5, 0}}, 9), newCnvLine(rectangle(0, 0, 10, 10), 1)});
        pickInfo(row.on, row.pen);
        const std::string written = document();
        EXPECT_EQ(written.find("<nestedparts>") != std::string::npos, row.nested) << row.pen;
        if (row.nested) {
            EXPECT_THAT(written, testing::HasSubstr("<cutfile material=\"0\">\n<nestedparts>\n"));
        }
        EXPECT_EQ(toolsOf(written), row.tools) << row.on << row.pen;
        EXPECT_EQ(written.find("tool=\"3\"") == std::string::npos, row.on && row.pen == 3) << row.pen;
        // Tools end at 8, so lines with pens 9 and 12 are not written under any setting.
        EXPECT_EQ(written.find("tool=\"9\""), std::string::npos);
        EXPECT_EQ(written.find("tool=\"12\""), std::string::npos);
        // Parts and counter are both put back, so that each row sees only its own part and ids
        // from 1.
        TearDown();
        cnvResetCutfileCounter();
    }
}

TEST_F(CutfileWriter, PickPointsWithinOneInXGoByY) {
    // The x values 10.4 and 9.8 differ by 0.6, less than one, so y decides and the point at y 2 is
    // listed first although its part was added second. Both x values are written rounded, as 10.
    addPart({newCnvLine({{10.4, 5, 0}}, 3), newCnvLine(rectangle(0, 0, 20, 20), 1)});
    addPart({newCnvLine({{9.8, 2, 0}}, 3), newCnvLine(rectangle(30, 0, 40, 10), 1)});
    pickInfo(true, 3);
    EXPECT_THAT(document(),
                testing::HasSubstr("<nestedparts>\n  <nestedpart x=\"10\" y=\"2\"/>\n"
                                   "  <nestedpart x=\"10\" y=\"5\"/>\n</nestedparts>\n<tool id=\"0\">"));
    const point3d a{10.4, 5, 0}, b{9.8, 2, 0}, c{12, 0, 0};
    EXPECT_EQ(cnvComparePickPoints(&a, &b), 1);
    EXPECT_EQ(cnvComparePickPoints(&b, &a), -1);
    // Here x differs by 1.6 and decides alone, although a has the larger y.
    EXPECT_EQ(cnvComparePickPoints(&a, &c), -1);
    EXPECT_EQ(cnvComparePickPoints(&a, &a), 0);
}

TEST_F(CutfileWriter, OutputInAMissingFolderWritesNothing) {
    TempDir dir;
    addPart({newCnvLine(rectangle(0, 0, 10, 10), 1)});
    testing::internal::CaptureStderr();
    // The folder is neither created nor reported as missing: the call returns without a word on
    // stderr.
    cnvWriteCutfile(dir.file("missing/job.xml"), g_cnv_parts);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(access(dir.file("missing").c_str(), F_OK), 0);
}

using CutfileWriterPeer = CutfileWriter;

TEST_F(CutfileWriterPeer, XmllintAcceptsTheJob) {
    TempDir dir;
    addPart({newCnvLine({{1, 1, 0}, {2, 1, 0}}, 2), newCnvLine(rectangle(0, 0, 10, 10), 1)});
    // Makes the pen 2 line pick information, so that the nestedparts block is parsed along with
    // the tools.
    pickInfo(true, 2);
    cnvWriteCutfile(dir.file("job.xml"), g_cnv_parts);
    // Exit code 0 means that the document parsed; on failure the whole job is printed. xmllint has
    // to be installed for this test.
    EXPECT_EQ(platform::runProgram({"xmllint", "--noout", dir.file("job.xml")}), 0)
        << readFile(dir.file("job.xml"));
}

}  // namespace
