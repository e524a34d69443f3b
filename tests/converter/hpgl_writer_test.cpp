// The HPGL writer: exact bytes, rounding to plotter units, the whole file, and reading it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "converter/cnv_globals.h"
#include "converter/hpgl_writer.h"
#include "tests/converter/hpgl_testing.h"
#include "tests/support/temp_dir.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Checks the plot text byte for byte, first for bare line lists written to a memory stream, then
// for whole files made from parts, and last by feeding a written file to the reader. Lines belong
// to the LineList objects or the returned LineVector, while the col_list in a part only points at
// them, so the owners have to outlive the write.
std::string written(const col_list<VCnvPolyline>& lines) {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    cnvWriteHpglPolylines(stream, lines);
    // The stream sets text and size when it is flushed or closed, so closing has to come before
    // they are read. The buffer then belongs to the caller, who frees it.
    fclose(stream);
    std::string result(text, size);
    free(text);
    return result;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

TEST(HpglWriter, WritesEachLineAsPenUpAndDownCommands) {
    struct Row {
        const char* what;
        std::vector<LineSpec> lines;
        std::string bytes;
    };
    // A coordinate becomes mm * 40 + 0.5 with the fraction cut off: 0.0125 gives 1.0 and so 1,
    // -0.03 gives -0.7 and so 0, -5 gives -199.5 and so -199. Results past the int range stop at
    // its ends, as with 53687091.2 * 40 = 2147483648, and NaN is written as 0. A third coordinate
    // is not written.
    const Row rows[] = {
        {"an open line", {{3, {{0, 0}, {10, 0}, {10, 10}}}}, "SP3;\r\nPU0,0;\r\nPD400,0;\r\nPD400,400;\r\n"},
        {"a closed line returns to its start",
         {{1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
         "SP1;\r\nPU0,0;\r\nPD40,0;\r\nPD40,40;\r\nPD0,40;\r\nPD0,0;\r\nPD0,0;\r\n"},
        {"one point", {{2, {{5, 7, 9}}}}, "SP2;\r\nPU200,280;\r\n"},
        {"pen 0 and no points", {{0, {{0, 0}, {10, 0}}}, {4, {}}}, ""},
        {"every line selects its pen",
         {{4, {{0, 0}}}, {4, {{1, 0}}}},
         "SP4;\r\nPU0,0;\r\nSP4;\r\nPU40,0;\r\n"},
        {"rounding half up, negatives toward zero after the shift",
         {{1, {{0.0125, 0.01}, {-0.0125, -0.03}, {-0.05, -5}}}},
         "SP1;\r\nPU1,0;\r\nPD0,0;\r\nPD-1,-199;\r\n"},
        {"beyond the int range, and no number",
         {{1, {{1e12, -1e12}, {kInfinity, -kInfinity}, {kNaN, 53687091.2}}}},
         "SP1;\r\nPU2147483647,-2147483648;\r\nPD2147483647,-2147483648;\r\nPD0,2147483647;\r\n"},
    };
    for (const Row& row : rows) {
        // Lives to the end of the loop body, so the lines its list points at exist while they are
        // written.
        const LineList lines(row.lines);
        EXPECT_EQ(written(lines.list), row.bytes) << row.what;
    }
}

TEST(HpglWriter, FileHoldsTheOpeningThePartsAndTheClosing) {
    TempDir dir;
    const std::string path = dir.file("out.plt");
    const LineList first({{1, {{0, 0}, {1, 0}}}, {0, {{0, 0}, {1, 0}}}});
    const LineList second({{2, {{0, 0}}}});
    // Holds nothing but a pen 0 line, so its part must add no bytes at all to the file.
    const LineList unwritable({{0, {{0, 0}}}});
    CnvPart parts[3];
    parts[0].lines = first.list;
    parts[1].lines = second.list;
    parts[2].lines = unwritable.list;

    col_list<CnvPart> list;
    // Longer than the plot that follows, so any bytes left over from the old content would show in
    // the comparison.
    writeFile(path, "an older and longer file than the plot");
    cnvWriteHpglFile(path, list);
    // With no parts the opening and the closing commands are still written.
    EXPECT_EQ(readFile(path), "IN;\r\nPU;\r\nSP;\r\n");

    list.append(&parts[0]);
    list.append(&parts[1]);
    list.append(&parts[2]);
    cnvWriteHpglFile(path, list);
    EXPECT_EQ(readFile(path), "IN;\r\nSP1;\r\nPU0,0;\r\nPD40,0;\r\nSP2;\r\nPU0,0;\r\nPU;\r\nSP;\r\n");

    // The folder "missing" does not exist, so the file cannot be opened; the call has to return
    // quietly and leave nothing behind.
    const std::string unopenable = dir.file("missing/out.plt");
    cnvWriteHpglFile(unopenable, list);
    EXPECT_EQ(readFile(unopenable), "");
}

TEST(HpglWriter, ReadsBackAsTheSameLines) {
    g_polyline_counter = 0;
    // Apart from -4.5, these coordinates survive the trip because they are whole, non-negative
    // unit counts: 7.25 mm is 290 units and 100.025 mm is 4001.
    const LineList lines({
        {1, {{0, 0}, {12.5, 0}, {12.5, 7.25}}},
        {5, {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}}},
        {8, {{-4.5, 100.025}, {-4.5, 0}}},
    });
    CnvPart part;
    part.lines = lines.list;
    col_list<CnvPart> parts;
    parts.append(&part);
    TempDir dir;
    cnvWriteHpglFile(dir.file("round.plt"), parts);

    const LineVector read = readPlotFile(dir.file("round.plt"));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]->pen(), 1);
    EXPECT_TRUE(samePoints(pointsOf(*read[0]), {{0, 0}, {12.5, 0}, {12.5, 7.25}}));
    EXPECT_EQ(read[1]->pen(), 5);
    // The writer's extra PD0,0 is the sixth point. The reader adds no closing point of its own,
    // because the ends already meet.
    EXPECT_TRUE(samePoints(pointsOf(*read[1]), {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}, {0, 0}}))
        << "the closing command comes back as a point";
    EXPECT_EQ(read[2]->pen(), 8);
    // -4.5 * 40 + 0.5 = -179.5 is cut to -179, and -179 / 40 = -4.475.
    EXPECT_TRUE(samePoints(pointsOf(*read[2]), {{-4.475, 100.025}, {-4.475, 0}}))
        << "-4.5 mm is -179.5 units, truncated toward zero";
}
