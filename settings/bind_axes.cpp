// The bindings of the "Axis Parameters" page: each axis drive's wiring and gearing, the gantry and
// second-head axes, the rotation limits of the tool-orientation axes and the homing sequence.
#include "settings/bind_io_ranges.h"
#include "settings/settings_binding_pages.h"

#include <cmath>

namespace axis_bindings {
namespace {

using P = QorControlPrefs;

// A rotation limit above this many degrees is the custom one, between its minimum and maximum angles.
constexpr double kCustomLimitAbove = 360;

// The button of exactly the stored limit; else the custom one (the last code) for a limit above a
// turn, or the no-limit one.
void fillRotationLimit(BindingSite& site) {
    const double limit = site.doubleKey();
    const char* shown = limit > kCustomLimitAbove ? site.row.codes.back().widget : site.row.otherwiseName;
    for (const RadioCode& code : site.row.codes) {
        if (code.code == limit) {
            shown = code.widget;
        }
    }
    site.setActive(shown, true);
}

// Drive numbers go up to 12 (the A gantry's) where the spin buttons stop at 9.
Binding driveRow(const char* spin, PrefKey key, BindRule rule = BindRule::Integer) {
    return withFill(numberRow(spin, key, rule), fillWholeNumber);
}

// The encoder's counts per turn carry its direction in their sign.
constexpr const char* kEncoderDirection = "c_fb_enc_dir_checkbutton";

void fillEncoderResolution(BindingSite& site) {
    const double counts = site.intKey();
    site.showSpin(site.row.widget.pattern, std::fabs(counts));
    site.setActive(kEncoderDirection, counts < 0);
}

void applyEncoderResolution(BindingSite& site) {
    const int counts = settings_rules::spinInt(site.spinValue(site.row.widget.pattern));
    site.intKey() = site.isActive(kEncoderDirection) ? -counts : counts;
}

// The check button only tells whether X has a measured rotor position: off clears it, on keeps every
// position as the rotor-position button measured it.
void fillFineTune(BindingSite& site) {
    site.setActive(site.row.widget.pattern, site.intKey() >= 0);
}

void applyFineTune(BindingSite& site) {
    if (!site.isActive(site.row.widget.pattern)) {
        site.intKey() = -1;
    }
}

// The rows of every axis frame: drive number, direction, home sensor input and level.
#define QOR_AXIS_WIRING_ROWS(axis)                                                        \
    driveRow(#axis "_drive_spinbutton", prefKey<&P::axis##_drive>()),                     \
        flagRow(#axis "_inv_dir_checkbutton", prefKey<&P::axis##_invert_dir>()),          \
        numberRow(#axis "_homesensor_input_spinbutton", prefKey<&P::axis##_home_input>(), \
                  BindRule::Integer),                                                     \
        flagRow(#axis "_homesensor_on_state_checkbutton", prefKey<&P::axis##_home_on_state>())

// Steps and microsteps per motor turn.
#define QOR_AXIS_STEP_ROWS(axis)                                                                    \
    numberRow(#axis "_turn_steps_spinbutton", prefKey<&P::axis##_turn_steps>(), BindRule::Integer), \
        numberRow(#axis "_microsteps_spinbutton", prefKey<&P::axis##_microsteps>(), BindRule::Integer)

// A linear axis: its travel per motor turn.
#define QOR_LINEAR_AXIS_ROWS(axis)                        \
    QOR_AXIS_WIRING_ROWS(axis), QOR_AXIS_STEP_ROWS(axis), \
        numberRow(#axis "_turn_dist_spinbutton", prefKey<&P::axis##_turn_dist>(), BindRule::Length)

// A second-head linear axis also has its limits and home position.
#define QOR_SECOND_HEAD_AXIS_ROWS(axis)                                                        \
    QOR_LINEAR_AXIS_ROWS(axis),                                                                \
        numberRow(#axis "_min_spinbutton", prefKey<&P::axis##_min_limit>(), BindRule::Length), \
        numberRow(#axis "_home_spinbutton", prefKey<&P::axis##_home_pos>(), BindRule::Length), \
        numberRow(#axis "_max_spinbutton", prefKey<&P::axis##_max_limit>(), BindRule::Length)

// A rotary axis: gear ratio and angles in degrees, stored as shown.
#define QOR_ROTARY_AXIS_ROWS(axis)                                                                      \
    QOR_AXIS_WIRING_ROWS(axis), QOR_AXIS_STEP_ROWS(axis),                                               \
        numberRow(#axis "_trans_ratio_spinbutton", prefKey<&P::axis##_trans_ratio>(), BindRule::Plain), \
        numberRow(#axis "_min_angle_spinbutton", prefKey<&P::axis##_min_angle>(), BindRule::Plain),     \
        numberRow(#axis "_home_angle_spinbutton", prefKey<&P::axis##_home_angle>(), BindRule::Plain),   \
        numberRow(#axis "_max_angle_spinbutton", prefKey<&P::axis##_max_angle>(), BindRule::Plain)

BindingTable axisRows() {
    return {
        QOR_LINEAR_AXIS_ROWS(x),
        QOR_LINEAR_AXIS_ROWS(y),
        QOR_LINEAR_AXIS_ROWS(z),
        QOR_SECOND_HEAD_AXIS_ROWS(x2),
        QOR_SECOND_HEAD_AXIS_ROWS(y2),
        QOR_SECOND_HEAD_AXIS_ROWS(z2),

        // Gantry axes U/V and W
        QOR_AXIS_WIRING_ROWS(uv),
        radioRow(prefKey<&P::gantry_master_axis>(),
                 {{"u_gantry_radiobutton", 'X'}, {"v_gantry_radiobutton", 'Y'}})
            .fillOtherwise("v_gantry_radiobutton")
            .applyOtherwise('Y'),
        optionalRow("enable_uv_align_output_checkbutton", "uv_align_output_spinbutton",
                    prefKey<&P::gantry_align_output>()),
        numberRow("gantry_align_offset_spinbutton", prefKey<&P::gantry_align_offset>(), BindRule::Length),
        QOR_AXIS_WIRING_ROWS(w),
        optionalRow("enable_w_align_output_checkbutton", "w_align_output_spinbutton",
                    prefKey<&P::wz_align_output>()),
        numberRow("w_align_offset_spinbutton", prefKey<&P::wz_align_offset>(), BindRule::Length),

        // Rotary axes C, C2, A and B
        QOR_ROTARY_AXIS_ROWS(c),
        withFill(radioRow(prefKey<&P::c_rot_limit>(), {{"rot_limit_360_radiobutton", -360},
                                                       {"rot_limit_180_radiobutton", -180},
                                                       {"rot_limit_posit180_radiobutton", 180},
                                                       {"rot_limit_posit360_radiobutton", 360},
                                                       {"rot_limit_custom_radiobutton", 720}})
                     .fillOtherwise("rot_no_limit_radiobutton")
                     .applyOtherwise(0),
                 fillRotationLimit),
        flagRow("c_toolchange_reset_home_checkbutton", prefKey<&P::c_axis_toolchange_reset_home>()),
        flagRow("c_use_encoder_checkbutton", prefKey<&P::c_use_encoder_fb>()),
        customRow("c_encoder_res_spinbutton", BoundKind::Spin, prefKey<&P::c_fb_encoder_res>(),
                  fillEncoderResolution, applyEncoderResolution)
            .uses(kEncoderDirection, BoundKind::Toggle),
        QOR_ROTARY_AXIS_ROWS(c2),
        withFill(radioRow(prefKey<&P::c2_rot_limit>(), {{"c2_limit_custom_radiobutton", 720}})
                     .fillOtherwise("c2_no_limit_radiobutton")
                     .applyOtherwise(0),
                 fillRotationLimit),
        QOR_ROTARY_AXIS_ROWS(a),
        flagRow("enable_a_gantry_checkbutton", prefKey<&P::enable_a_gantry>()),
        driveRow("a_gantry_drive_spinbutton", prefKey<&P::a_gantry_ib_drive>(), BindRule::Truncated),
        numberRow("a_gantry_homesensor_spinbutton", prefKey<&P::a_gantry_home_input>(), BindRule::Truncated),
        numberRow("a_gantry_align_offset_spinbutton", prefKey<&P::a_gantry_align_offset>(), BindRule::Plain),
        flagRow("a_gantry_inv_dir_checkbutton", prefKey<&P::a_gantry_inv_dir>()),
        QOR_ROTARY_AXIS_ROWS(b),

        // Homing
        textRow("homing_seq_entry", prefKey<&P::homing_seq>()),
        customRow("fine_tune_home_checkbutton", BoundKind::Toggle, prefKey<&P::x_home_rotor_pos>(),
                  fillFineTune, applyFineTune),
    };
}

#undef QOR_AXIS_WIRING_ROWS
#undef QOR_AXIS_STEP_ROWS
#undef QOR_LINEAR_AXIS_ROWS
#undef QOR_SECOND_HEAD_AXIS_ROWS
#undef QOR_ROTARY_AXIS_ROWS

}  // namespace
}  // namespace axis_bindings

const BindingTable& axisParameterBindings() {
    static const BindingTable rows = axis_bindings::axisRows();
    return rows;
}
