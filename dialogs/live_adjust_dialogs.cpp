/*
 * Describes the two correction dialogs as constant tables, from which the engine builds them. Both
 * share the same non-modal shell and Close button, and each has its own helper that places arrow
 * buttons in a grid. A click travels through the signal table to a handler found by name, and
 * unmatched work such as key presses on the dialog goes to that dialog's own key handler. The
 * radial dialog also has accelerators, which the Z dialog does without.
 */
#include "dialogs/live_adjust_dialogs.h"

#include "dialogs/dialog_builder.h"

namespace live_adjust_layout {
namespace {

using K = WidgetKind;

// A GtkDialog that stays out of the main window's way: not modal, its keys handed on.
constexpr DialogNode liveDialog(const char* name, const char* title) {
    // The key press mask lets the dialog receive the events that its key_press_event row connects.
    // Leaving out modal() is what keeps the main window usable while the dialog is open; the two
    // callers add only their border or separator setting.
    return widgetRow(K::Dialog, name)
        .events(GDK_KEY_PRESS_MASK)
        .title(title)
        .position(GTK_WIN_POS_CENTER)
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG);
}

// The button carries a response code, but hiding the dialog is done by a separate "clicked" row in
// each signal table, so a new dialog that uses this helper needs such a row too.
constexpr DialogNode closeButton(const char* name, const char* actionArea) {
    return widgetRow(K::StockButton, name).in(actionArea).stock("gtk-close").response(GTK_RESPONSE_CLOSE);
}

// The Z handlers take the step from the button's name: four times the step for a name that begins
// with "fast".
constexpr DialogNode zButton(const char* name, int column, int row, const char* arrow, const char* caption,
                             const char* tooltip) {
    // Each button takes a single cell: column 2, row 1 becomes attach(2, 3, 1, 2). It fills the
    // cell's width but keeps its natural height.
    return widgetRow(K::ImageButton, name)
        .in("z_table")
        .attach(column, column + 1, row, row + 1)
        .options(GTK_FILL, 0)
        .border(4)
        .pixmap(arrow)
        .text(caption)
        .tooltip(tooltip);
}

// Row 0 holds the heading across all four columns. Below it, the warning icon covers rows 1 and 2
// of column 0, column 1 has the caption above the offset, column 2 the normal steps and column 3
// the fast ones. The offset entry is insensitive because it only displays the value; the operator
// changes it through the buttons.
constexpr DialogNode kManualOffsetRows[] = {
    liveDialog("manual_offset_dialog", "Manual Z Adjustment:").border(2),
    widgetRow(K::DialogBox, "dialog_vbox11").in("manual_offset_dialog"),
    widgetRow(K::Table).keyed("z_table").in("dialog_vbox11").pack(true, true).cells(3, 4),
    widgetRow(K::Label)
        .in("z_table")
        .attach(0, 4, 0, 1)
        .options(GTK_EXPAND | GTK_FILL, 0)
        .text("Manual Z Adjustment:"),
    widgetRow(K::Image)
        .in("z_table")
        .attach(0, 1, 1, 3)
        .options(GTK_FILL, GTK_FILL)
        .pixmap("warning.xpm")
        .miscPadding(10, 2),
    widgetRow(K::Label)
        .in("z_table")
        .attach(1, 2, 1, 2)
        .options(GTK_FILL, GTK_FILL)
        .text("Current Offset (mm):")
        .align(0, 1),
    widgetRow(K::Entry, "offset_entry")
        .in("z_table")
        .attach(1, 2, 2, 3)
        .options(GTK_FILL, GTK_FILL)
        .insensitive()
        .tooltip("Current Tool Z Offset"),
    zButton("up_button", 2, 1, "top_arrow.xpm", "U", "Adjust Z Up"),
    zButton("down_button", 2, 2, "down_arrow.xpm", "D", "Adjust Z Down"),
    zButton("fast_up_button", 3, 1, "top_arrow.xpm", "UU", "Adjust Z Up"),
    zButton("fast_down_button", 3, 2, "down_arrow.xpm", "DD", "Adjust Z Down"),
    widgetRow(K::DialogActionArea, "dialog_action_area11").in("manual_offset_dialog"),
    closeButton("closebutton4", "dialog_action_area11"),
};

// The normal and fast buttons of one direction share a handler, so the button's name is the only
// thing in these tables that separates their step sizes. The swapped connection on Close hands the
// dialog to gtk_widget_hide; without it the button itself would be hidden.
constexpr SignalRow kManualOffsetSignals[] = {
    {"manual_offset_dialog", "delete_event", "gtk_widget_hide"},
    {"manual_offset_dialog", "key_press_event", "on_manual_offset_dialog_key_press_event"},
    {"up_button", "clicked", "on_up_button_clicked"},
    {"down_button", "clicked", "on_down_button_clicked"},
    {"fast_up_button", "clicked", "on_up_button_clicked"},
    {"fast_down_button", "clicked", "on_down_button_clicked"},
    {"closebutton4", "clicked", "gtk_widget_hide", "manual_offset_dialog", G_CONNECT_SWAPPED},
};

// Takes one cell, like the Z buttons, but shows a stock icon instead of a pixmap file and sets no
// tooltip.
constexpr DialogNode radialButton(const char* name, int column, int row, const char* stock,
                                  const char* caption) {
    return widgetRow(K::ImageButton, name)
        .in("radial_table")
        .attach(column, column + 1, row, row + 1)
        .options(GTK_FILL, 0)
        .stock(stock)
        .text(caption);
}

// The buttons surround the correction in the middle cell: Left in column 0, Right in column 2 and
// Clear below it in row 2. Clear has an upward arrow, despite its place, because keypad Up is its
// key. The entry reads "0.000" until a correction is written to it.
constexpr DialogNode kRadialRows[] = {
    liveDialog("radial_adjustment_dialog", "Radial Adjustment").noSeparator(),
    widgetRow(K::DialogBox, "dialog_vbox15").in("radial_adjustment_dialog"),
    widgetRow(K::Table).keyed("radial_table").in("dialog_vbox15").pack(true, true).cells(3, 3),
    widgetRow(K::Label)
        .in("radial_table")
        .attach(0, 3, 0, 1)
        .options(GTK_EXPAND | GTK_FILL, 0)
        .text("Radial Adjustment")
        .miscPadding(0, 10),
    // Only the logic writes the correction here.
    widgetRow(K::Entry, "adjustment_entry")
        .in("radial_table")
        .attach(1, 2, 1, 2)
        .options(GTK_EXPAND | GTK_FILL, 0)
        .insensitive()
        .noFocus()
        .readOnly()
        .text("0.000")
        .widthChars(8),
    radialButton("left_button", 0, 1, "gtk-go-back", "Left"),
    radialButton("right_button", 2, 1, "gtk-go-forward", "Right"),
    radialButton("clear_button", 1, 2, "gtk-go-up", "Clear"),
    widgetRow(K::DialogActionArea, "dialog_action_area15").in("radial_adjustment_dialog"),
    closeButton("closebutton5", "dialog_action_area15"),
};

// The three adjustment buttons each have their own handler, so nothing here depends on a shared
// handler reading their names. The accelerators emit the same "clicked" signal, so a key and a
// mouse click take the same path.
constexpr SignalRow kRadialSignals[] = {
    {"radial_adjustment_dialog", "delete_event", "gtk_widget_hide"},
    {"radial_adjustment_dialog", "key_press_event", "on_radial_adjustment_dialog_key_press_event"},
    {"left_button", "clicked", "on_left_button_clicked"},
    {"right_button", "clicked", "on_right_button_clicked"},
    {"clear_button", "clicked", "on_clear_button_clicked"},
    {"closebutton5", "clicked", "gtk_widget_hide", "radial_adjustment_dialog", G_CONNECT_SWAPPED},
};

// The keypad's arrows, so the correction can be made without looking away from the machine.
constexpr AcceleratorRow kRadialKeys[] = {
    {"left_button", "clicked", GDK_KP_Left},
    {"right_button", "clicked", GDK_KP_Right},
    {"clear_button", "clicked", GDK_KP_Up},
    {"closebutton5", "clicked", GDK_Escape},
};

}  // namespace
}  // namespace live_adjust_layout

// No accelerators are added, so keys for this dialog are handled through its key_press_event row.
DialogLayout manualOffsetDialogLayout() {
    using namespace live_adjust_layout;
    DialogLayout layout;
    layout.add(kManualOffsetRows).add(kManualOffsetSignals);
    return layout;
}

// The signal and key tables refer to buttons by the names in the row table, so a renamed button
// must be changed in all three.
DialogLayout radialAdjustmentDialogLayout() {
    using namespace live_adjust_layout;
    DialogLayout layout;
    layout.add(kRadialRows).add(kRadialSignals).add(kRadialKeys);
    return layout;
}

GtkWidget* create_manual_offset_dialog() {
    return buildDialog(manualOffsetDialogLayout());
}

GtkWidget* create_radial_adjustment_dialog() {
    return buildDialog(radialAdjustmentDialogLayout());
}
