/*
 * Keeps the manual controls dialog in step with the controller and the preferences. A refresh
 * copies the controller's position and tool state into shared globals and a local value set,
 * builds a widget table over that set, drops the rows the configuration lacks, reads back the
 * typed speed, and only then writes the table to the dialog. A separate, lighter path writes just
 * the six move coordinates. Both do nothing without the dialog.
 */
#include "app/manual_controls_display.h"

#include "app/coordinate_display_units.h"
#include "app/manual_controls_display_table.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "geometry/path_point.h"
#include "platform/program_log.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

struct ManualMoveAxis {
    const char* name;
    // Pointer to member, so one loop can read a different coordinate of the same point for each
    // row.
    double PathPoint::*coordinate;
    // True for the rotary axes, whose values go through displayDegrees and ignore the length unit.
    bool angle;
};

constexpr ManualMoveAxis kManualMoveAxes[] = {
    {"x_spinbutton", &PathPoint::x, false}, {"y_spinbutton", &PathPoint::y, false},
    {"z_spinbutton", &PathPoint::z, false}, {"a_spinbutton", &PathPoint::a, true},
    {"b_spinbutton", &PathPoint::b, true},  {"c_spinbutton", &PathPoint::c, true},
};

constexpr int kManualHeadTools = 5;

// The head mark's shape follows the current head tool, as the refresh does.
void takeHeadToolShape(const QorControl& controller) {
    const int tool = controller.currentTool;
    // Guards the tools array: tool 0, a negative one, or one at or past kTools clears both flags.
    const bool tool_set = tool > 0 && tool < QorControl::kTools;
    g_head_tool_oriented = tool_set && controller.tools[tool].tangential;
    g_head_tool_both_sides = g_head_tool_oriented && controller.tools[tool].symmetric;
}

ManualControlsValues manualControlsValues(QorControl& controller, const QorControlPrefs& prefs) {
    ManualControlsValues values;
    values.tool = controller.currentTool;
    // Without a driver the head input is not queried and the head counts as up.
    values.head_down = controller.driver && controller.checkHeadInput();
    values.tool_state = controller.toolEnabled;
    values.speed = prefs.manual_speed;
    return values;
}

void hideUnconfiguredRows(std::vector<UIValue>& table, const QorControlPrefs& prefs) {
    struct AxisRows {
        bool enabled;
        const char* names[3];
    };
    const AxisRows axes[] = {
        {prefs.enable_mode_3d, {"z_label", "z_spinbutton", "units3_label"}},
        {prefs.enable_a_axis, {"a_label", "a_spinbutton", "units4_label"}},
        {prefs.enable_b_axis, {"b_label", "b_spinbutton", "units5_label"}},
        {prefs.enable_orient, {"c_label", "c_spinbutton", "units6_label"}},
    };
    for (const AxisRows& axis : axes) {
        for (const char* name : axis.names) {
            if (!axis.enabled) {
                hideManualControlsRow(table, name);
            }
        }
    }
    // Axis 0 is a valid intensity axis; only a negative one hides the pulse choice.
    if (!prefs.enable_intensity || prefs.interp_intensity_axis < 0) {
        hideManualControlsRow(table, "tool_pulse_radiobutton");
    }
}

// The speed the operator typed, read back into values.speed, then kept within the manual speed and,
// while a head tool is on, within that tool's limit.
void takeTypedSpeed(std::vector<UIValue>& table, ManualControlsValues& values, const QorControlPrefs& prefs) {
    const int index = findUIValue("speed_spinbutton", table.data(), int(table.size()));
    readUIValues(g_manual_controls_dialog, &table[size_t(index)], 1);
    values.speed = std::min(values.speed, prefs.manual_speed);
    if (values.tool >= 1 && values.tool <= kManualHeadTools && values.tool_state) {
        values.speed = std::min(values.speed, prefs.tool_speed_limit[values.tool]);
    }
}

}  // namespace

void updateManualControls() {
    if (!g_manual_controls_dialog || !g_controller) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    // Must come before the table is built, which takes the position from this global.
    g_head_position = g_controller->currentView().position;
    takeHeadToolShape(*g_controller);
    ManualControlsValues values = manualControlsValues(*g_controller, *prefs);
    std::vector<UIValue> table = manualControlsTable(values, g_head_position, *prefs);
    hideUnconfiguredRows(table, *prefs);
    // Has to precede the fill, which would otherwise overwrite the operator's typed speed with the
    // manual speed set above.
    takeTypedSpeed(table, values, *prefs);
    fillUIValues(g_manual_controls_dialog, table.data(), int(table.size()));
    GtkWidget* measure = lookup_widget(g_manual_controls_dialog, "measure_point_button");
    if (measure) {
        prefs->mat_thick_measuring_enabled ? gtk_widget_show(measure) : gtk_widget_hide(measure);
    }
}

void setManualMoveCoordinates(const PathPoint& position) {
    if (!g_manual_controls_dialog || !GTK_WIDGET_VISIBLE(g_manual_controls_dialog)) {
        return;
    }
    GtkWidget* spins[std::size(kManualMoveAxes)];
    // Every spin button is looked up before any is changed, so a missing one ends the program with
    // no coordinate half updated.
    for (size_t i = 0; i < std::size(kManualMoveAxes); ++i) {
        spins[i] = lookup_widget(g_manual_controls_dialog, kManualMoveAxes[i].name);
        if (!spins[i]) {
            std::fputs("Cannot find manual move coord widgets !\n", g_log_file);
            std::fflush(g_log_file);
            std::exit(1);
        }
    }
    const double units = currentPrefs()->length_units;
    for (size_t i = 0; i < std::size(kManualMoveAxes); ++i) {
        const ManualMoveAxis& axis = kManualMoveAxes[i];
        const double value = position.*axis.coordinate;
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(spins[i]),
                                  axis.angle ? displayDegrees(value) : displayLength(value, units));
    }
}
