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
#include "tests/converter/e2e_parts.h"
#include "tests/converter/kelvane_runner.h"
#include "tests/support/temp_dir.h"

using e2e::Box;
using e2e::cutJobParts;
using e2e::DrawnPart;
using e2e::drawnParts;
using e2e::expectPartsAsDrawn;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

const std::string kE2eData = CONVERTER_TEST_DIR "/data/e2e/";

// One kelvane run on a nest with the e2e configuration of the mode ("hpgl" or "xml").
struct NestRun : KelvaneRunner {
    NestRun(const std::string& nest, const std::string& mode, const std::string& output) {
        configure(readFile(kE2eData + "kelvane_" + mode + ".xml"));
        run({kE2eData + nest + ".plt", dir.file(output)});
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
    EXPECT_TRUE(run.written == readFile(kE2eData + GetParam() + "_out.plt"))
        << "the plot differs from the golden one";
}

TEST_P(KelvaneE2E, CutJobEqualsTheGoldenJobAndHoldsTheDrawnParts) {
    const NestRun run(GetParam(), "xml", "out.xml");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(maskedCutfileTime(run.written) ==
                maskedCutfileTime(readFile(kE2eData + GetParam() + "_out.xml")))
        << "the cut job differs from the golden one";

    const std::map<int, DrawnPart> written = cutJobParts(run.written);
    expectPartsAsDrawn(written, drawnParts(kE2eData + GetParam() + ".parts"));
    ASSERT_FALSE(written.empty());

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
    EXPECT_EQ(platform::runProgram({"xmllint", "--noout", kE2eData + GetParam() + "_out.xml"}), 0);
}

TEST_P(KelvaneE2EPeer, Hp2xxReadsTheDrawingAndThePlot) {
    TempDir dir;
    for (const std::string& plot : {GetParam() + ".plt", GetParam() + "_out.plt"}) {
        std::string report;
        int status = -1;
        ASSERT_TRUE(platform::runProgramCapture({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", "hp2xx", "-m",
                                                 "eps", "-f", dir.file("plot.eps"), kE2eData + plot},
                                                report, status));
        EXPECT_EQ(status, 0) << plot << "\n" << report;
        EXPECT_THAT(report, testing::HasSubstr("HPGL command(s) ignored: 0\n")) << plot;
        EXPECT_THAT(report, testing::HasSubstr("Unexpected event(s):  0\n")) << plot;
        EXPECT_THAT(report, testing::HasSubstr("Pens used: 1 2 3 4 5 6 7 8 \n")) << plot;
    }
}

INSTANTIATE_TEST_SUITE_P(Nests, KelvaneE2EPeer, testing::Values("nest10", "nest100"));

}  // namespace
