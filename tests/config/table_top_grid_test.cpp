// The table-top grid read from its text file, and the height correction it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "config/table_top_grid.h"
#include "tests/support/temp_dir.h"

namespace {

class TableTopGridTest : public testing::Test {
  protected:
    // Loads text as the grid; what reading wrote to the standard error stream goes to messages.
    TableTopGrid& load(const std::string& text) {
        testsupport::writeFile(path, text);
        testing::internal::CaptureStderr();
        grid.load(path);
        messages = testing::internal::GetCapturedStderr();
        return grid;
    }

    testsupport::TempDir dir;
    std::string path = dir.file("qorcontrol_table_top.cal");
    TableTopGrid grid;
    std::string messages;
};

// Points go column by column: (0, 0), (0, 100), then (100, 0), (100, 100).
const char kTwoByTwo[] =
    "# measured 2024-03-01\n"
    "2 2\n"
    "0 0 0\n"
    "0 100 1\n"
    "100 0 1\n"
    "100 100 1\n";

TEST_F(TableTopGridTest, InterpolatesInTheCellAndExtendsTheBorderCells) {
    ASSERT_EQ(load(kTwoByTwo).nx, 2);
    EXPECT_EQ(grid.ny, 2);
    EXPECT_EQ(messages, "");
    struct Case {
        double x, y, z;
    } const cases[] = {{0, 0, 0},      {100, 100, 1}, {50, 50, 0.75},   {100, 0, 1},     {150, 0, 1.5},
                       {-50, 0, -0.5}, {0, 150, 1.5}, {150, 150, 0.75}, {25, 75, 0.8125}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(grid.zCorrection(c.x, c.y), c.z) << c.x << ", " << c.y;
    }
}

// The cell of x among increasing xs, found by a binary search apart from the grid's own stepping:
// the first cell for x before xs[1], the last for x from the second-last point on.
size_t cellOf(const std::vector<double>& xs, double x) {
    return std::upper_bound(xs.begin() + 1, xs.end() - 1, x) - xs.begin() - 1;
}

// A 4 x 3 grid with a different slope in every cell, looked up at points that jump around inside
// and outside it, so the cached cell has to move both ways and any wrong cell shows.
TEST_F(TableTopGridTest, FindsTheCellFromAnyPreviousOne) {
    const std::vector<double> xs = {0, 100, 300, 350};
    const std::vector<double> ys = {-50, 0, 200};
    const double zs[4][3] = {{2, 2.5, 1}, {3, 0, 4}, {-1, 2, 2}, {5, 1, 0}};
    std::string text = "4 3\n";
    for (size_t i = 0; i < xs.size(); ++i) {
        for (size_t j = 0; j < ys.size(); ++j) {
            text +=
                std::to_string(xs[i]) + " " + std::to_string(ys[j]) + " " + std::to_string(zs[i][j]) + "\n";
        }
    }
    load(text);
    ASSERT_EQ(grid.nx, 4);
    for (int k = 0; k <= 300; ++k) {
        double x = -100 + std::fmod(k * 0.618, 1.0) * 600;
        double y = -100 + std::fmod(k * 0.382, 1.0) * 400;
        size_t i = cellOf(xs, x);
        size_t j = cellOf(ys, y);
        double u = (x - xs[i]) / (xs[i + 1] - xs[i]);
        double v = (y - ys[j]) / (ys[j + 1] - ys[j]);
        double z = (1 - u) * (1 - v) * zs[i][j] + u * (1 - v) * zs[i + 1][j] + (1 - u) * v * zs[i][j + 1] +
                   u * v * zs[i + 1][j + 1];
        EXPECT_NEAR(grid.zCorrection(x, y), z - zs[0][0], 1e-9) << x << ", " << y;
    }
}

TEST_F(TableTopGridTest, ShortOrBadPointLinesGiveNoGrid) {
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"3 3\n0 0 0\n0 1 0\n0 2 0\n1 0 0\n1 1 0\n1 2 0\n2 0 0\n2 1 0\n",
         "2/2 Error reading table top calibration file\n"},
        {"2 2\n0 0 0\n0 1\n1 0 0\n1 1 0\n", "1/0 Error reading table top calibration file\n"},
        {"2 2\n0 0 0\n# no comments after the header\n1 0 0\n1 1 0\n",
         "1/0 Error reading table top calibration file\n"},
        // A height that is no number would reach the Z axis as NaN.
        {"2 2\n0 0 0\n0 1 nan\n1 0 0\n1 1 0\n", "1/0 Error reading table top calibration file\n"},
        {"2 2\n0 0 0\n0 1 0\n1 0 0\n1 inf 0\n", "1/1 Error reading table top calibration file\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.text).nx, 0) << c.text;
        EXPECT_EQ(messages, c.message) << c.text;
        EXPECT_EQ(grid.zCorrection(0.5, 0.5), 0) << c.text;
    }
}

