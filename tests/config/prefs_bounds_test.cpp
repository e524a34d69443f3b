// Values that later code uses as counts, indexes or divisors keep their ranges, and numbers that are
// no finite number never reach a field: both are refused on load with one warning, the field keeping
// its value.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "config/axis_calibration.h"
#include "config/qorcontrol_prefs.h"
#include "tests/config/attribute_rows.h"
#include "tests/support/temp_dir.h"

namespace {

// The value text the record writes for key (at index), or "" when it writes none.
std::string writtenValue(const QorControlPrefs& prefs, const std::string& key, int index) {
    for (const AttributeRow& row : rowsOf(*prefs.write_attributes())) {
        if (row.name == key && row.index == index) {
            return row.value;
        }
    }
    return "";
}

// stderr of reading one attribute into prefs.
std::string readOne(QorControlPrefs& prefs, const AttributeRow& row) {
    storable_attr_list list;
    appendRows(list, {row});
    testing::internal::CaptureStderr();
    prefs.read_attributes(list);
    return testing::internal::GetCapturedStderr();
}

TEST(PrefsBounds, CountsIndexesAndDivisorsOutsideTheirRangesAreRefused) {
    const struct {
        const char* key;
        int index;
        long long low, high;
        int refusedAs;  // the field after a refusal: its default, or 0 for keys a file clears
    } keys[] = {
        {"tool_n_outputs", 1, 0, 3, 1},         {"tool_spindle_nr", 4, 0, 1, 0},
        {"default_coordsys", -1, 0, 6, 0},      {"alarm_req_tool", 3, -1, 5, 0},
        {"log_func_input_a", 0, 0, 2000, 0},    {"log_func_input_b", 9, 0, 2000, 0},
        {"log_func_input_f", 5, 0, 13, 0},      {"n_vacuum_areas", -1, 0, 12, 0},
        {"qorbus_udp_ncards", -1, 0, 10, 1},    {"x_turn_steps", -1, 1, INT_MAX, 512},
        {"c2_turn_steps", -1, 1, INT_MAX, 512}, {"y_microsteps", -1, 1, INT_MAX, 4},
        {"z2_microsteps", -1, 1, INT_MAX, 4},   {"c_fb_encoder_res", -1, -INT_MAX, INT_MAX, 1024},
    };
    for (const auto& k : keys) {
        for (long long value : {k.low - 1, k.low, k.high, k.high + 1}) {
            if (value < INT_MIN || value > INT_MAX) {
                continue;
            }
            const std::string what = std::string(k.key) + " " + std::to_string(value);
            const bool inRange = value >= k.low && value <= k.high;
            QorControlPrefs prefs;
            std::string messages = readOne(prefs, {k.key, "int", std::to_string(value), k.index});
            std::string expected = "warning: \"" + std::string(k.key) + "\" - value " +
                                   std::to_string(value) + " outside " + std::to_string(k.low) + ".." +
                                   std::to_string(k.high) + "\n";
            EXPECT_EQ(messages, inRange ? "" : expected) << what;
            EXPECT_EQ(writtenValue(prefs, k.key, k.index), std::to_string(inRange ? value : k.refusedAs))
                << what;
        }
    }
}

TEST(NonFinite, DoublesAndPointsThatAreNoFiniteNumberAreRefused) {
    const QorControlPrefs defaults;
    for (const char* text : {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e309", "-1e400"}) {
        QorControlPrefs prefs;
        EXPECT_EQ(readOne(prefs, {"x_max_acc", "double", text}),
                  "warning: \"x_max_acc\" - value \"" + std::string(text) + "\" is no finite number\n");
        EXPECT_EQ(prefs.x_max_acc, defaults.x_max_acc) << text;

        const std::string point = std::string("(1,") + text + ",2)";
        EXPECT_EQ(readOne(prefs, {"home_pos", "point3d", point}),
                  "warning: \"home_pos\" - value \"" + point + "\" is no finite number\n");
        EXPECT_EQ(prefs.home_pos.x, 0) << point << ": nothing of a refused point is taken";
    }
    QorControlPrefs prefs;
    EXPECT_EQ(readOne(prefs, {"x_max_acc", "double", "1e308"}), "");
    EXPECT_EQ(prefs.x_max_acc, 1e308);
}

TEST(NonFinite, CalibrationRowsThatAreNoFiniteNumberAreRefused) {
    testsupport::TempDir dir;
    const std::string path = dir.file("x.cal");
    // A first row of NaN used to be taken and then refuse every later row as out of order.
    ASSERT_TRUE(testsupport::writeFile(path, "nan 0\n0 0\n500 400 inf\n500 450\n1e309 900\n1000 1000\n"));
    testing::internal::CaptureStderr();
    AxisCalibration calibration(path, 0, 1000, 0, 1, 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Loading '" + path +
                  "' axis callibration file\n"
                  "Error: Table row 0 holds a value that is no finite number\n"
                  "Error: Table row 1 holds a value that is no finite number\n"
                  "Error: Table row 2 holds a value that is no finite number\n"
                  "'" +
                  path + "' callibration table has 3 points\n");
    ASSERT_EQ(calibration.count, 3);
    EXPECT_DOUBLE_EQ(calibration.correct(225, 0), 250);
}

}  // namespace
