// The whole conversion as the program runs it: strokes in, parts out, the size to the report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "tests/support/temp_dir.h"

using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Converts the plot text with kelvane; the report program writes its arguments one a line.
struct PlotConversion {
    explicit PlotConversion(const std::string& plot)
        : drives("QORCONTROL_DRIVES", dir.path()), path("PATH", dir.file("bin") + ":" + getenv("PATH")) {
        mkdir(dir.file("bin").c_str(), 0755);
        writeFile(dir.file("bin/kelvane_report.bat"),
                  "printf '%s\\n' \"$@\" >\"$(dirname \"$0\")/args.txt\"\n");
        writeFile(dir.file("in.plt"), plot);
        status = platform::runProgram({KELVANE_PATH, dir.file("in.plt"), dir.file("out.plt")});
    }
    std::string written() const { return readFile(dir.file("out.plt")); }
    std::string reported() const { return readFile(dir.file("bin/args.txt")); }

    TempDir dir;
    ScopedEnv drives;
    ScopedEnv path;
    int status = -1;
};

}  // namespace

TEST(KelvaneRun, SquareBecomesOneClockwisePartOfOneHundredSquare) {
    const PlotConversion run("IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.written(),
              "IN;\r\nSP1;\r\nPU0,0;\r\nPD0,4000;\r\nPD4000,4000;\r\nPD4000,0;\r\nPD0,0;\r\nPD0,0;\r\nPU;"
              "\r\nSP;\r\n");
    EXPECT_EQ(run.reported(), "100\n100\n" + run.dir.file("out.plt") + "\n");
}

// Strokes that almost meet are joined and closed; the open stroke inside becomes part of the part. The
// top side starts 0.25 mm past the corner it meets, so the ring would step past that corner and back:
// the corner is where the two sides meet instead, and the ring starts there.
TEST(KelvaneRun, StrokesWithGapsBecomeOnePartWithItsInnerLine) {
    const PlotConversion run(
        "IN;SP2;PU400,400;PD1600,400;PU;SP1;PU0,0;PD2000,0,2000,1000;PU2010,1005;PD0,1000,0,10;PU;");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.written(),
              "IN;\r\nSP2;\r\nPU400,400;\r\nPD1600,400;\r\nSP1;\r\nPU2000,1005;\r\nPD2000,0;\r\nPD0,0;\r\n"
              "PD0,10;\r\nPD0,1000;\r\nPD2000,1005;\r\nPD2000,1005;\r\nPU;\r\nSP;\r\n");
    EXPECT_EQ(run.reported(), "50\n25\n" + run.dir.file("out.plt") + "\n");
}

TEST(KelvaneRun, OpenStrokesOnlyAreCopiedAndReportedAsNothing) {
    const std::string plot = "IN;SP1;PU0,0;PD4000,0;PU0,400;PD4000,400,4000,800;PU;";
    const PlotConversion run(plot);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.written(), plot);
    EXPECT_EQ(run.reported(), "0\n0\n" + run.dir.file("out.plt") + "\n");
}
