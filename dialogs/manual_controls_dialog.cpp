/*
 * Describes the manual controls window as constant tables and has the dialog engine build it. The
 * form is one table of twelve lines, with target fields first, then the speed, three radio groups
 * and the command buttons. The tool buttons are generated from a numbered template, which is why
 * the widget rows are split into a part before them and a part after. The fields and radio buttons
 * have no signal rows, so changing one only sets its state; the command buttons are what call
 * handlers.
 */
#include "dialogs/manual_controls_dialog.h"

#include "dialogs/dialog_builder.h"

namespace manual_controls_layout {
namespace {

using K = WidgetKind;

constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

// An empty name marks a label that nothing needs to look up, such as "Speed:".
constexpr DialogNode formLabel(const char* name, int row, const char* text) {
    return widgetRow(K::Label, name).in("form").rowLabel(row).text(text);
}
// The length units start as the placeholder "units" and are named so that the creator can replace
// them; the angle units already read "Deg".
constexpr DialogNode formUnit(const char* name, int row, const char* text) {
    return widgetRow(K::Label, name).in("form").rowUnit(row).text(text);
}
// A target field: where the head goes (lengths in the unit the creator names, angles in degrees).
constexpr DialogNode targetField(const char* name, int row, double limit, int digits) {
    // The limit applies in both directions: 720 for C gives -720 to 720, two full turns each way.
    // Steps are 1, or 10 for a page step, and the field starts at 0.
    return widgetRow(K::SpinButton, name)
        .in("form")
        .rowField(row)
        .adjust(0, -limit, limit, 1, 10)
        .digits(digits)
        .numeric();
}
// The box of one radio group, across the field and unit columns.
constexpr DialogNode radioBox(const char* key, int row) {
    // The box has a key rather than a widget name, because only its radio buttons refer to it. Row
    // 8, for instance, becomes attach(1, 3, 8, 9).
    return widgetRow(K::HBox).keyed(key).in("form").attach(1, 3, row, row + 1).options(GTK_FILL, GTK_FILL);
}
// Sets no group, so a button made by this alone starts a new one. Every later button of the same
// choice must name that first button in group(), or it could be active at the same time as the
// others.
constexpr DialogNode radio(const char* name, const char* box, const char* caption, const char* tooltip) {
    return widgetRow(K::RadioButton, name).in(box).pack(false, false).text(caption).tooltip(tooltip);
}

// Ends with the empty tool box, so that the generated tool buttons come next. Unlike the targets,
// the speed has a lower limit of 0, starts at 100 and has extra vertical padding to set it apart
// from the lines around it.
constexpr DialogNode kManualRows[] = {
    widgetRow(K::Window, "manual_controls_dialog")
        .title("Manual Controls:")
        .defaultSize(320, 240)
        .iconName("gtk-execute")
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::VBox).keyed("content").in("manual_controls_dialog"),
    widgetRow(K::Label)
        .in("content")
        .pack(false, false)
        .text("Manual Controls:")
        .justify(GTK_JUSTIFY_CENTER)
        .align(0.1, 0.5)
        .miscPadding(0, 4),
    // The border keeps the units at the right off the window's edge.
    widgetRow(K::Table).keyed("form").in("content").pack(true, true).cells(12, 3).border(6),
    widgetRow(K::Label)
        .in("form")
        .attach(0, 3, 0, 1)
        .options(GTK_FILL, 0)
        .text("Absolute Position:")
        .justify(GTK_JUSTIFY_CENTER),

    formLabel("x_label", 1, "X:"),
    targetField("x_spinbutton", 1, 100000, 4).tooltip("Move head to absolute X position."),
    formUnit("units1_label", 1, "units"),
    formLabel("y_label", 2, "Y:"),
    targetField("y_spinbutton", 2, 100000, 4).tooltip("Move head to absolute Y position."),
    formUnit("units2_label", 2, "units"),
    formLabel("z_label", 3, "Z:"),
    targetField("z_spinbutton", 3, 100000, 4).tooltip("Move head to absolute Z position."),
    formUnit("units3_label", 3, "units"),
    formLabel("a_label", 4, "A:"),
    targetField("a_spinbutton", 4, 7200, 2),
    formUnit("units4_label", 4, "Deg"),
    formLabel("b_label", 5, "B:"),
    targetField("b_spinbutton", 5, 360000, 2),
    formUnit("units5_label", 5, "Deg"),
    formLabel("c_label", 6, "C:"),
    targetField("c_spinbutton", 6, 720, 2)
        .tooltip("Rotate the tool orientation C Axis to the specified angle."),
    formUnit("units6_label", 6, "Deg"),
    formLabel("", 7, "Speed:"),
    widgetRow(K::SpinButton, "speed_spinbutton")
        .in("form")
        .rowField(7)
        .cellPadding(0, 8)
        .adjust(100, 0, 100000, 1, 1)
        .digits(3)
        .numeric()
        .tooltip("Speed"),
    formUnit("", 7, "m/min"),

