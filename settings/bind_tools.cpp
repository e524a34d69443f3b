// The "Tool Parameters" page's bindings: the head's up/down control (tool record 0), the five tool blocks
// (records 1 to 5, the number in the widget names), the intensity channels and spindle, the actions on
// pause, tool loading, laser and engraving options and the scripts.
//
// Apply reads the rows in table order, and some values depend on others: the three intensity groups come
// first, because a tool's spindle speed is stored as a fraction of the range of the spindle it uses, and
// each tool's spindle number comes before its spindle speed.
#include "settings/settings_binding_pages.h"

#include <algorithm>
#include <cctype>

namespace bind_tools {
namespace {

using P = QorControlPrefs;

// The largest Z pressure travel a tool may have, in mm.
constexpr double kMaxZPressureRange = 5.0;

// For rows whose widgets an earlier row has already shown.
void showNothing(BindingSite&) {}

// After a group's range and lower limit are read: a range below 1 becomes 1, so it can divide; a lower
// limit outside 0 to range - 1 becomes 0. The row's key is the range.
template <auto LowerLimit>
void correctIntensityRange(BindingSite& site) {
    int& range = site.intKey();
    int& lower = site.prefs.*LowerLimit;
    range = std::max(range, 1);
    if (lower < 0 || lower >= range) {
        lower = 0;
    }
}

void fillInterpIntensityAxis(BindingSite& site) {
    site.setActive(site.row.widget.pattern, site.intKey() >= 0);
}

// The interpolated intensity goes to the intensity output just read.
void applyInterpIntensityAxis(BindingSite& site) {
    site.intKey() = site.isActive(site.row.widget.pattern) ? site.prefs.intensity_output : -1;
}

void fillSpindleNumber(BindingSite& site) {
    site.setActive(site.row.widget.pattern, site.intKey() > 0);
}

void applySpindleNumber(BindingSite& site) {
    site.intKey() = site.isActive(site.row.widget.pattern) ? 1 : 0;
}

// The spindle speed is stored as a fraction of the range of the tool's spindle, -1 when not forced. A
// stored fraction that still gives the speed shown stays as it is, so an apply without edits never moves
// it by a rounding of the division; a changed speed or range stores the new fraction.
constexpr const char* kForceSpindle = "tool%d_force_spindle_checkbutton";

int spindleRange(const BindingSite& site) {
    return site.prefs.tool_spindle_nr[site.index] > 0 ? site.prefs.sp2_intensity_range
                                                      : site.prefs.intensity_range;
}

void fillToolIntensity(BindingSite& site) {
    const double stored = site.doubleKey();
    site.showSpin(site.row.widget.pattern, spindleRange(site) * stored);
    site.setActive(kForceSpindle, stored >= 0);
}

void applyToolIntensity(BindingSite& site) {
    double& fraction = site.doubleKey();
    if (!site.isActive(kForceSpindle)) {
        fraction = -1.0;
        return;
    }
    const double speed = site.spinValue(site.row.widget.pattern);
    if (speed != spindleRange(site) * fraction) {
        fraction = speed / spindleRange(site);
    }
}

// Without a ready input the tool counts as ready: -1 with an active-high state.
constexpr const char* kReadyEnable = "tool%d_enable_ready_input_checkbutton";
constexpr const char* kReadyState = "tool%d_ready_input_state_checkbutton";

void fillReadyInput(BindingSite& site) {
    const int input = site.intKey();
    const bool used = input >= 0;
    site.setActive(kReadyEnable, used);
    site.showSpin(site.row.widget.pattern, used ? input : 0);
    site.setActive(kReadyState, used ? site.prefs.tool_ready_input_status[site.index] : true);
}

void applyReadyInput(BindingSite& site) {
    const bool used = site.isActive(kReadyEnable);
    site.intKey() = used ? settings_rules::spinInt(site.spinValue(site.row.widget.pattern)) : -1;
    site.prefs.tool_ready_input_status[site.index] = used ? site.isActive(kReadyState) : true;
}

// Tool 1's Z pressure travel, 0 when off. A length shown unchanged keeps its stored value, as every
// unit-converted number does, but never beyond the largest travel.
constexpr const char* kZPressureEnable = "tool1_enable_z_pressure_checkbutton";

void fillZPressureRange(BindingSite& site) {
    const double stored = site.doubleKey();
    site.showSpin(site.row.widget.pattern,
                  settings_rules::shownNumber(BindRule::Length, stored, site.lengthUnits()));
    site.setActive(kZPressureEnable, stored > 0);
}

void applyZPressureRange(BindingSite& site) {
    double& range = site.doubleKey();
    if (!site.isActive(kZPressureEnable)) {
        range = 0;
        return;
    }
    const char* spin = site.row.widget.pattern;
    if (!site.spinUnchanged(spin)) {
        range = settings_rules::storedNumber(BindRule::Length, site.spinValue(spin), site.lengthUnits());
    }
    range = std::min(range, kMaxZPressureRange);
}

// Tools 1 to 3 have no second-head widgets and never use the second head.
void applyNoSecondHead(BindingSite& site) {
    site.prefs.tool_use_2nd_head[site.index] = false;
    site.prefs.tool_use_both_heads[site.index] = false;
}

// The outputs to switch off on pause are a list of numbers: anything but digits and blanks separates.
void filterOutputList(BindingSite& site) {
    for (char* c = site.textKey(); *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)) && !std::isspace(static_cast<unsigned char>(*c))) {
            *c = ';';
        }
    }
}

