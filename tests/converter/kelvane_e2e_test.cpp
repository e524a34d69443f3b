// Whole conversions of generated nests (data/e2e, made by make_nests.py): the plot and the cut job
// kelvane writes must equal the golden files beside them, and the cut job's parts must be the parts
// the script drew. The runs use their own configuration, which switches the common cut off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/converter/cutfile_testing.h"
#include "tests/converter/kelvane_runner.h"
#include "tests/support/temp_dir.h"

using testsupport::readFile;
using testsupport::TempDir;

namespace {

const std::string kData = CONVERTER_TEST_DIR "/data/e2e/";

struct Box {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    void widen(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool near(const Box& other, double tolerance) const {
        return std::fabs(x0 - other.x0) <= tolerance && std::fabs(y0 - other.y0) <= tolerance &&
               std::fabs(x1 - other.x1) <= tolerance && std::fabs(y1 - other.y1) <= tolerance;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "(" << box.x0 << ", " << box.y0 << ")-(" << box.x1 << ", " << box.y1 << ")";
}

struct NestPart {
    Box outline;
    int lines = 0;
};

// The script's record: one row per part, its outline box and its number of lines.
std::vector<NestPart> drawnParts(const std::string& nest) {
    std::ifstream table(kData + nest + ".parts");
    std::vector<NestPart> parts;
    std::string row;
    while (std::getline(table, row)) {
        NestPart part;
        if (sscanf(row.c_str(), "%lf %lf %lf %lf %d", &part.outline.x0, &part.outline.y0, &part.outline.x1,
                   &part.outline.y1, &part.lines) == 5) {
            parts.push_back(part);
        }
    }
    return parts;
}

// The parts of a cut job by number, over all tools: the box of the outline and the lines counted.
std::map<int, NestPart> cutJobParts(const std::string& job) {
    std::map<int, NestPart> parts;
    std::istringstream lines(job);
    std::string line;
    int part = 0;
    bool inOutline = false;
    while (std::getline(lines, line)) {
        double x = 0, y = 0;
        if (sscanf(line.c_str(), "<part id=\"%d\">", &part) == 1) {
            continue;
        }
        if (line.rfind("    <polyline ", 0) == 0) {
            ++parts[part].lines;
            inOutline = line.find(" out=\"true\"") != std::string::npos;
        } else if (inOutline && sscanf(line.c_str(), "      <point x=\"%lf\" y=\"%lf\"", &x, &y) == 2) {
            parts[part].outline.widen(x, y);
        }
    }
    return parts;
}

// One kelvane run on a nest with the e2e configuration of the mode ("hpgl" or "xml").
struct NestRun : KelvaneRunner {
    NestRun(const std::string& nest, const std::string& mode, const std::string& output) {
        configure(readFile(kData + "kelvane_" + mode + ".xml"));
        run({kData + nest + ".plt", dir.file(output)});
        written = readFile(dir.file(output));
        std::istringstream args(reported());
        args >> width >> height;
    }

    std::string written;
    double width = NAN;
    double height = NAN;
};

class KelvaneE2E : public testing::TestWithParam<std::string> {};

TEST_P(KelvaneE2E, PlotEqualsTheGoldenPlot) {
    const NestRun run(GetParam(), "hpgl", "out.plt");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.written == readFile(kData + GetParam() + "_out.plt"))
        << "the plot differs from the golden one";
}

TEST_P(KelvaneE2E, CutJobEqualsTheGoldenJobAndHoldsTheDrawnParts) {
    const NestRun run(GetParam(), "xml", "out.xml");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(maskedCutfileTime(run.written) ==
                maskedCutfileTime(readFile(kData + GetParam() + "_out.xml")))
        << "the cut job differs from the golden one";

    const std::map<int, NestPart> written = cutJobParts(run.written);
    const std::vector<NestPart> drawn = drawnParts(GetParam());
    ASSERT_EQ(written.size(), drawn.size());
    for (const NestPart& part : drawn) {
        int matches = 0;
        for (const auto& [number, found] : written) {
            if (found.outline.near(part.outline, 0.05)) {
                ++matches;
                EXPECT_EQ(found.lines, part.lines) << "part " << number << " " << part.outline;
            }
        }
        EXPECT_EQ(matches, 1) << part.outline;
    }

    // The size reported is the last part's upper corner less the first part's lower corner.
    const Box& first = written.begin()->second.outline;
    const Box& last = written.rbegin()->second.outline;
    EXPECT_NEAR(run.width, last.x1 - first.x0, 0.501);
    EXPECT_NEAR(run.height, last.y1 - first.y0, 0.501);
}

INSTANTIATE_TEST_SUITE_P(Nests, KelvaneE2E, testing::Values("nest10", "nest100"));

// A cut job that cannot be written leaves no file and no word about it; the report still runs.
TEST(KelvaneE2EBadOutput, CutJobInAMissingFolderWritesNothingAndReports) {
    const NestRun run("nest10", "xml", "missing/out.xml");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(access(run.dir.file("missing").c_str(), F_OK), -1);
    EXPECT_NEAR(run.width, -31, 1e-9);
    std::istringstream messages(run.messages);
    std::string line;
    std::getline(messages, line);  // the echo of the command line
    while (std::getline(messages, line)) {
        if (!line.empty() && line.rfind("Part w/ area ", 0) != 0) {
            EXPECT_EQ(line, "Exec: kelvane_report.bat -31 171 \"" + run.dir.file("missing/out.xml") + "\"");
        }
    }
}

// The golden files are what kelvane writes (above); the outside readers must take them, and the plots
// the script made.
class KelvaneE2EPeer : public testing::TestWithParam<std::string> {};

TEST_P(KelvaneE2EPeer, XmllintAcceptsTheCutJob) {
    EXPECT_EQ(platform::runProgram({"xmllint", "--noout", kData + GetParam() + "_out.xml"}), 0);
}

TEST_P(KelvaneE2EPeer, Hp2xxReadsTheDrawingAndThePlot) {
    TempDir dir;
    for (const std::string& plot : {GetParam() + ".plt", GetParam() + "_out.plt"}) {
        std::string report;
        int status = -1;
        ASSERT_TRUE(platform::runProgramCapture({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", "hp2xx", "-m",
                                                 "eps", "-f", dir.file("plot.eps"), kData + plot},
                                                report, status));
        EXPECT_EQ(status, 0) << plot << "\n" << report;
        EXPECT_THAT(report, testing::HasSubstr("HPGL command(s) ignored: 0\n")) << plot;
        EXPECT_THAT(report, testing::HasSubstr("Unexpected event(s):  0\n")) << plot;
        EXPECT_THAT(report, testing::HasSubstr("Pens used: 1 2 3 4 5 6 7 8 \n")) << plot;
    }
}

INSTANTIATE_TEST_SUITE_P(Nests, KelvaneE2EPeer, testing::Values("nest10", "nest100"));

}  // namespace
