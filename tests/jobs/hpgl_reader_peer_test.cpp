// Plots that outside programs make (gnuplot's hpgl terminal, pstoedit's hpgl driver) read into a job
// at their place and size.
#include "jobs/job.h"
#include "platform/process.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::readFile;
using testsupport::ScopedPrefs;
using testsupport::TempDir;
using testsupport::writeFile;

// A frame at fixed fractions of gnuplot's 10000 x 7500 unit page, with two crossing lines inside.
const char* const kFrameScript =
    "set terminal hpgl\n"
    "set output ARG1\n"
    "set lmargin at screen 0.2\n"
    "set rmargin at screen 0.8\n"
    "set bmargin at screen 0.1\n"
    "set tmargin at screen 0.9\n"
    "set xrange [0:1]\n"
    "set yrange [0:1]\n"
    "unset key\n"
    "plot x, 1-x\n";

// A square from 2 to 3 inches and a circle of half an inch round (5, 4) inches.
const char* const kShapes =
    "%!PS\n"
    "newpath 144 144 moveto 216 144 lineto 216 216 lineto 144 216 lineto closepath stroke\n"
    "newpath 360 288 36 0 360 arc closepath stroke\n"
    "showpage\n";

class JobHpglPeer : public testing::Test {
  protected:
    JobHpglPeer() { prefs_->plt_file_resolution = 1016; }

    void expectExtents(const std::string& plot, const point3d& low, const point3d& high, double tolerance) {
        Job job;
        job.readHpgl(plot.c_str());
        ASSERT_GE(job.polylines.count, 1u) << readFile(plot);
        point3d minimum, maximum;
        job.boundingBox(minimum, maximum);
        EXPECT_NEAR(minimum.x, low.x, tolerance) << readFile(plot);
        EXPECT_NEAR(minimum.y, low.y, tolerance);
        EXPECT_NEAR(maximum.x, high.x, tolerance);
        EXPECT_NEAR(maximum.y, high.y, tolerance);
    }

    ScopedPrefs prefs_;
    TempDir dir_;
};

TEST_F(JobHpglPeer, GnuplotFrame) {
    writeFile(dir_.file("frame.gp"), kFrameScript);
    const std::string plot = dir_.file("frame.plt");
    ASSERT_EQ(platform::runProgram({"gnuplot", "-c", dir_.file("frame.gp"), plot}), 0);
    // The frame runs from 2000 to 7999 units across and from 750 to 6749 up.
    expectExtents(plot, {50, 18.75, 0}, {199.975, 168.725, 0}, 0.05);
}

TEST_F(JobHpglPeer, PstoeditSquareAndCircle) {
    writeFile(dir_.file("shapes.ps"), kShapes);
    const std::string plot = dir_.file("shapes.plt");
    ASSERT_EQ(platform::runProgram({"pstoedit", "-q", "-f", "hpgl", dir_.file("shapes.ps"), plot}), 0);
    expectExtents(plot, {50.8, 50.8, 0}, {139.7, 114.3, 0}, 0.03);
}

}  // namespace
