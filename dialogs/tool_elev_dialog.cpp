/*
 * Describes the tool elevation dialog as constant tables and builds it from them. Three small
 * helpers tie the label, height and unit of a row to the one form table, and the main table lines
 * them up under a title and a locked tool number. The values in the tables are starting values;
 * the fields and units carry names through which the dialog can be filled and read after the
 * build.
 */
#include "dialogs/tool_elev_dialog.h"

#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_form_rows.h"

namespace tool_elev_layout {
namespace {

using K = WidgetKind;
using dialog_form::actionButton;

constexpr DialogNode rowLabel(int row, const char* text) {
    return dialog_form::plainRowLabel("form", row, text);
}

// The unit starts as mm. It is given a name, unlike a plain unit label, so that it can be looked
// up once the dialog is built.
constexpr DialogNode unitLabel(const char* name, int row) {
    return dialog_form::plainRowUnit("form", row, "mm").named(name);
}

// A height in the length unit: not numeric, so the field takes what is typed.
constexpr DialogNode heightField(const char* name, int row, double lower, const char* tooltip) {
    // Only the lower limit differs between the heights: an approach of -5 is within its range of
    // -10000 to 10000, while clearance and depth stop at 0. Each starts at 1, and the arrows move
    // it by 0.1.
    return widgetRow(K::SpinButton, name)
        .in("form")
        .rowField(row)
        .adjust(1, lower, 10000, 0.1, 1)
        .digits(5)
        .tooltip(tooltip);
}

// Five rows hold the title, the tool number and the three heights. Being insensitive stops the
// operator's input but not a value set by code; the adjustment still holds such a value between 1
// and 5.
constexpr DialogNode kToolElevRows[] = {
    widgetRow(K::Dialog, "tool_elev_dialog")
        .title("Automatic Tool Elevation control:")
        .position(GTK_WIN_POS_NONE)  // where the window manager puts it (GtkDialog's own is centred)
        .modal()
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG)
        .noSeparator(),
    widgetRow(K::DialogBox, "dialog_vbox14").in("tool_elev_dialog"),
    widgetRow(K::Table)
        .keyed("form")
        .in("dialog_vbox14")
        .pack(true, true)
        .cells(5, 3)
        .border(2)
        .tableSpacing(1, 1),
    dialog_form::formTitle("form", "Automatic Tool Elevation Control:").miscPadding(10, 7),
    rowLabel(1, "Tool nr:"),
    // Shows the tool the creator fills it for; the operator cannot change it.
    widgetRow(K::SpinButton, "tool_spinbutton")
        .in("form")
        .rowField(1)
        .adjust(1, 1, 5, 1, 1)
        .insensitive()
        .tooltip("Tool number"),
    rowLabel(2, "Approach Z:"),
    heightField("approach_spinbutton", 2, -10000, "Tool approach coordinate (material top)"),
    unitLabel("units1", 2),
    rowLabel(3, "Clearance:"),
    heightField("clearance_spinbutton", 3, 0,
                "Clearance distance over material surface for rapid movements."),
    unitLabel("units2", 3),
    rowLabel(4, "Depth:"),
    heightField("depth_spinbutton", 4, 0, "Material tickness or cut depth."),
    unitLabel("units3", 4),
    widgetRow(K::DialogActionArea, "dialog_action_area14").in("tool_elev_dialog"),
    actionButton("cancelbutton9", "dialog_action_area14", "gtk-cancel", GTK_RESPONSE_CANCEL),
    actionButton("okbutton9", "dialog_action_area14", "gtk-ok", GTK_RESPONSE_OK),
};

constexpr SignalRow kToolElevSignals[] = {{"tool_elev_dialog", "delete_event", "gtk_widget_hide"}};

}  // namespace
}  // namespace tool_elev_layout

DialogLayout toolElevDialogLayout() {
    using namespace tool_elev_layout;
    DialogLayout layout;
    layout.add(kToolElevRows).add(kToolElevSignals);
    return layout;
}

GtkWidget* create_tool_elev_dialog() {
    return buildDialog(toolElevDialogLayout());
}
