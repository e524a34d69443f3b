// The bindings of the "Input / Output" page: the start, pause, home-ready and automatic-start inputs,
// the outputs switched around motion, the automatic disabling of the drives, the two work areas, the
// vacuum areas and the ten logic-function inputs. The page's measuring and spindle-current frames are
// bound in bind_measure.cpp.
#include "settings/bind_io_ranges.h"
#include "settings/settings_binding_pages.h"

namespace io_bindings {
namespace {

using P = QorControlPrefs;
using settings_rules::optionalActive;

// One check button enables the start and pause inputs together: it shows on while either is in use,
// and off stores -1 in both. A spin button shows its input as stored, -1 included.
void fillStartPause(BindingSite& site) {
    const P& prefs = site.prefs;
    site.setActive(site.row.widget.pattern,
                   optionalActive(prefs.start_input) || optionalActive(prefs.pause_input));
    showWholeNumber(site, "start_input_spinbutton", prefs.start_input);
    showWholeNumber(site, "pause_input_spinbutton", prefs.pause_input);
}

void applyStartPause(BindingSite& site) {
    const bool enabled = site.isActive(site.row.widget.pattern);
    P& prefs = site.prefs;
    prefs.start_input = settings_rules::optionalStored(
        enabled, settings_rules::spinInt(site.spinValue("start_input_spinbutton")));
    prefs.pause_input = settings_rules::optionalStored(
        enabled, settings_rules::spinInt(site.spinValue("pause_input_spinbutton")));
}

// A logic function is chosen by its name from the list of all fourteen; a name that is none of them
// stores FALSE. A function applied starts unevaluated, its busy flag and cached value cleared.
void fillLogicFunction(BindingSite& site) {
    site.setComboList("logfunc%d_combo", P::logicFunctionNames());
    site.setEntryText(site.row.widget.pattern, P::logicFunctionName(site.intKey()));
}

void applyLogicFunction(BindingSite& site) {
    site.intKey() = P::logicFunctionIndex(site.entryText(site.row.widget.pattern).c_str());
    site.prefs.log_func_input_busy[site.index] = false;
    site.prefs.log_func_input_value[site.index] = false;
}

BindingTable inputOutputRows() {
    return {
        // Inputs
        customRow("enable_start_pause_inputs_checkbutton", BoundKind::Toggle, PrefKey{}, fillStartPause,
                  applyStartPause)
            .uses("start_input_spinbutton", BoundKind::Spin)
            .uses("pause_input_spinbutton", BoundKind::Spin),
        flagRow("start_input_status_checkbutton", prefKey<&P::start_input_status>()),
        flagRow("pause_input_status_checkbutton", prefKey<&P::pause_input_status>()),
        flagRow("wait_for_start_checkbutton", prefKey<&P::wait_for_start_input>()),
        flagRow("pause_on_tool_change_checkbutton", prefKey<&P::pause_on_tool_change>()),
        withFill(optionalRow("enable_homeready_checkbutton", "homeready_input_spinbutton",
                             prefKey<&P::ready_for_home_input>()),
                 fillWholeOptional),
        withFill(optionalRow("enable_autostart_checkbutton", "autostart_input_spinbutton",
                             prefKey<&P::autostart_input>()),
                 fillWholeOptional),
        flagRow("autostart_input_status_checkbutton", prefKey<&P::autostart_input_status>()),
        flagRow("enable_autostart_repeat_checkbutton", prefKey<&P::autostart_repeat_programs>()),
        flagRow("pool_program_changes_checkbutton", prefKey<&P::pool_program_changes>()),
        numberRow("analog_threshold_spinbutton", prefKey<&P::analog_threshold>(), BindRule::Integer),

        // Outputs and automatic drive disabling
        flagRow("running_output_enabled_checkbutton", prefKey<&P::running_output_enabled>()),
        numberRow("running_output_spinbutton", prefKey<&P::running_output>(), BindRule::Integer),
        numberRow("running_output_delay_spinbutton", prefKey<&P::running_output_delay>(), BindRule::Plain),
        optionalRow("jog_output_enabled_checkbutton", "jog_output_spinbutton", prefKey<&P::jog_output>())
            .negativeShownAsZero(),
        flagRow("drives_enable_output_enabled_checkbutton", prefKey<&P::drives_enable_output_enabled>()),
        numberRow("drives_enable_output_spinbutton", prefKey<&P::drives_enable_output>(), BindRule::Integer),
        numberRow("drives_enable_output_delay_spinbutton", prefKey<&P::drives_enable_output_delay>(),
                  BindRule::Plain),
        numberRow("auto_disable_timeout_spinbutton", prefKey<&P::auto_disable_timeout>(), BindRule::Minutes),

        // Work areas 0 and 1; their corners are millimetres whatever the display unit.
        flagRow("workarea%d_enable_checkbutton", prefKey<&P::workarea_enabled>()).each(0, 1),
        numberRow("workarea%d_ready_spinbutton", prefKey<&P::workarea_ready_in>(), BindRule::Integer)
            .each(0, 1),
        flagRow("workarea%d_ready_checkbutton", prefKey<&P::workarea_ready_in_state>()).each(0, 1),
        numberRow("workarea%d_lock_spinbutton", prefKey<&P::workarea_lock_out>(), BindRule::Integer)
            .each(0, 1),
        numberRow("workarea%d_minx_spinbutton", prefKey<&P::workarea_ll, &point3d::x>(), BindRule::Plain)
            .each(0, 1),
        numberRow("workarea%d_miny_spinbutton", prefKey<&P::workarea_ll, &point3d::y>(), BindRule::Plain)
            .each(0, 1),
        numberRow("workarea%d_maxx_spinbutton", prefKey<&P::workarea_ur, &point3d::x>(), BindRule::Plain)
            .each(0, 1),
        numberRow("workarea%d_maxy_spinbutton", prefKey<&P::workarea_ur, &point3d::y>(), BindRule::Plain)
            .each(0, 1),
        flagRow("workareas_autostart_checkbutton", prefKey<&P::work_areas_autostart>()),

        // Vacuum areas
        numberRow("n_vacuum_areas_spinbutton", prefKey<&P::n_vacuum_areas>(), BindRule::Integer),
        numberRow("first_vacuum_area_output_spinbutton", prefKey<&P::first_vacuum_output>(),
                  BindRule::Integer),
        numberRow("vacuum_pump_output_spinbutton", prefKey<&P::vacuum_pump_output>(), BindRule::Integer),
        flagRow("enable_all_areas_radiobutton", prefKey<&P::vacuum_disable_state>())
            .partner("disable_all_areas_radiobutton"),
        flagRow("vacuum_wait_checkbutton", prefKey<&P::vacuum_start_wait>()),
        flagRow("vacuum_y_radiobutton", prefKey<&P::vacuum_orient_y>()).partner("vacuum_x_radiobutton"),
        numberRow("area%d_coord_spinbutton", prefKey<&P::vacuum_area_coords>(), BindRule::Length)
            .each(1, 12, -1),

        // Logic-function (virtual) inputs 0 to 9
        numberRow("logfunc%d_a_spinbutton", prefKey<&P::log_func_input_a>(), BindRule::Integer).each(0, 9),
        numberRow("logfunc%d_b_spinbutton", prefKey<&P::log_func_input_b>(), BindRule::Integer).each(0, 9),
        customRow("logfunc%d_f_entry", BoundKind::Entry, prefKey<&P::log_func_input_f>(), fillLogicFunction,
                  applyLogicFunction)
            .uses("logfunc%d_combo", BoundKind::Combo)
            .each(0, 9),
        flagRow("logfunc%d_i_checkbutton", prefKey<&P::log_func_input_i>()).each(0, 9),
    };
}

}  // namespace
}  // namespace io_bindings

const BindingTable& inputOutputBindings() {
    static const BindingTable rows = io_bindings::inputOutputRows();
    return rows;
}