TEST_F(TableTopGridTest, PositionsThatDoNotIncreaseAreRefusedLikeABadLine) {
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"2 2\n5 0 0\n5 100 1\n5 0 1\n5 100 1\n", "0/1 Error reading table top calibration file\n"},
        {"2 3\n0 0 0\n0 50 0\n0 50 1\n100 0 1\n100 50 1\n100 50 1\n",
         "2/0 Error reading table top calibration file\n"},
        {"2 2\n100 0 0\n100 100 0\n0 0 0\n0 100 0\n", "0/1 Error reading table top calibration file\n"},
        {"2 2\n0 100 0\n0 0 0\n100 100 0\n100 0 0\n", "1/0 Error reading table top calibration file\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.text).nx, 0) << c.text;
        EXPECT_EQ(messages, c.message) << c.text;
        double z = grid.zCorrection(5, 50);
        EXPECT_EQ(z, 0) << c.text;
    }
}

TEST_F(TableTopGridTest, MissingFileOrHeaderAndTooSmallGridsCorrectNothing) {
    grid.load(dir.file("none.cal"));
    EXPECT_EQ(grid.nx, 0);

    EXPECT_EQ(load("# only a comment\n0 4\n").nx, 0);
    EXPECT_EQ(messages, "");

    EXPECT_EQ(load("-2 2\n0 0 0\n").nx, 0);
    EXPECT_EQ(messages, "Error: table top calibration file has -2 points in 2 rows\n");

    load("1 5\n0 0 0\n0 1 1\n0 2 2\n0 3 3\n0 4 4\n");
    EXPECT_EQ(grid.nx, 1);
    EXPECT_EQ(grid.ny, 5);
    EXPECT_EQ(grid.zCorrection(0, 2.5), 0);
}

TEST_F(TableTopGridTest, HeaderPromisingMorePointsThanTheFileHoldsFailsWithoutAllocatingThem) {
    EXPECT_EQ(load("2000000000 2000000000\n0 0 0\n").nx, 0);
    EXPECT_EQ(messages, "1/0 Error reading table top calibration file\n");
}

// Grids whose every number is finite: a value beyond the calibration limit is refused like a bad line;
// a grid that loads gives a finite height at any finite position, however far beyond its border.
class TableTopCalibrationFinite : public TableTopGridTest {};

TEST_F(TableTopCalibrationFinite, GridsGiveFiniteHeightsEverywhereOrNoGrid) {
    const struct {
        const char* text;
        const char* message;  // empty: the grid loads
    } cases[] = {
        {"2 2\n0 0 0\n0 1 1e300\n1 0 0\n1 1 0\n", "1/0 Error reading table top calibration file\n"},
        // A cell whose width overflows.
        {"2 2\n-1e308 0 0\n-1e308 1 0\n1e308 0 0\n1e308 1 0\n",
         "0/0 Error reading table top calibration file\n"},
        // Cells so narrow that a position a metre away lies 1e303 cells beyond them.
        {"2 2\n0 0 0\n0 1e-300 1\n1e-300 0 1\n1e-300 1e-300 1\n", ""},
        {"2 2\n-1e100 -1e100 -1e100\n-1e100 1e100 1e100\n1e100 -1e100 1e100\n1e100 1e100 -1e100\n", ""},
    };
    const double positions[] = {0, 1e-300, -1000, 1e6, 1e100, -1e100, 1e200, -1e200, DBL_MAX, -DBL_MAX};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        load(c.text);
        EXPECT_EQ(messages, c.message);
        EXPECT_EQ(grid.nx, *c.message ? 0 : 2);
        for (double x : positions) {
            for (double y : positions) {
                double z = grid.zCorrection(x, y);
                ASSERT_TRUE(std::isfinite(z)) << x << ", " << y << " gives " << z;
            }
        }
    }
}

}  // namespace
