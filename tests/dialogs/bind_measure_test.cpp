// The bindings of the measuring and spindle-current frames on the real settings dialog: the cycles'
// optional signals, speeds and lengths, and the set-up script longer than its entry.
#include <gtest/gtest.h>

#include "tests/dialogs/bind_io_fixture.h"

#include <cstdio>
#include <string>

namespace {

using P = QorControlPrefs;

class SettingsBindMeasureGui : public BindPagesTest {};

TEST_F(SettingsBindMeasureGui, PageCases) {
    runCases({
        {"a ready input off stores -1 and opens unchecked at 0",
         [](P& p) { p.tool_measuring_ready_input = 6; },
         [](BindPagesTest& t) {
             EXPECT_TRUE(t.isActive("toolmeasuring_ready_input_active_checkbutton"));
             EXPECT_EQ(t.spinValue("toolmeasuring_ready_input_spinbutton"), 6);
             t.setActive("toolmeasuring_ready_input_active_checkbutton", false);
         },
         [](const P& p) { EXPECT_EQ(p.tool_measuring_ready_input, -1); },
         [](BindPagesTest& t) {
             // The stored -1 is not shown as a number here: the check carries the off state and
             // the spin button falls back to 0.
             EXPECT_FALSE(t.isActive("toolmeasuring_ready_input_active_checkbutton"));
             EXPECT_EQ(t.spinValue("toolmeasuring_ready_input_spinbutton"), 0);
         }},
        {"an output of 0 shows checked at 0", [](P& p) { p.radius_measuring_enable_output = 0; },
         [](BindPagesTest& t) {
             // 0 is a valid output number, so being in use must be told from -1 and not from a
             // value being non-zero.
             EXPECT_TRUE(t.isActive("radius_measuring_enable_output_active_checkbutton"));
             EXPECT_EQ(t.spinValue("radius_measuring_enable_output_spinbutton"), 0);
         },
         [](const P& p) { EXPECT_EQ(p.radius_measuring_enable_output, 0); }, nullptr},
        {"an approach input checked stores its number", nullptr,
         [](BindPagesTest& t) {
             t.setActive("thickmeasuring_approach_input_active_checkbutton", true);
             t.setSpin("thickmeasuring_approach_input_spinbutton", 33);
         },
         [](const P& p) { EXPECT_EQ(p.mat_thick_measuring_approach_input, 33); }, nullptr},
        {"1.2 m/min stores 20 mm/s", nullptr,
         [](BindPagesTest& t) { t.setSpin("thickmeasuring_speed_spinbutton", 1.2); },
         [](const P& p) { EXPECT_DOUBLE_EQ(p.mat_thick_measuring_speed, 20); },
         [](BindPagesTest& t) { EXPECT_DOUBLE_EQ(t.spinValue("thickmeasuring_speed_spinbutton"), 1.2); }},
        {"in inches a start X is a length and a start A degrees as shown",
         [](P& p) { p.length_units = 25.4; },
         [](BindPagesTest& t) {
             // With 25.4 mm to the unit, the X start of 2 is stored as 50.8 and the travel of 1 as
             // 25.4. The A start is an angle, so its 45 must skip the conversion.
             t.setSpin("radius_measuring_start_x_spinbutton", 2);
             t.setSpin("radius_measuring_start_a_spinbutton", 45);
             t.setSpin("auto_g54z_travel_spinbutton", 1);
         },
         [](const P& p) {
             EXPECT_EQ(p.radius_measuring_start_x, 50.8);
             EXPECT_EQ(p.radius_measuring_start_a, 45);
             EXPECT_EQ(p.auto_g54z_max_travel, 25.4);
         },
         nullptr},
        {"the spindle-current check of tool 5 is tool record 5", nullptr,
         [](BindPagesTest& t) {
             // The number in the widget's name is the record's index with no shift. Record 4 is
             // checked as well, so that an index off by one would be noticed.
             t.setActive("tool5_limit_spindle_current_checkbutton", false);
             t.setSpin("sp2_current_offset_spinbutton", -12);
         },
         [](const P& p) {
             EXPECT_FALSE(p.tool_limit_spindle_current[5]);
             EXPECT_TRUE(p.tool_limit_spindle_current[4]);
             EXPECT_EQ(p.sp2_current_offset, -12);
         },
         nullptr},
        {"a set-up script longer than its entry's 80 characters is kept",
         [](P& p) {
             // The script is preset in the record because the entry cannot hold it: it shows 80 of
             // the 200 characters. Apply must not write that shortened text back, or opening the
             // dialog and applying it would destroy the rest of the script.
             std::snprintf(p.measure_setup_script, sizeof p.measure_setup_script, "%s",
                           std::string(200, 's').c_str());
         },
         [](BindPagesTest& t) { EXPECT_EQ(t.textOf("measure_setup_script_entry").size(), 80u); },
         [](const P& p) { EXPECT_EQ(std::string(p.measure_setup_script), std::string(200, 's')); }, nullptr},
    });
}

}  // namespace