    formLabel("", 8, "Select Tool:"),
    radioBox("tool_box", 8),
};

// Tools 1 to 5, the first of them active when built, then no tool last.
constexpr DialogNode kToolRadio =
    radio("tool%d_radiobutton", "tool_box", "%d", "Tool %d").group("tool1_radiobutton");
// The number replaces each %d: for 3 the row becomes "tool3_radiobutton" with the caption "3" and
// the tooltip "Tool 3".
constexpr DialogNode kToolRadios[] = {kToolRadio};
// A change to this range changes how many tool buttons are built; number 1 must stay in it,
// because the other buttons join the group of tool1_radiobutton.
constexpr Family kTools{1, 5};
// Tool 1 gets an empty group, since it starts the group and cannot join itself.
constexpr FamilyDifference kFirstTool[] = {{1, 1, kToolRadio.group("")}};

// "None" comes first here so that it follows tool 5 in the same box, and it joins the group of
// tool 1. Off and Up start their own groups, so they are the states active when the window is
// built. The command buttons fill the last line of the form, while Close sits in a separate row
// beneath it.
constexpr DialogNode kManualTailRows[] = {
    radio("tool0_radiobutton", "tool_box", "None", "No tool selected.").group("tool1_radiobutton"),

    formLabel("", 9, "Tool Status:"),
    radioBox("tool_state_box", 9),
    radio("tool_off_radiobutton", "tool_state_box", "Off", "Move selected tool up."),
    radio("tool_on_radiobutton", "tool_state_box", "On", "Move selected tool down.")
        .group("tool_off_radiobutton"),
    radio("tool_pulse_radiobutton", "tool_state_box", "Pulse", "Sequencial On/Off.")
        .group("tool_off_radiobutton"),

    formLabel("", 10, "Head Position:"),
    radioBox("head_box", 10),
    radio("head_up_radiobutton", "head_box", "Up", "Move head up."),
    radio("head_down_radiobutton", "head_box", "Down", "Move head down.").group("head_up_radiobutton"),

    widgetRow(K::HButtonBox)
        .keyed("commands")
        .in("form")
        .attach(0, 3, 11, 12)
        .options(GTK_FILL, kExpandFill)
        .layout(GTK_BUTTONBOX_SPREAD)
        .spacing(30),
    widgetRow(K::Button, "execute_button")
        .in("commands")
        .text("Execute")
        .tooltip("<KEYPAD ENTER> Move cutting/plotting head to the specified position and enable/disable "
                 "selected tool."),
    widgetRow(K::Button, "seek_target_button")
        .in("commands")
        .text("Seek Mouse")
        .tooltip("Follow / seek target mouse position"),
    widgetRow(K::Button, "measure_point_button")
        .in("commands")
        .text("Measure Point")
        .tooltip("Redefine material measure point."),
    widgetRow(K::Button, "switch_to_jog_button").in("commands").text("Jog").tooltip("Enter Jog dialog."),

    widgetRow(K::HButtonBox).keyed("close_row").in("content").pack(false, true).border(6).spacing(30),
    widgetRow(K::Button, "close_button").in("close_row").text("Close").tooltip("Close this window."),
};

// A plain window has no response codes, so each button needs a row here. Close is connected
// swapped, which makes gtk_widget_hide act on the window and not on the button.
constexpr SignalRow kManualSignals[] = {
    {"manual_controls_dialog", "delete_event", "gtk_widget_hide"},
    {"execute_button", "clicked", "on_execute_button_clicked"},
    {"seek_target_button", "clicked", "on_seek_target_button_clicked"},
    {"measure_point_button", "clicked", "on_measure_point_button_clicked"},
    {"switch_to_jog_button", "clicked", "on_switch_to_jog_button_clicked"},
    {"close_button", "clicked", "gtk_widget_hide", "manual_controls_dialog", G_CONNECT_SWAPPED},
};

// Keypad Enter carries out the move from anywhere in the window, so the operator's hand stays on the
// keypad that typed the target.
constexpr AcceleratorRow kManualKeys[] = {
    {"execute_button", "clicked", GDK_KP_Enter},
    {"close_button", "clicked", GDK_Escape},
};

// Execute becomes the window's default widget without taking the starting focus.
constexpr FocusRow kManualDefault[] = {{"execute_button", false, true}};

}  // namespace
}  // namespace manual_controls_layout

// The order of the widget tables matters: the head creates tool_box, the family fills it with
// tools 1 to 5, and the tail adds "None" after them. The remaining tables name widgets from all
// three parts.
DialogLayout manualControlsDialogLayout() {
    using namespace manual_controls_layout;
    DialogLayout layout;
    layout.add(kManualRows).add(kToolRadios, kTools, kFirstTool).add(kManualTailRows);
    layout.add(kManualSignals).add(kManualKeys).add(kManualDefault);
    return layout;
}

GtkWidget* create_manual_controls_dialog() {
    return buildDialog(manualControlsDialogLayout());
}
