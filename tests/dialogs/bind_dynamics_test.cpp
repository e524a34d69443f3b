// The Dynamics and Interpolation bindings on the real settings dialog: speeds in m/min, linear axes'
// accelerations in m/s^2 while the C axis's stays as stored, percentages, the spline level and the
// curvature mode.
#include <gtest/gtest.h>

#include "tests/dialogs/bind_pages_fixture.h"

namespace {

using bind_pages::BindCase;
using bind_pages::P;

using SettingsBindDynamicsGui = SettingsBindTest;

// Each case gives its name, the record's preparation, the widgets to set, the check of the record
// and the widgets expected afterwards. An empty edit list tests what showing and applying alone
// do: a spline level of 3 comes back as 1.
TEST_F(SettingsBindDynamicsGui, DynamicsRowsStoreAndShowAsThePartsSay) {
    const std::vector<BindCase> cases = {
        {"2.5 m/s2 on X is 2500 mm/s2, on C 2.5 as entered",
         nullptr,
         {{"x_max_acc_spinbutton", 2.5}, {"c_max_acc_spinbutton", 2.5}, {"z_max_decel_spinbutton", 1.5}},
         [](const P& p) {
             // X and Z are multiplied by 1000, so 1.5 becomes 1500, while C passes through
             // unchanged. Giving X and C the same 2.5 shows that the rule belongs to the row.
             EXPECT_EQ(p.x_max_acc, 2500.0);
             EXPECT_EQ(p.c_max_acc, 2.5);
             EXPECT_EQ(p.z_max_decel, 1500.0);
         },
         {{"x_max_acc_spinbutton", 2.5}, {"c_max_acc_spinbutton", 2.5}}},
        {"3 m/min is 50 mm/s, 25 % is 0.25",
         nullptr,
         {{"home_speed_spinbutton", 3}, {"home_rot_rel_speed_spinbutton", 25}},
         [](const P& p) {
             // 3 m/min is 3 * 1000 / 60 = 50 mm/s, compared with a tolerance because such factors
             // can round; 25 / 100 is exactly 0.25.
             EXPECT_NEAR(p.home_speed, 50.0, 1e-12);
             EXPECT_EQ(p.home_rot_rel_speed, 0.25);
         },
         {{"home_speed_spinbutton", 3}, {"home_rot_rel_speed_spinbutton", 25}}},
        {"a spline level of 3 shows C1 and stores 1",
         [](P& p) { p.spline_level = 3; },
         {},
         [](const P& p) { EXPECT_EQ(p.spline_level, 1); },
         {{"spline_c1_radiobutton", 1}}},
        {"level C2 and linear curvature",
         nullptr,
         {{"spline_c2_radiobutton", 1}, {"curvature_linear_radiobutton", 1}},
         [](const P& p) {
             // The chosen button is stored as a number: C2 as level 2, linear as mode 1, and
             // quadratic in the next case as mode 2.
             EXPECT_EQ(p.spline_level, 2);
             EXPECT_EQ(p.curvature_mode, 1);
         },
         {{"spline_c2_radiobutton", 1}, {"curvature_linear_radiobutton", 1}}},
        {"quadratic curvature",
         [](P& p) { p.curvature_mode = 1; },
         {{"curvature_quad_radiobutton", 1}},
         [](const P& p) { EXPECT_EQ(p.curvature_mode, 2); },
         {{"curvature_quad_radiobutton", 1}}},
        {"vector blending, G1 relative speeds, lengths in cm",
         [](P& p) {
             // Both flags start true, so the chosen buttons have to clear them; starting from
             // false, the check could pass without anything being written.
             p.length_units = 10;
             p.spline_interpolator = p.rel_speed_rapids = true;
         },
         {{"vector_blending_interp_radiobutton", 1},
          {"rel_speed_g1_radiobutton", 1},
          {"filter_precision_spinbutton", 0.5},
          {"vec_blend_accel_spinbutton", 1.5}},
         [](const P& p) {
             // The display unit affects the length only: 0.5 cm is stored as 5 mm, but 1.5 m/s^2
             // is 1500 whatever the unit.
             EXPECT_FALSE(p.spline_interpolator || p.rel_speed_rapids);
             EXPECT_EQ(p.filter_precision, 5.0);
             EXPECT_EQ(p.vec_blend_accel, 1500.0);
         },
         {{"vector_blending_interp_radiobutton", 1}, {"filter_precision_spinbutton", 0.5}}},
    };
    runCases(cases);
}

TEST_F(SettingsBindDynamicsGui, PagesShownFromTheDefaults) {
    savePageImages({{3, "settings_dialog_dynamics.png"}, {4, "settings_dialog_interpolation.png"}});
}

}  // namespace
