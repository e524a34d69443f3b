/*
 * Lays out the line parameters form as constant tables and passes them to the dialog engine. The
 * helpers turn a row number into a label, field or unit on that line of the form, and children
 * find their parent through the name or key given to in(). The layout function gathers the widget
 * rows and the signals, and the create function builds the dialog from a fresh layout.
 */
#include "dialogs/line_param_dialog.h"

#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_form_rows.h"

namespace line_param_layout {
namespace {

using K = WidgetKind;

// The smallest speed: a cut never runs at speed 0.
constexpr double kSlowestSpeed = 0.0010000000475;

using dialog_form::actionButton;

// "form" is the key of the table in kLineParamRows, which has no widget name; changing the key
// there means changing it in these helpers too.
constexpr DialogNode rowLabel(int row, const char* text) {
    return dialog_form::plainRowLabel("form", row, text);
}

// The name stays empty for a fixed unit such as "m/min"; only the two length units are named, so
// that their text can be replaced later.
constexpr DialogNode unitLabel(int row, const char* text, const char* name = "") {
    return dialog_form::plainRowUnit("form", row, text).named(name);
}

// Does not wrap by itself: depth and radius stop at their limits, while rows that add wrap() go
// round, so the tool field steps from 5 back to 1.
constexpr DialogNode spinField(const char* name, int row, double value, double lower, double upper,
                               double step, int digits) {
    return widgetRow(K::SpinButton, name)
        .in("form")
        .rowField(row)
        .adjust(value, lower, upper, step, 0)
        .digits(digits)
        .numeric();
}

// Sets no group. Left starts the group and the other two name it, so one side at a time is active,
// and Left is active when built.
constexpr DialogNode sideButton(const char* name, const char* caption) {
    return widgetRow(K::RadioButton, name).in("side_box").pack(false, false).text(caption);
}

// Parameters take rows 1 to 9 of the ten-row table, so a further one needs a new row number and a
// larger cells() count. The side box spans columns 1 and 2, as its row has no unit.
constexpr DialogNode kLineParamRows[] = {
    widgetRow(K::Dialog, "line_param_dialog")
        .title("Line Parameters")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox12").in("line_param_dialog"),
    widgetRow(K::Table).keyed("form").in("dialog_vbox12").pack(true, true).cells(10, 3),
    dialog_form::formTitle("form", "Line Parameters:").justify(GTK_JUSTIFY_CENTER).miscPadding(0, 5),
    rowLabel(1, "Tool:"),
    spinField("tool_spinbutton", 1, 1, 1, 5, 1, 0).wrap(),
    rowLabel(2, "Speed:"),
    spinField("speed_spinbutton", 2, 10, kSlowestSpeed, 200, 1, 2).wrap(),
    unitLabel(2, "m/min"),
    rowLabel(3, "Milling depth:"),
    spinField("depth_spinbutton", 3, 0, 0, 10000, 1, 3),
    // Read their own names until the creator puts the length unit there.
    unitLabel(3, "units1_label", "units1_label"),
    rowLabel(4, "N Passes:"),
    spinField("npass_spinbutton", 4, 1, 0, 10, 1, 0).wrap(),
    rowLabel(5, "Coordinate System:"),
    widgetRow(K::SpinButton, "coordsys_spinbutton").in("form").rowField(5).adjust(54, 54, 59, 1, 0),
    rowLabel(6, "Compensation Side:"),
    widgetRow(K::HBox).keyed("side_box").in("form").attach(1, 3, 6, 7).options(GTK_FILL, GTK_FILL),
    sideButton("left_radiobutton", "Left"),
    sideButton("center_radiobutton", "Center").group("left_radiobutton"),
    sideButton("right_radiobutton", "Right").group("left_radiobutton"),
    rowLabel(7, "Tool Radius:"),
    spinField("radius_spinbutton", 7, 0, 0, 1000, 0.1, 4),
    unitLabel(7, "units2_label", "units2_label"),
    rowLabel(8, "Z Entry Speed:"),
    spinField("entry_spinbutton", 8, 10, kSlowestSpeed, 200, 1, 2).wrap(),
    unitLabel(8, "m/min"),
    rowLabel(9, "Tool entry pause:"),
    spinField("pause_spinbutton", 9, 0, 0, 1000000, 1, 0).wrap(),
    unitLabel(9, "msec"),
    widgetRow(K::DialogActionArea, "dialog_action_area12").in("line_param_dialog"),
    actionButton("cancelbutton7", "dialog_action_area12", "gtk-cancel", GTK_RESPONSE_CANCEL),
    actionButton("okbutton7", "dialog_action_area12", "gtk-ok", GTK_RESPONSE_OK),
};

// OK and Cancel need no rows here: their response codes end the run of the dialog.
constexpr SignalRow kLineParamSignals[] = {{"line_param_dialog", "delete_event", "gtk_widget_hide"}};

}  // namespace
}  // namespace line_param_layout

DialogLayout lineParamDialogLayout() {
    using namespace line_param_layout;
    DialogLayout layout;
    layout.add(kLineParamRows).add(kLineParamSignals);
    return layout;
}

GtkWidget* create_line_param_dialog() {
    return buildDialog(lineParamDialogLayout());
}
