// The Tool Parameters bindings on the real settings dialog: the intensity groups' corrections, the tools'
// spindle speeds as fractions of their spindle's range, the ready inputs, tool 1's pressure travel, tool
// 3's entry angle, the second head, the tool-loaded input and the outputs switched off on pause.
#include <gtest/gtest.h>

#include "tests/dialogs/bind_pages_fixture.h"

#include <cmath>

namespace {

using bind_pages::BindCase;
using bind_pages::P;

using SettingsBindToolsGui = SettingsBindTest;

// Runs each row through fill, edit, apply and a second fill on its own fresh preferences, so no
// case depends on an earlier one. Several rows edit two widgets that belong together, such as a
// limit and its range, because the stored value depends on both. A lower limit has to be below its
// range: 5 with a range of 5 becomes 0, while 4 stays.
TEST_F(SettingsBindToolsGui, ToolRowsStoreAndShowAsThePartsSay) {
    // The preset may be nullptr, but the key check is called without a test and must be given.
    // Toggles take 1 or 0 as their number, and entries use the third field, so their 0 is a
    // filler. Shown values are in the display unit: a travel of 0.8 at 10 mm to the unit is 8 mm,
    // is stored as 5 and is shown again as 0.5.
    const std::vector<BindCase> cases = {
        {"a range of 0 stores 1",
         [](P& p) { p.intensity_range = 0; },
         {{"intensity_max_range_spinbutton", 0}},
         [](const P& p) { EXPECT_EQ(p.intensity_range, 1); },
         {{"intensity_max_range_spinbutton", 1}}},
        {"a lower limit equal to the range becomes 0",
         nullptr,
         {{"intensity_min_range_spinbutton", 5}, {"intensity_max_range_spinbutton", 5}},
         [](const P& p) { EXPECT_EQ(p.intensity_min_lim, 0); },
         {{"intensity_min_range_spinbutton", 0}}},
        {"a lower limit below the range stays",
         nullptr,
         {{"intensity_min_range_spinbutton", 4}, {"intensity_max_range_spinbutton", 5}},
         [](const P& p) { EXPECT_EQ(p.intensity_min_lim, 4); },
         {{"intensity_min_range_spinbutton", 4}}},
        {"the second spindle's and the second channel's groups alike",
         nullptr,
         {{"sp2_intensity_min_range_spinbutton", 9},
          {"sp2_intensity_max_range_spinbutton", 8},
          {"intensity_min_range2_spinbutton", 7},
          {"intensity_max_range2_spinbutton", 8}},
         [](const P& p) {
             // The two groups are corrected separately: 9 is not below its range of 8 and becomes
             // 0, while 7 is below 8 and stays.
             EXPECT_EQ(p.sp2_intensity_min_lim, 0);
             EXPECT_EQ(p.intensity_min_lim2, 7);
         },
         {}},
        {"tool 2 forced on the second spindle",
         [](P& p) { p.sp2_intensity_range = 24000; },
         {{"sp2_tool2_checkbutton", 1},
          {"tool2_force_spindle_checkbutton", 1},
          {"tool2_spindle_speed_spinbutton", 12000}},
         [](const P& p) {
             // Spindles are numbered from 0 in the record, so 1 is the second spindle.
             EXPECT_EQ(p.tool_spindle_nr[2], 1);
             // A speed is stored as a fraction of its own spindle's range, here 12000 / 24000 =
             // 0.5. On the first spindle the range applied in the same pass is the divisor, so 100
             // with a new range of 400 gives 0.25. Changing the range alone rescales the fraction
             // too: 0.5 shown as 50 becomes 50 / 200 = 0.25, and the page still shows 50.
             EXPECT_EQ(p.tool_intensity[2], 0.5);
         },
         {{"tool2_spindle_speed_spinbutton", 12000}, {"tool2_force_spindle_checkbutton", 1}}},
        {"tool 2 not forced",
         [](P& p) {
             p.sp2_intensity_range = 24000;
             p.tool_spindle_nr[2] = 1;
             // The preset is a valid fraction, so the -1.0 expected below must come from the
             // cleared check. That value marks a tool without a forced speed, which 0 could not do
             // since it is a fraction itself.
             p.tool_intensity[2] = 0.5;
         },
         {{"tool2_force_spindle_checkbutton", 0}},
         [](const P& p) { EXPECT_EQ(p.tool_intensity[2], -1.0); },
         {{"tool2_force_spindle_checkbutton", 0}}},
        {"a speed on the first spindle divides by the range the same apply stores",
         [](P& p) { p.tool_intensity[1] = 0.5; },
         {{"intensity_max_range_spinbutton", 400}, {"tool1_spindle_speed_spinbutton", 100}},
         [](const P& p) { EXPECT_EQ(p.tool_intensity[1], 0.25); },
         {{"tool1_spindle_speed_spinbutton", 100}}},
        {"a new range alone keeps the speed shown",
         [](P& p) { p.tool_intensity[1] = 0.5; },
         {{"intensity_max_range_spinbutton", 200}},
         [](const P& p) { EXPECT_EQ(p.tool_intensity[1], 0.25); },
         {{"tool1_spindle_speed_spinbutton", 50}}},
        {"8 mm of pressure travel is held to 5 mm",
         [](P& p) { p.length_units = 10; },
         {{"tool1_enable_z_pressure_checkbutton", 1}, {"tool1_z_pressure_range_spinbutton", 0.8}},
         [](const P& p) { EXPECT_EQ(p.tool_z_pressure_range[1], 5.0); },
         {{"tool1_z_pressure_range_spinbutton", 0.5}, {"tool1_enable_z_pressure_checkbutton", 1}}},
        {"0.1 in of pressure travel",
         [](P& p) { p.length_units = 25.4; },
         {{"tool1_enable_z_pressure_checkbutton", 1}, {"tool1_z_pressure_range_spinbutton", 0.1}},
         [](const P& p) { EXPECT_NEAR(p.tool_z_pressure_range[1], 2.54, 1e-12); },
         {{"tool1_z_pressure_range_spinbutton", 0.1}}},
        {"a stored travel beyond 5 mm comes back at 5",
         [](P& p) { p.tool_z_pressure_range[1] = 8; },
         {},
         [](const P& p) { EXPECT_EQ(p.tool_z_pressure_range[1], 5.0); },
         {}},
        {"pressure travel off",
         [](P& p) { p.tool_z_pressure_range[1] = 2; },
         {{"tool1_enable_z_pressure_checkbutton", 0}},
         [](const P& p) { EXPECT_EQ(p.tool_z_pressure_range[1], 0.0); },
         {{"tool1_enable_z_pressure_checkbutton", 0}}},
        {"an entry angle of 45 degrees",
         nullptr,
         {{"tool3_entry_angle_spinbutton", 45}},
         [](const P& p) { EXPECT_NEAR(p.tool_entry_angle[3], M_PI / 4, 1e-15); },
         {{"tool3_entry_angle_spinbutton", 45}}},
        // The widget offers -60 to 60 degrees, so 90 is held at 60.
        {"an entry angle of 90 degrees",
         nullptr,
         {{"tool3_entry_angle_spinbutton", 90}},
         [](const P& p) { EXPECT_NEAR(p.tool_entry_angle[3], M_PI / 3, 1e-15); },
         {}},
        {"0.5 rad shows about 28.648 degrees",
         [](P& p) { p.tool_entry_angle[3] = 0.5; },
         {},
         [](const P& p) { EXPECT_EQ(p.tool_entry_angle[3], 0.5); },
         {{"tool3_entry_angle_spinbutton", 0.5 * 180 / M_PI}}},
        {"tool 5's ready input off",
         [](P& p) {
             // The state is preset to false, the opposite of what is expected afterwards, to show
             // that switching the input off resets it.
             p.tool_ready_input[5] = 12;
             p.tool_ready_input_status[5] = false;
         },
         {{"tool5_enable_ready_input_checkbutton", 0}},
         [](const P& p) {
             EXPECT_EQ(p.tool_ready_input[5], -1);
             // With no input in use the state goes back to true, so the next opening shows the
             // state check on and the number at 0.
             EXPECT_TRUE(p.tool_ready_input_status[5]);
         },
         {{"tool5_ready_input_spinbutton", 0}, {"tool5_ready_input_state_checkbutton", 1}}},
        {"tool 5's ready input 7, active low",
         nullptr,
         {{"tool5_enable_ready_input_checkbutton", 1},
          {"tool5_ready_input_spinbutton", 7},
          {"tool5_ready_input_state_checkbutton", 0}},
         [](const P& p) {
             EXPECT_EQ(p.tool_ready_input[5], 7);
             // While the input is in use, the state check is stored as it stands, and active low
             // is false.
             EXPECT_FALSE(p.tool_ready_input_status[5]);
         },
         {{"tool5_enable_ready_input_checkbutton", 1},
          {"tool5_ready_input_spinbutton", 7},
          {"tool5_ready_input_state_checkbutton", 0}}},
        {"outputs off on pause: every separator becomes ';'",
         nullptr,
         {{"on_pause_disable_outputs_entry", 0, "1, 2-5"}},
         [](const P& p) { EXPECT_STREQ(p.on_pause_disable_outputs, "1; 2;5"); },
         {{"on_pause_disable_outputs_entry", 0, "1; 2;5"}}},
        {"tool-loaded check off",
         [](P& p) { p.check_tool_loaded_input = 4; },
         {{"check_tool_loaded_checkbutton", 0}},
         [](const P& p) { EXPECT_EQ(p.check_tool_loaded_input, -1); },
         {{"check_tool_loaded_checkbutton", 0}}},
        {"the tool-loaded input is cut, not rounded",
         nullptr,
         {{"check_tool_loaded_checkbutton", 1}, {"tool_loaded_input_spinbutton", 12.7}},
         [](const P& p) { EXPECT_EQ(p.check_tool_loaded_input, 12); },
         {{"check_tool_loaded_checkbutton", 1}, {"tool_loaded_input_spinbutton", 12}}},
        {"interpolated intensity on the intensity output",
         nullptr,
         {{"interp_intensity_checkbutton", 1}, {"intensity_output_spinbutton", 3}},
         [](const P& p) { EXPECT_EQ(p.interp_intensity_axis, 3); },
         {{"interp_intensity_checkbutton", 1}}},
        {"interpolated intensity off",
         [](P& p) { p.interp_intensity_axis = 2; },
         {{"interp_intensity_checkbutton", 0}},
         [](const P& p) { EXPECT_EQ(p.interp_intensity_axis, -1); },
         {{"interp_intensity_checkbutton", 0}}},
        {"only tools 4 and 5 use the second head",
         [](P& p) {
             // All five tools start with both flags set, so every flag found clear afterwards was
             // cleared by the apply.
             for (int tool = 1; tool <= 5; ++tool) {
                 p.tool_use_2nd_head[tool] = p.tool_use_both_heads[tool] = true;
             }
         },
         {{"tool5_use_both_heads_checkbutton", 0}},
         [](const P& p) {
             // No edit touches tools 1 to 3, yet applying the page clears their flags, so a record
             // that had them set does not come back unchanged.
             for (int tool = 1; tool <= 3; ++tool) {
                 EXPECT_FALSE(p.tool_use_2nd_head[tool] || p.tool_use_both_heads[tool]) << tool;
             }
             // Tool 4 keeps both preset flags. Tool 5 loses just the one whose check was switched
             // off, which shows that the two flags are stored independently.
             EXPECT_TRUE(p.tool_use_2nd_head[4] && p.tool_use_both_heads[4] && p.tool_use_2nd_head[5]);
             EXPECT_FALSE(p.tool_use_both_heads[5]);
         },
         {{"tool4_use_2nd_head_checkbutton", 1}, {"tool5_use_both_heads_checkbutton", 0}}},
        {"the head's record and a tool's outputs by number",
         nullptr,
         {{"head_output_spinbutton", 9},
          {"head_down_delay_spinbutton", 150},
          {"tool4_activate2_output_spinbutton", 21},
          {"tool4_deactivate1_delay_spinbutton", 30},
          {"tool2_x_offset_spinbutton", 12.5},
          {"spindle_ccw_radiobutton", 1}},
         [](const P& p) {
             // Tool index 0 holds the head's own output and delay, and the tools follow under
             // their own numbers. The second index is the number in the widget's name: activate2
             // of tool 4 is [4][2] and deactivate1 is [4][1].
             EXPECT_EQ(p.tool_activate_output[0][0], 9);
             EXPECT_EQ(p.tool_activate_delay[0][0], 150.0);
             EXPECT_EQ(p.tool_activate_output[4][2], 21);
             EXPECT_EQ(p.tool_deactivate_delay[4][1], 30.0);
             EXPECT_EQ(p.tool_offset[2].x, 12.5);
             // The direction is a single flag, and choosing counter-clockwise stores false.
             EXPECT_FALSE(p.spindle_default_direction);
         },
         {{"tool4_activate2_output_spinbutton", 21}, {"spindle_ccw_radiobutton", 1}}},
    };
    // A misspelt widget name fails its case but does not end the run: the assertion in set or
    // expectShown leaves that helper alone, and the remaining steps and cases still follow.
    runCases(cases);
}

TEST_F(SettingsBindToolsGui, PageShownFromTheDefaults) {
    // GTK counts notebook pages from 0, so 2 is the third page. The number has to follow if pages
    // are inserted or reordered before it.
    savePageImages({{2, "settings_dialog_tools.png"}});
}

}  // namespace
