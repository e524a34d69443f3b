// The "Dynamics" and "Interpolation" pages' bindings: the machine's speeds, the axes' accelerations, motor
// speeds and resonance filters, and the parameters of the spline and vector-blending interpolators. The
// frequency/torque tables and the maximum-speed entries of the Dynamics page are the frame's.
#include "settings/settings_binding_pages.h"

namespace bind_dynamics {
namespace {

using P = QorControlPrefs;

// Each row ties a widget, given by its name, to a preferences field, given as a pointer to member.
// The table therefore says where values live and holds none itself. A misspelt field stops the
// build, while a misspelt widget name is only a string and still compiles. No field is named by
// two rows here, and there is no custom row like the default work coordinate system's on the
// General Setup page, whose apply needs an earlier row's field to be stored first.
BindingTable dynamicsRows() {
    // The rule must suit the unit of the stored field: Plain shows the number as stored, as for
    // the rpm values and the edge angle, so swapping it for Length or Acceleration would make the
    // same typed number store another value. A flag row with a partner spreads one flag over two
    // radio buttons, the first standing for true and the partner for false. The two radio rows
    // near the end list only code 2: a stored spline_level of 2 selects spline_c2_radiobutton,
    // while 0 or 3 selects spline_c1_radiobutton and the next apply writes 1.
    return {
        // Speeds
        numberRow("home_speed_spinbutton", prefKey<&P::home_speed>(), BindRule::Speed),
        numberRow("manual_speed_spinbutton", prefKey<&P::manual_speed>(), BindRule::Speed),
        numberRow("start_speed_spinbutton", prefKey<&P::start_speed>(), BindRule::Speed),
        numberRow("stop_speed_spinbutton", prefKey<&P::stop_speed>(), BindRule::Speed),
        numberRow("rapids_start_speed_spinbutton", prefKey<&P::rapids_start_speed>(), BindRule::Speed),
        numberRow("rapids_stop_speed_spinbutton", prefKey<&P::rapids_stop_speed>(), BindRule::Speed),
        numberRow("home_rot_rel_speed_spinbutton", prefKey<&P::home_rot_rel_speed>(), BindRule::Percent),
        numberRow("min_diameter_spinbutton", prefKey<&P::min_diameter>(), BindRule::Length),
        numberRow("max_diameter_spinbutton", prefKey<&P::max_diameter>(), BindRule::Length),
        numberRow("min_diameter_speed_spinbutton", prefKey<&P::min_diameter_speed>(), BindRule::Speed),
        numberRow("max_diameter_speed_spinbutton", prefKey<&P::max_diameter_speed>(), BindRule::Speed),

        // Linear axes: accelerations in m/s^2 on screen
        numberRow("x_max_acc_spinbutton", prefKey<&P::x_max_acc>(), BindRule::Acceleration),
        numberRow("x_max_decel_spinbutton", prefKey<&P::x_max_decel>(), BindRule::Acceleration),
        numberRow("x_max_speed_rpm_spinbutton", prefKey<&P::x_max_rpm>(), BindRule::Plain),
        flagRow("x_resonance_filter_checkbutton", prefKey<&P::x_resonance_filter>()),
        numberRow("x_resonance_freq_spinbutton", prefKey<&P::x_resonance_rpm>(), BindRule::Plain),
        numberRow("x_resonance_bandwidth_spinbutton", prefKey<&P::x_resonance_bandwidth>(), BindRule::Plain),
        numberRow("y_max_acc_spinbutton", prefKey<&P::y_max_acc>(), BindRule::Acceleration),
        numberRow("y_max_decel_spinbutton", prefKey<&P::y_max_decel>(), BindRule::Acceleration),
        numberRow("y_max_speed_rpm_spinbutton", prefKey<&P::y_max_rpm>(), BindRule::Plain),
        flagRow("y_resonance_filter_checkbutton", prefKey<&P::y_resonance_filter>()),
        numberRow("y_resonance_freq_spinbutton", prefKey<&P::y_resonance_rpm>(), BindRule::Plain),
        numberRow("y_resonance_bandwidth_spinbutton", prefKey<&P::y_resonance_bandwidth>(), BindRule::Plain),
        numberRow("z_max_acc_spinbutton", prefKey<&P::z_max_acc>(), BindRule::Acceleration),
        numberRow("z_max_decel_spinbutton", prefKey<&P::z_max_decel>(), BindRule::Acceleration),
        numberRow("z_max_speed_rpm_spinbutton", prefKey<&P::z_max_rpm>(), BindRule::Plain),
        flagRow("z_resonance_filter_checkbutton", prefKey<&P::z_resonance_filter>()),
        numberRow("z_resonance_freq_spinbutton", prefKey<&P::z_resonance_rpm>(), BindRule::Plain),
        numberRow("z_resonance_bandwidth_spinbutton", prefKey<&P::z_resonance_bandwidth>(), BindRule::Plain),

        // Rotary axes: the C axis's acceleration is entered as stored
        numberRow("c_max_acc_spinbutton", prefKey<&P::c_max_acc>(), BindRule::Plain),
        numberRow("c_max_decel_spinbutton", prefKey<&P::c_max_decel>(), BindRule::Plain),
        numberRow("c_max_speed_rpm_spinbutton", prefKey<&P::c_max_rpm>(), BindRule::Plain),
        numberRow("a_max_speed_rpm_spinbutton", prefKey<&P::a_max_rpm>(), BindRule::Plain),
        numberRow("b_max_speed_rpm_spinbutton", prefKey<&P::b_max_rpm>(), BindRule::Plain),

        // Interpolation
        flagRow("spline_interp_radiobutton", prefKey<&P::spline_interpolator>())
            .partner("vector_blending_interp_radiobutton"),
        numberRow("filter_precision_spinbutton", prefKey<&P::filter_precision>(), BindRule::Length),
        numberRow("min_edge_angle_spinbutton", prefKey<&P::min_edge_angle>(), BindRule::Plain),
        numberRow("corner_delay_spinbutton", prefKey<&P::corner_delay>(), BindRule::Plain),
        flagRow("rel_speed_g0_radiobutton", prefKey<&P::rel_speed_rapids>())
            .partner("rel_speed_g1_radiobutton"),
        numberRow("smooth_tolerance_spinbutton", prefKey<&P::smooth_tolerance>(), BindRule::Length),
        numberRow("smooth_check_dist_spinbutton", prefKey<&P::smooth_check_dist>(), BindRule::Length),
        numberRow("smooth_level_spinbutton", prefKey<&P::smooth_level>(), BindRule::Integer),
        numberRow("round_corners_spinbutton", prefKey<&P::round_corners>(), BindRule::Plain),
        // Level C2 and quadratic curvature are the second choices; any other value is the first.
        radioRow(prefKey<&P::spline_level>(), {{"spline_c2_radiobutton", 2}})
            .fillOtherwise("spline_c1_radiobutton")
            .applyOtherwise(1),
        radioRow(prefKey<&P::curvature_mode>(), {{"curvature_quad_radiobutton", 2}})
            .fillOtherwise("curvature_linear_radiobutton")
            .applyOtherwise(1),
        numberRow("rapids_acc_time_spinbutton", prefKey<&P::rapids_acc_time>(), BindRule::Integer),
        numberRow("working_acc_time_spinbutton", prefKey<&P::working_acc_time>(), BindRule::Integer),
        flagRow("dynamic_wrk_acc_time_checkbutton", prefKey<&P::dynamic_wrk_acc_time>()),
        numberRow("edge_blend_precision_spinbutton", prefKey<&P::edge_blend_precision>(), BindRule::Integer),
        numberRow("curve_blend_precision_spinbutton", prefKey<&P::curve_blend_precision>(),
                  BindRule::Integer),
        numberRow("curve_blend_radius_spinbutton", prefKey<&P::curve_blend_max_radius>(), BindRule::Plain),
        flagRow("preadjust_speed_checkbutton", prefKey<&P::preadjust_speed>()),
        numberRow("vec_blend_accel_spinbutton", prefKey<&P::vec_blend_accel>(), BindRule::Acceleration),
        numberRow("interp_base_spinbutton", prefKey<&P::interp_base>(), BindRule::Length),
        numberRow("interp_factor_spinbutton", prefKey<&P::interp_factor>(), BindRule::Plain),
    };
}

}  // namespace
}  // namespace bind_dynamics

// Both pages share this one table, so a walk over its rows meets the widgets of the Dynamics and
// the Interpolation page alike. The result is a const reference: callers can read the rows but not
// adjust them for one dialog, and a change to a row belongs in dynamicsRows().
const BindingTable& dynamicsBindings() {
    // The rows are built on the first call and kept until the program ends; later calls skip
    // dynamicsRows(), and the language makes this first initialization happen once even if threads
    // race to it. One table is enough because it depends on no preferences record: fill and apply
    // reach the record through the binding site.
    static const BindingTable rows = bind_dynamics::dynamicsRows();
    // The reference stays valid after the return because the table is static; with a plain local
    // it would dangle.
    return rows;
}
