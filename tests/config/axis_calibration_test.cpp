// Axis calibration tables read from their text files, and the mapping through them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "config/axis_calibration.h"
#include "tests/support/temp_dir.h"

namespace {

class AxisCalibrationTest : public testing::Test {
  protected:
    // The table of text for an axis min..max blended over otherMin..otherMax; what reading wrote to
    // the standard error stream goes to messages.
    AxisCalibration& load(const std::string& text, double min, double max, double otherMin = 0,
                          double otherMax = 1, double scale = 1.0) {
        testsupport::writeFile(path, text);
        testing::internal::CaptureStderr();
        table = std::make_unique<AxisCalibration>(path, min, max, otherMin, otherMax, scale);
        messages = testing::internal::GetCapturedStderr();
        return *table;
    }

    std::string loadingLine() const { return "Loading '" + path + "' axis callibration file\n"; }
    std::string pointsLine(int count) const {
        return "'" + path + "' callibration table has " + std::to_string(count) + " points\n";
    }

    testsupport::TempDir dir;
    std::string path = dir.file("qorcontrol_xaxis.cal");
    std::unique_ptr<AxisCalibration> table;
    std::string messages;
};

// Linear interpolation of ys over increasing xs, written apart from the table's own search: the
// interval comes from a binary search, and the end intervals extend beyond the ends.
double interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
    size_t k = std::upper_bound(xs.begin() + 1, xs.end() - 1, x) - xs.begin();
    return ys[k - 1] + (ys[k] - ys[k - 1]) * (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
}

// Positions that move up and down the axis, so the cached row has to go both ways.
std::vector<double> wanderingPositions(double min, double max) {
    std::vector<double> positions;
    for (int k = 0; k <= 400; ++k) {
        positions.push_back(min + std::fmod(k * 0.3771, 1.0) * (max - min));
    }
    positions.push_back(min);
    positions.push_back(max);
    return positions;
}

TEST_F(AxisCalibrationTest, MapsThroughTheRowsAndLeavesPositionsOutsideTheAxisAlone) {
    AxisCalibration& calibration = load("0 0\n500 400\n1000 1000\n", 0, 1000);
    EXPECT_EQ(messages, loadingLine() + pointsLine(3));
    EXPECT_EQ(calibration.count, 3);
    struct Case {
        double wanted;
        double sent;
    } const cases[] = {{200, 250},   {700, 750},   {0, 0},          {400, 500},
                       {1000, 1000}, {-0.5, -0.5}, {1000.5, 1000.5}};
    for (const Case& c : cases) {
        for (double b : {-50.0, 0.0, 0.5, 1.0, 3000.0}) {
            EXPECT_DOUBLE_EQ(calibration.correct(c.wanted, b), c.sent) << c.wanted << " at " << b;
            EXPECT_NEAR(calibration.uncorrect(c.sent, b), c.wanted, 1e-12) << c.sent << " at " << b;
        }
    }
}

TEST_F(AxisCalibrationTest, CommentsAndShortLinesAreSkippedAndUnsortedRowsDropped) {
    AxisCalibration& calibration =
        load("# X axis, measured\n0 0\n\n7\n500 400\n400 450\n600 400 410\n700 700 700\n700 800\n1000 1000\n",
             0, 1000);
    EXPECT_EQ(messages, loadingLine() +
                            "Error: Table not correctly sorted on line 2 (please use 'sort -n')\n"
                            "Error: Table not correctly sorted on line 2 (please use 'sort -n')\n"
                            "Error: Table not correctly sorted on line 3 (please use 'sort -n')\n" +
                            pointsLine(4));
    ASSERT_EQ(calibration.count, 4);
    EXPECT_EQ(calibration.rows[2].output, 700);
    EXPECT_DOUBLE_EQ(calibration.correct(200, 0), 250);
}

TEST_F(AxisCalibrationTest, EndsThatMissTheAxisLimitsAreReportedAndExtended) {
    AxisCalibration& calibration = load("100 100\n500 400\n900 900 950\n", 0, 1000);
    EXPECT_EQ(messages, loadingLine() + "ERROR: First callibration point differs from min axis limit\n" +
                            "ERROR: Last callibration point differs from max axis limit\n" + pointsLine(3));
    EXPECT_DOUBLE_EQ(calibration.correct(50, 0), 100 + 400 * (50.0 - 100) / 300);
    EXPECT_DOUBLE_EQ(calibration.correct(1000, 1), 500 + 400 * (1000.0 - 400) / 550);
}

TEST_F(AxisCalibrationTest, MissingFileGivesAnEmptyTableSilently) {
    AxisCalibration calibration(dir.file("none.cal"), 0, 1000, 0, 1, 1.0);
    EXPECT_EQ(calibration.count, 0);
    EXPECT_EQ(calibration.correct(200, 0), 200);
    EXPECT_EQ(calibration.uncorrect(200, 0), 200);
}

TEST_F(AxisCalibrationTest, ReadingStopsAtAThousandRows) {
    std::string text;
    for (int k = 0; k < 1005; ++k) {
        text += std::to_string(k) + " " + std::to_string(k) + "\n";
    }
    EXPECT_EQ(load(text, 0, 999).count, 1000);
    EXPECT_EQ(messages, loadingLine() + pointsLine(1000));
}

TEST_F(AxisCalibrationTest, CTableInDegreesIsHeldInRadians) {
    AxisCalibration& calibration = load("0 0\n360 360\n", 0, 360, 0, 1, M_PI / 180);
    EXPECT_EQ(messages, loadingLine() + pointsLine(2));
    EXPECT_EQ(calibration.max, 360 * (M_PI / 180));
    EXPECT_EQ(calibration.rows[1].output, calibration.max);
    EXPECT_DOUBLE_EQ(calibration.correct(M_PI, 0.5), M_PI);
}

// The X table blended by Y: at each Y the position is the mix of the mappings through column 2 and
// column 3, weighted by where Y lies between otherMin and otherMax.
TEST_F(AxisCalibrationTest, BlendsTheTwoInputColumnsByTheOtherAxis) {
    const std::vector<double> out = {0, 300, 600, 1000};
    const std::vector<double> low = {0, 330, 640, 1000};
    const std::vector<double> high = {0, 280, 620, 1000};
    std::string text;
    for (size_t k = 0; k < out.size(); ++k) {
        text += std::to_string(out[k]) + " " + std::to_string(low[k]) + " " + std::to_string(high[k]) + "\n";
    }
    AxisCalibration& calibration = load(text, 0, 1000, 200, 1800);

    for (double y : {-100.0, 200.0, 600.0, 1000.0, 1800.0, 2500.0}) {
        double f = (std::clamp(y, 200.0, 1800.0) - 200) / 1600;
        for (double x : wanderingPositions(0, 1000)) {
            double expected = f * interpolate(high, out, x) + (1 - f) * interpolate(low, out, x);
            double sent = calibration.correct(x, y);
            ASSERT_NEAR(sent, expected, 1e-9) << x << " at " << y;
            ASSERT_NEAR(calibration.uncorrect(sent, y), x, 1e-12) << x << " at " << y;
        }
    }
}

TEST_F(AxisCalibrationTest, EmptyBlendingRangeUsesColumnTwoAlone) {
    AxisCalibration& calibration = load("0 0 0\n500 400 600\n1000 1000 1000\n", 0, 1000, 5, 5);
    EXPECT_DOUBLE_EQ(calibration.correct(200, 5), 250);
    EXPECT_DOUBLE_EQ(calibration.correct(200, 900), 250);
}

// Damaged files whose every number is finite: a table is either refused whole, with one line naming
// the file and why, and then leaves every position alone, or it corrects (and uncorrects) every
// position of its axis, at every position of the blending axis, to a finite number.
class AxisCalibrationFinite : public AxisCalibrationTest {
  protected:
    // Positions across min..max (without computing max - min, which may overflow) and the rows' own.
    std::vector<double> axisPositions() const {
        std::vector<double> positions;
        for (int k = 0; k <= 200; ++k) {
            double t = k / 200.0;
            positions.push_back(table->min * (1 - t) + table->max * t);
        }
        for (int k = 0; k < table->count; ++k) {
            positions.push_back(std::clamp(table->rows[k].inputLow, table->min, table->max));
            positions.push_back(std::clamp(table->rows[k].inputHigh, table->min, table->max));
        }
        return positions;
    }
    std::vector<double> blendingPositions() const {
        return {table->otherMin, table->otherMin / 2 + table->otherMax / 2, table->otherMax, -DBL_MAX,
                DBL_MAX};
    }
};

TEST_F(AxisCalibrationFinite, TablesThatCouldCorrectToNoFiniteNumberAreRefused) {
    const struct {
        const char* text;
        double min, max, otherMin, otherMax;
        const char* refusal;  // null: the table is used
    } cases[] = {
        {"0 0 0\n2147483647 500 490\n1000 1000 1000\n", -1000, 1000, -1e308, 260,
         "a range ends at -1e+308, beyond 1e+100"},
        {"0 0 0\n2147483647 500 490\n", -1000, 1e308, 0, 260, "a range ends at 1e+308, beyond 1e+100"},
        // A blending range whose width overflows.
        {"0 0\n1000 1000\n", 0, 1000, -1.7e308, 1.7e308, "a range ends at -1.7e+308, beyond 1e+100"},
        {"0 0 0\n500 400 600\n1000 1000 1000\n", 0, 1000, 260, -260, "the blending range runs backwards"},
        {"-1e308 -1e308\n1e308 1e308\n", 0, 1000, 0, 1, "it corrects 0 to nan, beyond 1e+100"},
        // A steep end interval extended across a long axis.
        {"0 0\n1 1e-300\n", 0, 1000, 0, 1, "it corrects 1000 to 1e+303, beyond 1e+100"},
        {"0 0\n1 4.9e-324\n2 1\n", -1, 2, 0, 1, "it corrects -1 to -inf, beyond 1e+100"},
        // Sound, however extreme: a steep interval only where the axis does not extend it, values at the
        // limit, rows out of order, ranges of no width.
        {"0 0\n1 4.9e-324\n2 1\n", 0, 2, 0, 1, nullptr},
        {"-1e100 -1e100 -1e100\n1e100 1e100 1e100\n", -1e100, 1e100, -1e100, 1e100, nullptr},
        {"0 0\n500 600\n400 300\n1000 1000\n", 0, 1000, 0, 1, nullptr},
        {"0 0\n1000 1000\n", 500, 500, 0, 1, nullptr},
        {"0 0 0\n500 400 600\n1000 1000 1000\n", 0, 1000, 5, 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        load(c.text, c.min, c.max, c.otherMin, c.otherMax);
        if (c.refusal) {
            EXPECT_THAT(messages, testing::EndsWith("Error: '" + path +
                                                    "' calibration table not used: " + c.refusal + "\n"));
            EXPECT_EQ(table->count, 0);
        } else {
            EXPECT_THAT(messages, testing::Not(testing::HasSubstr("not used")));
            EXPECT_GE(table->count, 2);
        }
        for (double b : blendingPositions()) {
            for (double a : axisPositions()) {
                double sent = table->correct(a, b);
                ASSERT_TRUE(std::isfinite(sent)) << a << " at " << b << " gives " << sent;
                ASSERT_TRUE(std::isfinite(table->uncorrect(sent, b))) << sent << " at " << b;
                ASSERT_TRUE(std::isfinite(table->uncorrect(a, b))) << a << " at " << b;
                if (c.refusal) {
                    ASSERT_EQ(sent, a);
                }
            }
        }
    }
}

}  // namespace
