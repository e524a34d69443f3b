// The point budget of the HPGL reader: a few bytes per stroke can ask for 16,384 points each, so a
// file may make only so many points in all; past them reading stops with one warning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "converter/cnv_globals.h"
#include "converter/hpgl_arc.h"
#include "converter/hpgl_reader.h"
#include "tests/converter/hpgl_testing.h"
#include "tests/support/temp_dir.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// 19 bytes that make a whole run of points: an arc of a billion degrees.
const std::string kFullStroke = "PU;PD0,0;AA9,9,1e9;";

// The points a line took from the plot: the stroke finisher closes a long line whose ends nearly
// meet with a copy of its first point, which the budget does not count.
int pointsRead(const VCnvPolyline& line) {
    const bool closedByCopy = line.npts > 1 && nearPoint(line.points[0], line.points[line.npts - 1], 0);
    return line.npts - (closedByCopy ? 1 : 0);
}

long long pointsRead(const LineVector& lines) {
    long long points = 0;
    for (const auto& line : lines) {
        points += pointsRead(*line);
    }
    return points;
}

// The memory the process holds now, from the kernel's count of its resident pages.
long long residentBytes() {
    long long pages = 0;
    long long resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm || fscanf(statm, "%lld %lld", &pages, &resident) != 2) {
        resident = -1;
    }
    if (statm) {
        fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

class HpglBudget : public testing::Test {
  protected:
    // The lines the plot makes and what the reader said.
    LineVector read(const std::string& plot, std::string& said) {
        writeFile(dir_.file("plot.plt"), plot);
        CaptureStderr();
        LineVector lines = readPlotFile(dir_.file("plot.plt"));
        said = GetCapturedStderr();
        return lines;
    }
    std::string warning(long long budget) {
        return "Warning: \"" + dir_.file("plot.plt") + "\" makes more than " + std::to_string(budget) +
               " points; the rest of the plot is not read\n";
    }

    TempDir dir_;
};

TEST_F(HpglBudget, GrowsWithTheFileBetweenItsBounds) {
    EXPECT_EQ(cnvHpglPointBudget(0), 1000000);
    EXPECT_EQ(cnvHpglPointBudget(38000), 3800000);
    EXPECT_EQ(cnvHpglPointBudget(1LL << 30), 50000000);
}

TEST_F(HpglBudget, TheStrokeThatExhaustsItIsCutAndTheLastOne) {
    const int fullRun = CnvPointRun::kLimit;
    const struct {
        int strokes;
        int linesRead;
        int lastLinePoints;
        bool warned;
    } rows[] = {
        {61, 61, fullRun, false},  // 999,424 points: within the floor of a million
        {62, 62, 1000000 - 61 * fullRun, true},
        {70, 62, 1000000 - 61 * fullRun, true},
    };
    for (const auto& row : rows) {
        std::string said;
        const LineVector lines = read(repeat(kFullStroke, row.strokes), said);
        ASSERT_EQ(int(lines.size()), row.linesRead) << row.strokes;
        EXPECT_EQ(pointsRead(*lines.back()), row.lastLinePoints) << row.strokes;
        EXPECT_EQ(said, row.warned ? warning(1000000) : "") << row.strokes;
    }
}

// Without the budget these 38 KB would make 2,000 runs of 16,384 points: about 750 MB. The bound
// leaves room for the address sanitizer, which keeps freed blocks (the lines' blocks before closing)
// and a shadow of every block.
TEST_F(HpglBudget, A38KilobyteArcPlotStaysWithinItsMemory) {
    const std::string plot = repeat(kFullStroke, 2000);
    ASSERT_EQ(plot.size(), 38000u);
    const long long before = residentBytes();
    std::string said;
    const LineVector lines = read(plot, said);
    const long long held = residentBytes() - before;
    EXPECT_EQ(said, warning(cnvHpglPointBudget(38000)));
    EXPECT_EQ(pointsRead(lines), cnvHpglPointBudget(38000));
    EXPECT_LT(held, 400LL << 20) << "the points alone take " << pointsRead(lines) * sizeof(point3d);
}

}  // namespace
