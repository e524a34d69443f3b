/*
 * Builds the rows that carry the head position and the gathered values to the dialog's widgets.
 * The small builders make text, coordinate and radio rows, manualControlsTable lines them up, and
 * hideManualControlsRow afterwards switches single rows off by name. The numeric rows are bound to
 * the caller's values and head by address, so both have to live as long as the table is used.
 */
#include "app/manual_controls_display_table.h"

#include "app/ui_value_row.h"
#include "config/qorcontrol_prefs.h"
#include "geometry/angles.h"
#include "geometry/path_point.h"

#include <libintl.h>

#include <cfloat>
#include <cstdlib>

namespace {

// Speeds are held in mm/s and shown in m/min: 1 m/min is 1000 mm in 60 s, about 16.67 mm/s, so a
// held 100 mm/s reads as 6.
constexpr double kMmPerSecondPerMetrePerMinute = 1000.0 / 60;

UIValue manualTextRow(const char* name, const char* text) {
    UIValue row;
    row.kind = kUIString;
    row.name = name;
    row.text = text;
    return row;
}

// scale is the held amount that makes one displayed unit, such as the radians in a degree. The
// float limits leave the coordinate practically unbounded.
UIValue manualPositionRow(const char* name, double* coordinate, double scale) {
    return boundUIValue(kUIDouble, name, coordinate, -FLT_MAX, FLT_MAX, scale);
}

// One radio button of a group bound to field, active for value.
UIValue manualRadioRow(const char* name, int* field, int value) {
    // Passing value as both lower and upper limit is what ties the button to a single number:
    // tool2_radiobutton gets 2 and 2.
    return boundUIValue(kUIInt, name, field, value, value);
}

}  // namespace

std::vector<UIValue> manualControlsTable(ManualControlsValues& values, PathPoint& head,
                                         const QorControlPrefs& prefs) {
    const char* unit = prefs.lengthUnitName();
    const char* degrees = dgettext("qorcontrol", "Deg");
    std::vector<UIValue> table = {
        manualTextRow("units1_label", unit),
        manualTextRow("units2_label", unit),
        manualTextRow("units3_label", unit),
        manualTextRow("units4_label", degrees),
        manualTextRow("units5_label", degrees),
        manualTextRow("units6_label", degrees),
        manualTextRow("z_label", "Z:"),
        manualTextRow("a_label", "A:"),
        manualTextRow("b_label", "B:"),
        manualTextRow("c_label", "C:"),
        manualPositionRow("x_spinbutton", &head.x, prefs.length_units),
        manualPositionRow("y_spinbutton", &head.y, prefs.length_units),
        manualPositionRow("z_spinbutton", &head.z, prefs.length_units),
        manualPositionRow("a_spinbutton", &head.a, kRadiansPerDegree),
        manualPositionRow("b_spinbutton", &head.b, kRadiansPerDegree),
        manualPositionRow("c_spinbutton", &head.c, kRadiansPerDegree),
    };
    // The place in this array is the tool number bound to the button, so the order must not
    // change.
    static const char* const kToolRadios[] = {"tool0_radiobutton", "tool1_radiobutton", "tool2_radiobutton",
                                              "tool3_radiobutton", "tool4_radiobutton", "tool5_radiobutton"};
    for (int tool = 0; tool < 6; ++tool) {
        table.push_back(manualRadioRow(kToolRadios[tool], &values.tool, tool));
    }
    table.push_back(manualRadioRow("head_up_radiobutton", &values.head_down, 0));
    table.push_back(manualRadioRow("head_down_radiobutton", &values.head_down, 1));
    table.push_back(manualRadioRow("tool_off_radiobutton", &values.tool_state, 0));
    table.push_back(manualRadioRow("tool_on_radiobutton", &values.tool_state, 1));
    table.push_back(manualRadioRow("tool_pulse_radiobutton", &values.tool_state, 2));
    // Made as a position row for its scaling; the limits are then widened from the float range to
    // the full double range.
    UIValue speed = manualPositionRow("speed_spinbutton", &values.speed, kMmPerSecondPerMetrePerMinute);
    speed.min = -DBL_MAX;
    speed.max = DBL_MAX;
    table.push_back(speed);
    return table;
}

void hideManualControlsRow(std::vector<UIValue>& table, const char* name) {
    const int index = findUIValue(name, table.data(), int(table.size()));
    if (index < 0) {
        std::exit(1);
    }
    // The row stays in the table, so the order and the indices of the others hold.
    table[size_t(index)].visible = false;
}