BindingTable toolRows() {
    return {
        // Intensity channels: the first spindle, the second spindle, the second intensity channel
        flagRow("enable_intensity_checkbutton", prefKey<&P::enable_intensity>()),
        numberRow("intensity_output_spinbutton", prefKey<&P::intensity_output>(), BindRule::Integer),
        numberRow("min_intensity_spinbutton", prefKey<&P::min_intensity>(), BindRule::Integer),
        numberRow("max_intensity_spinbutton", prefKey<&P::max_intensity>(), BindRule::Integer),
        numberRow("intensity_min_range_spinbutton", prefKey<&P::intensity_min_lim>(), BindRule::Integer),
        numberRow("intensity_max_range_spinbutton", prefKey<&P::intensity_range>(), BindRule::Integer),
        customRow("intensity_max_range_spinbutton", BoundKind::Spin, prefKey<&P::intensity_range>(),
                  showNothing, correctIntensityRange<&P::intensity_min_lim>),
        customRow("interp_intensity_checkbutton", BoundKind::Toggle, prefKey<&P::interp_intensity_axis>(),
                  fillInterpIntensityAxis, applyInterpIntensityAxis),
        textRow("intensity_label_entry", prefKey<&P::intensity_label>()),
        numberRow("single_pulse_intensity_spinbutton", prefKey<&P::single_pulse_intensity>(),
                  BindRule::Integer),
        numberRow("sp2_intensity_output_spinbutton", prefKey<&P::sp2_intensity_output>(), BindRule::Integer),
        numberRow("sp2_min_intensity_spinbutton", prefKey<&P::sp2_min_intensity>(), BindRule::Integer),
        numberRow("sp2_max_intensity_spinbutton", prefKey<&P::sp2_max_intensity>(), BindRule::Integer),
        numberRow("sp2_intensity_min_range_spinbutton", prefKey<&P::sp2_intensity_min_lim>(),
                  BindRule::Integer),
        numberRow("sp2_intensity_max_range_spinbutton", prefKey<&P::sp2_intensity_range>(),
                  BindRule::Integer),
        customRow("sp2_intensity_max_range_spinbutton", BoundKind::Spin, prefKey<&P::sp2_intensity_range>(),
                  showNothing, correctIntensityRange<&P::sp2_intensity_min_lim>),
        textRow("sp2_intensity_label_entry", prefKey<&P::sp2_intensity_label>()),
        flagRow("enable_intensity2_checkbutton", prefKey<&P::enable_intensity2>()),
        numberRow("intensity_output2_spinbutton", prefKey<&P::intensity_output2>(), BindRule::Integer),
        numberRow("min_intensity2_spinbutton", prefKey<&P::min_intensity2>(), BindRule::Integer),
        numberRow("max_intensity2_spinbutton", prefKey<&P::max_intensity2>(), BindRule::Integer),
        numberRow("intensity_min_range2_spinbutton", prefKey<&P::intensity_min_lim2>(), BindRule::Integer),
        numberRow("intensity_max_range2_spinbutton", prefKey<&P::intensity_range2>(), BindRule::Integer),
        customRow("intensity_max_range2_spinbutton", BoundKind::Spin, prefKey<&P::intensity_range2>(),
                  showNothing, correctIntensityRange<&P::intensity_min_lim2>),
        textRow("intensity_label2_entry", prefKey<&P::intensity_label2>()),

        // Head up/down control (record 0)
        flagRow("head_active_checkbutton", prefKey<&P::tool_active>()).at(0),
        numberRow("head_down_delay_spinbutton", prefKey<&P::tool_activate_delay>(), BindRule::Plain).at(0, 0),
        numberRow("head_up_delay_spinbutton", prefKey<&P::tool_deactivate_delay>(), BindRule::Plain).at(0, 0),
        numberRow("head_output_spinbutton", prefKey<&P::tool_activate_output>(), BindRule::Integer).at(0, 0),
        flagRow("head_ed_scripts_checkbutton", prefKey<&P::use_ed_scripts>()).at(0),

        // Tool blocks, records 1 to 5
        flagRow("tool%d_active_checkbutton", prefKey<&P::tool_active>()).each(1, 5),
        textRow("tool%d_caption_entry", prefKey<&P::tool_caption>()).each(1, 5),
        flagRow("tool%d_tangent_checkbutton", prefKey<&P::tool_tangential>()).each(1, 5),
        flagRow("tool%d_symmetric_checkbutton", prefKey<&P::tool_symmetric>()).each(1, 5),
        flagRow("tool%d_extleft_checkbutton", prefKey<&P::tool_ext_left>()).each(1, 5),
        numberRow("tool%d_max_seg_revert_spinbutton", prefKey<&P::tool_max_revert_length>(), BindRule::Plain)
            .each(1, 5),
        numberRow("tool%d_radius_spinbutton", prefKey<&P::tool_radius>(), BindRule::Length).each(1, 5),
        numberRow("tool%d_start_ovc_spinbutton", prefKey<&P::tool_start_overcut>(), BindRule::Length)
            .each(1, 5),
        numberRow("tool%d_end_ovc_spinbutton", prefKey<&P::tool_end_overcut>(), BindRule::Length).each(1, 5),
        numberRow("tool%d_x_offset_spinbutton", prefKey<&P::tool_offset, &point3d::x>(), BindRule::Length)
            .each(1, 5),
        numberRow("tool%d_y_offset_spinbutton", prefKey<&P::tool_offset, &point3d::y>(), BindRule::Length)
            .each(1, 5),
        numberRow("tool%d_z_offset_spinbutton", prefKey<&P::tool_offset, &point3d::z>(), BindRule::Length)
            .each(1, 5),
        numberRow("tool%d_tang_offset_spinbutton", prefKey<&P::tool_tang_offset>(), BindRule::Length)
            .each(1, 5),
        numberRow("tool%d_normal_offset_spinbutton", prefKey<&P::tool_normal_offset>(), BindRule::Length)
            .each(1, 5),
        numberRow("tool%d_c_offset_spinbutton", prefKey<&P::tool_c_offset>(), BindRule::Plain).each(1, 5),
        numberRow("tool%d_n_outputs_spinbutton", prefKey<&P::tool_n_outputs>(), BindRule::Integer).each(1, 5),
        numberRow("tool%d_activate_move_radius_spinbutton", prefKey<&P::tool_activate_radius>(),
                  BindRule::Length)
            .each(1, 5),
        numberRow("tool%d_activate%d_output_spinbutton", prefKey<&P::tool_activate_output>(),
                  BindRule::Integer)
            .each(1, 5)
            .sub(0, 2),
        numberRow("tool%d_activate%d_delay_spinbutton", prefKey<&P::tool_activate_delay>(), BindRule::Plain)
            .each(1, 5)
            .sub(0, 2),
        numberRow("tool%d_deactivate%d_delay_spinbutton", prefKey<&P::tool_deactivate_delay>(),
                  BindRule::Plain)
            .each(1, 5)
            .sub(0, 2),
        flagRow("tool%d_enable_start_checkbutton", prefKey<&P::tool_has_start>()).each(1, 5),
        numberRow("tool%d_start_output_spinbutton", prefKey<&P::tool_start_output>(), BindRule::Integer)
            .each(1, 5),
        numberRow("tool%d_start_delay_spinbutton", prefKey<&P::tool_start_delay>(), BindRule::Plain)
            .each(1, 5),
        numberRow("tool%d_stop_delay_spinbutton", prefKey<&P::tool_stop_delay>(), BindRule::Plain).each(1, 5),
        numberRow("tool%d_speed_limit_spinbutton", prefKey<&P::tool_speed_limit>(), BindRule::Speed)
            .each(1, 5),
        numberRow("tool%d_acc_limit_spinbutton", prefKey<&P::tool_acc_limit>(), BindRule::Acceleration)
            .each(1, 5),
        flagRow("tool%d_enable_z_checkbutton", prefKey<&P::tool_use_z>()).each(1, 5),
        flagRow("tool%d_limit_z_entry_speed_checkbutton", prefKey<&P::tool_limit_z_entry_speed>()).each(1, 5),
        numberRow("tool%d_up_z_spinbutton", prefKey<&P::tool_up_z>(), BindRule::Length).each(1, 5),
        numberRow("tool%d_appr_z_spinbutton", prefKey<&P::tool_appr_z>(), BindRule::Length).each(1, 5),
        numberRow("tool%d_down_z_spinbutton", prefKey<&P::tool_down_z>(), BindRule::Length).each(1, 5),
        numberRow("tool%d_up_speed_spinbutton", prefKey<&P::tool_up_spd>(), BindRule::Speed).each(1, 5),
        numberRow("tool%d_appr_speed_spinbutton", prefKey<&P::tool_appr_spd>(), BindRule::Speed).each(1, 5),
        numberRow("tool%d_down_speed_spinbutton", prefKey<&P::tool_down_spd>(), BindRule::Speed).each(1, 5),
        numberRow("tool%d_appr_delay_spinbutton", prefKey<&P::tool_appr_delay>(), BindRule::Plain).each(1, 5),
        customRow("sp2_tool%d_checkbutton", BoundKind::Toggle, prefKey<&P::tool_spindle_nr>(),
                  fillSpindleNumber, applySpindleNumber)
            .each(1, 5),
        customRow("tool%d_spindle_speed_spinbutton", BoundKind::Spin, prefKey<&P::tool_intensity>(),
                  fillToolIntensity, applyToolIntensity)
            .each(1, 5)
            .uses(kForceSpindle, BoundKind::Toggle),
        customRow("tool%d_ready_input_spinbutton", BoundKind::Spin, prefKey<&P::tool_ready_input>(),
                  fillReadyInput, applyReadyInput)
            .each(1, 5)
            .uses(kReadyEnable, BoundKind::Toggle)
            .uses(kReadyState, BoundKind::Toggle),
        flagRow("tool%d_join_paths_checkbutton", prefKey<&P::tool_join_laser_paths>()).each(1, 5),
        flagRow("tool%d_force_ab_checkbutton", prefKey<&P::tool_force_ab>()).each(1, 5),
        numberRow("tool%d_force_a_spinbutton", prefKey<&P::tool_force_a>(), BindRule::Plain).each(1, 5),
        numberRow("tool%d_force_b_spinbutton", prefKey<&P::tool_force_b>(), BindRule::Plain).each(1, 5),
        flagRow("tool%d_ed_scripts_checkbutton", prefKey<&P::use_ed_scripts>()).each(1, 5),
        flagRow("tool%d_sp_scripts_checkbutton", prefKey<&P::use_sp_scripts>()).each(1, 5),
        customRow("tool1_z_pressure_range_spinbutton", BoundKind::Spin, prefKey<&P::tool_z_pressure_range>(),
                  fillZPressureRange, applyZPressureRange)
            .at(1)
            .uses(kZPressureEnable, BoundKind::Toggle),
        numberRow("tool3_entry_angle_spinbutton", prefKey<&P::tool_entry_angle>(), BindRule::Angle).at(3),
        flagRow("tool%d_use_2nd_head_checkbutton", prefKey<&P::tool_use_2nd_head>()).each(4, 5),
        flagRow("tool%d_use_both_heads_checkbutton", prefKey<&P::tool_use_both_heads>()).each(4, 5),
        customRow(nullptr, BoundKind::Toggle, PrefKey{}, showNothing, applyNoSecondHead).each(1, 3),

        // Spindle direction
        flagRow("enable_spindle_dir_checkbutton", prefKey<&P::enable_spindle_direction_control>()),
        numberRow("spindle_dir_output_spinbutton", prefKey<&P::spindle_direction_output>(),
                  BindRule::Integer),
        flagRow("spindle_dir_cw_state_checkbutton", prefKey<&P::enable_spindle_direction_cw_state>()),
        flagRow("spindle_cw_radiobutton", prefKey<&P::spindle_default_direction>())
            .partner("spindle_ccw_radiobutton"),

        // Pause, tool loading, laser, engraving and scripts
        flagRow("on_pause_disable_tool_checkbutton", prefKey<&P::on_pause_disable_tool>()),
        flagRow("on_pause_park_z_checkbutton", prefKey<&P::on_pause_park_z>()),
        flagRow("on_pause_stop_spindle_checkbutton", prefKey<&P::on_pause_stop_spindle>()),
        textRow("on_pause_disable_outputs_entry", prefKey<&P::on_pause_disable_outputs>()),
        customRow("on_pause_disable_outputs_entry", BoundKind::Entry, prefKey<&P::on_pause_disable_outputs>(),
                  showNothing, filterOutputList),
        optionalRow("check_tool_loaded_checkbutton", "tool_loaded_input_spinbutton",
                    prefKey<&P::check_tool_loaded_input>())
            .truncating(),
        flagRow("auto_unload_on_finish_checkbutton", prefKey<&P::auto_unload_on_finish>()),
        flagRow("enforce_single_loaded_tool_checkbutton", prefKey<&P::enforce_single_loaded_tool>()),
        flagRow("laser_join_distant_radiobutton", prefKey<&P::laser_join_distant>())
            .partner("laser_join_nearby_radiobutton"),
        numberRow("engrave_extension_spinbutton", prefKey<&P::engrave_extension>(), BindRule::Length),
        numberRow("engrave_pos_delay_spinbutton", prefKey<&P::engrave_positioning_delay>(), BindRule::Plain),
        textRow("tool_enable_script_entry", prefKey<&P::tool_enable_script>()),
        textRow("tool_disable_script_entry", prefKey<&P::tool_disable_script>()),
        textRow("spindle_script_entry", prefKey<&P::spindle_script>()),
        textRow("head_swap_park_script_entry", prefKey<&P::head_park_script>()),
    };
}

}  // namespace
}  // namespace bind_tools

const BindingTable& toolParameterBindings() {
    static const BindingTable rows = bind_tools::toolRows();
    return rows;
}
