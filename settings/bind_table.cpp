// The "Table Dimensions" page's bindings: the table limits, the home, park and program-transformation
// settings, the tool working areas, the camera window and the material roll.
#include "settings/settings_binding_pages.h"

namespace bind_table {
namespace {

using P = QorControlPrefs;

// The three names are shared by fillParkMode, applyParkMode and the park row in tableRows. Keeping
// them in one place matters because a widget renamed in one of these and not in the others would
// still compile.
constexpr const char* kParkHome = "park_home_radiobutton";
constexpr const char* kParkStatic = "park_static_radiobutton";
constexpr const char* kParkDynamic = "park_dynamic_radiobutton";

// Three park modes held in two flags: a dynamic park wins over a static one.
void fillParkMode(BindingSite& site) {
    // The order of the tests settles the case of both flags being set: auto_park 1 with
    // dynamic_park 1 picks the dynamic button. With both at 0 the home button is picked, so home
    // needs no flag of its own.
    const char* mode = site.prefs.dynamic_park ? kParkDynamic
                       : site.prefs.auto_park  ? kParkStatic
                                               : kParkHome;
    // One button is switched on and none is switched off here. The other two go off because radio
    // buttons of one group exclude each other, so the three have to stay in the same group.
    site.setActive(mode, true);
}

// The home button is not read: when it is the active one, both flags come out false, which is how
// fillParkMode recognises it.
void applyParkMode(BindingSite& site) {
    // Both flags are written on each apply, so no old mode is left behind. A dynamic park stores
    // auto_park as false, and settings that held both flags as true come back as dynamic_park
    // alone once the dynamic button is applied.
    site.prefs.auto_park = site.isActive(kParkStatic);
    site.prefs.dynamic_park = site.isActive(kParkDynamic);
}

// A prefKey with two member pointers reaches one coordinate inside a point: limit_min with
// point3d::x is the x of the lower limit. The park mode takes one custom row for three buttons;
// its PrefKey is empty because the mode lives in two flags, which the functions reach through
// site.prefs, and uses() names the other two buttons they touch. No other row here binds auto_park
// or dynamic_park, so the park row does not depend on its place in the list, unlike the spindle
// rows of the tool page.
BindingTable tableRows() {
    return {
        // Table limits, home, park and program transformation
        numberRow("limit_minx_spinbutton", prefKey<&P::limit_min, &point3d::x>(), BindRule::Length),
        numberRow("limit_miny_spinbutton", prefKey<&P::limit_min, &point3d::y>(), BindRule::Length),
        numberRow("limit_minz_spinbutton", prefKey<&P::limit_min, &point3d::z>(), BindRule::Length),
        numberRow("limit_maxx_spinbutton", prefKey<&P::limit_max, &point3d::x>(), BindRule::Length),
        numberRow("limit_maxy_spinbutton", prefKey<&P::limit_max, &point3d::y>(), BindRule::Length),
        numberRow("limit_maxz_spinbutton", prefKey<&P::limit_max, &point3d::z>(), BindRule::Length),
        numberRow("origin_x_spinbutton", prefKey<&P::home_pos, &point3d::x>(), BindRule::Length),
        numberRow("origin_y_spinbutton", prefKey<&P::home_pos, &point3d::y>(), BindRule::Length),
        numberRow("origin_z_spinbutton", prefKey<&P::home_pos, &point3d::z>(), BindRule::Length),
        numberRow("park_x_spinbutton", prefKey<&P::park_pos, &point3d::x>(), BindRule::Length),
        numberRow("park_y_spinbutton", prefKey<&P::park_pos, &point3d::y>(), BindRule::Length),
        numberRow("park_z_spinbutton", prefKey<&P::park_pos, &point3d::z>(), BindRule::Length),
        numberRow("park_c_spinbutton", prefKey<&P::park_c_pos>(), BindRule::Plain),
        customRow(kParkStatic, BoundKind::Toggle, PrefKey{}, fillParkMode, applyParkMode)
            .uses(kParkHome, BoundKind::Toggle)
            .uses(kParkDynamic, BoundKind::Toggle),
        numberRow("offset_x_spinbutton", prefKey<&P::offset, &point3d::x>(), BindRule::Length),
        numberRow("offset_y_spinbutton", prefKey<&P::offset, &point3d::y>(), BindRule::Length),
        numberRow("offset_z_spinbutton", prefKey<&P::offset, &point3d::z>(), BindRule::Length),
        flagRow("mirror_x_checkbutton", prefKey<&P::mirror_x>()),
        flagRow("mirror_y_checkbutton", prefKey<&P::mirror_y>()),
        flagRow("mirror_z_checkbutton", prefKey<&P::mirror_z>()),
        flagRow("rotate_xy_checkbutton", prefKey<&P::rotate_xy_90>()),

        // Tool working areas and camera window
        flagRow("tools_share_workarea_checkbutton", prefKey<&P::tools_share_warea>()),
        flagRow("tool_warea_allow_zout_checkbutton", prefKey<&P::tool_warea_allow_zout>()),
        flagRow("camera_window_wa_checkbutton", prefKey<&P::camera_window_wa>()),
        numberRow("camera_window_ll_x_spinbutton", prefKey<&P::camera_window_ll, &point3d::x>(),
                  BindRule::Length),
        numberRow("camera_window_ll_y_spinbutton", prefKey<&P::camera_window_ll, &point3d::y>(),
                  BindRule::Length),
        numberRow("camera_window_ur_x_spinbutton", prefKey<&P::camera_window_ur, &point3d::x>(),
                  BindRule::Length),
        numberRow("camera_window_ur_y_spinbutton", prefKey<&P::camera_window_ur, &point3d::y>(),
                  BindRule::Length),
        flagRow("rotate_camera_checkbutton", prefKey<&P::rotate_camera>()),
        textRow("capture_image_cmd_entry", prefKey<&P::capture_cmd>()),

        // Material roll
        flagRow("mat_roll_x_radiobutton", prefKey<&P::roll_x_direction>()).partner("mat_roll_y_radiobutton"),
        numberRow("mat_roll_page_limit_spinbutton", prefKey<&P::roll_limit_page>(), BindRule::Length),
        numberRow("mat_roll_max_length_spinbutton", prefKey<&P::roll_limit_max>(), BindRule::Length),
        numberRow("mat_roll_slip_comp_spinbutton", prefKey<&P::roll_slip_comp>(), BindRule::Length),
        numberRow("mat_roll_edge_align_spinbutton", prefKey<&P::roll_edge_align>(), BindRule::Length),
        numberRow("mat_roll_trim_length_spinbutton", prefKey<&P::roll_trim_max_lenght>(), BindRule::Length),
        numberRow("mat_roll_speed_spinbutton", prefKey<&P::roll_speed>(), BindRule::Speed),
        flagRow("mat_roll_rewind_before_checkbutton", prefKey<&P::roll_rewind_gripper_before>()),
        flagRow("mat_roll_rewind_after_checkbutton", prefKey<&P::roll_rewind_gripper_after>()),
        numberRow("mat_roll_grip_output_spinbutton", prefKey<&P::roll_gripper_output>(), BindRule::Integer),
        numberRow("mat_roll_enable_grip_delay_spinbutton", prefKey<&P::roll_enable_gripper_delay>(),
                  BindRule::Plain),
        numberRow("mat_roll_release_grip_delay_spinbutton", prefKey<&P::roll_release_gripper_delay>(),
                  BindRule::Plain),
        flagRow("mat_roll_z_axis_motor_radiobutton", prefKey<&P::roll_z_axis_motor>())
            .partner("mat_roll_xy_axis_motor_radiobutton"),
        flagRow("mat_roll_feed_firstpage_checkbutton", prefKey<&P::roll_feed_first_page>()),
        flagRow("mat_roll_feed_lastpage_checkbutton", prefKey<&P::roll_feed_last_page>()),
        flagRow("mat_roll_auto_rewind_checkbutton", prefKey<&P::roll_auto_rewind>()),
        flagRow("mat_roll_use_cnc_program_checkbutton", prefKey<&P::roll_use_cnc_program>()),
        textRow("mat_roll_cnc_program_entry", prefKey<&P::roll_cnc_program>()),
        flagRow("mat_roll_page_align_checkbutton", prefKey<&P::roll_page_align>()),
    };
}

}  // namespace
}  // namespace bind_table

const BindingTable& tableDimensionsBindings() {
    // Built on the first call and kept from then on. The park row carries fillParkMode and
    // applyParkMode as function values, so they can be run from other files although their names
    // are hidden in the unnamed namespace.
    static const BindingTable rows = bind_table::tableRows();
    return rows;
}
