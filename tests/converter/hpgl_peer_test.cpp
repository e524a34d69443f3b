// HPGL from and for outside programs: plots made by gnuplot and pstoedit are read, and hp2xx takes
// what the writer writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "converter/cnv_globals.h"
#include "converter/hpgl_writer.h"
#include "platform/process.h"
#include "tests/converter/hpgl_testing.h"
#include "tests/support/temp_dir.h"

using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// A plot frame whose corners sit at fixed fractions of gnuplot's 10000 x 7500 unit page, with two
// crossing lines, tics and a key inside. The labels are text commands, which the reader ignores.
const char* const kGnuplotScript =
    "set terminal hpgl\n"
    "set output ARG1\n"
    "set lmargin at screen 0.1\n"
    "set rmargin at screen 0.9\n"
    "set bmargin at screen 0.2\n"
    "set tmargin at screen 0.8\n"
    "set xrange [0:1]\n"
    "set yrange [0:1]\n"
    "plot x, 1-x\n";

// A square from 1 to 2 inches and a circle of 1 inch radius round (4, 3) inches.
const char* const kPostScript =
    "%!PS\n"
    "newpath 72 72 moveto 144 72 lineto 144 144 lineto 72 144 lineto closepath stroke\n"
    "newpath 288 216 72 0 360 arc closepath stroke\n"
    "showpage\n";

// Runs gnuplot on the frame script, writing the plot to the path; false when gnuplot failed.
bool plotGnuplotFrame(const TempDir& dir, const std::string& plot) {
    writeFile(dir.file("frame.gp"), kGnuplotScript);
    return platform::runProgram({"gnuplot", "-c", dir.file("frame.gp"), plot}) == 0;
}

void expectExtents(const LineVector& lines, const PlotExtents& expected, double tolerance) {
    const PlotExtents box = extentsOf(lines);
    EXPECT_NEAR(box.minX, expected.minX, tolerance);
    EXPECT_NEAR(box.minY, expected.minY, tolerance);
    EXPECT_NEAR(box.maxX, expected.maxX, tolerance);
    EXPECT_NEAR(box.maxY, expected.maxY, tolerance);
}

}  // namespace

TEST(HpglReaderPeer, GnuplotFrameKeepsItsPlaceInMillimetres) {
    TempDir dir;
    const std::string plot = dir.file("frame.plt");
    ASSERT_TRUE(plotGnuplotFrame(dir, plot));

    g_polyline_counter = 0;
    const LineVector lines = readPlotFile(plot);
    ASSERT_GE(lines.size(), 3u) << readFile(plot);
    // The frame runs from 1000 to 8999 units across and from 1500 to 5999 up.
    expectExtents(lines, {25, 37.5, 224.975, 149.975}, 0.05);
    for (const auto& line : lines) {
        EXPECT_GE(line->pen(), 1);
        EXPECT_LE(line->pen(), 8);
    }
}

TEST(HpglReaderPeer, PstoeditSquareAndCircleKeepTheirSize) {
    TempDir dir;
    writeFile(dir.file("shapes.ps"), kPostScript);
    const std::string plot = dir.file("shapes.plt");
    ASSERT_EQ(platform::runProgram({"pstoedit", "-q", "-f", "hpgl", dir.file("shapes.ps"), plot}), 0);

    g_polyline_counter = 0;
    const LineVector lines = readPlotFile(plot);
    ASSERT_EQ(lines.size(), 2u) << readFile(plot);
    expectExtents(lines, {25.4, 25.4, 127, 101.6}, 0.03);
    EXPECT_TRUE(lines[0]->isClosed());
    EXPECT_EQ(lines[0]->npts, 5);
    EXPECT_TRUE(samePoints(pointsOf(*lines[0]),
                           {{25.4, 25.4}, {50.8, 25.4}, {50.8, 50.8}, {25.4, 50.8}, {25.4, 25.4}}));
}

// The frame is the one part: its outline, turned clockwise, is cut last.
TEST(HpglReaderPeer, KelvaneTurnsAPlotFrameIntoOnePart) {
    TempDir dir;
    const std::string plot = dir.file("frame.plt");
    ASSERT_TRUE(plotGnuplotFrame(dir, plot));
    ScopedEnv drives("QORCONTROL_DRIVES", dir.path());
    EXPECT_EQ(platform::runProgram({KELVANE_PATH, plot, dir.file("out.plt")}), 0);
    const std::string written = readFile(dir.file("out.plt"));
    EXPECT_THAT(written, testing::StartsWith("IN;\r\n"));
    EXPECT_THAT(written, testing::EndsWith("PD8999,5999;\r\nPD8999,1500;\r\nPD1000,1500;\r\nPD1000,5999;\r\n"
                                           "PD1000,5999;\r\nPU;\r\nSP;\r\n"));
}

TEST(HpglWriterPeer, Hp2xxReadsTheWrittenPlotWithoutComplaint) {
    const LineList open({{1, {{0, 0}, {10, 0}, {10, 5}}}});
    const LineList square({{2, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}, {0, {{-5, -5}, {20, 20}}}});
    CnvPart parts[2];
    parts[0].lines = open.list;
    parts[1].lines = square.list;
    col_list<CnvPart> list;
    list.append(&parts[0]);
    list.append(&parts[1]);
    TempDir dir;
    const std::string plot = dir.file("written.plt");
    cnvWriteHpglFile(plot, list);

    std::string report;
    int status = -1;
    ASSERT_TRUE(platform::runProgramCapture({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", "hp2xx", "-m", "eps",
                                             "-f", dir.file("written.eps"), plot},
                                            report, status));
    EXPECT_EQ(status, 0) << report;
    EXPECT_THAT(report, testing::HasSubstr("HPGL command(s) ignored: 0\n"));
    EXPECT_THAT(report, testing::HasSubstr("Unexpected event(s):  0\n"));
    EXPECT_THAT(report, testing::HasSubstr("Pens used: 1 2 \n"));
    EXPECT_THAT(report, testing::HasSubstr("Coordinate range: (0, 0) ... (400, 400)\n"));
    EXPECT_THAT(readFile(dir.file("written.eps")), testing::StartsWith("%!PS-Adobe"));
}
