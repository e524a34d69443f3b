/*
 * Lays out one dialog as two constant tables, one of widgets and one of signals, and hands both to
 * the dialog engine in a DialogLayout. Rows are tied together by strings: in() names the parent,
 * which stands higher in the table, and a signal row names the widget, the signal and the handler.
 * A widget that gets a new name therefore needs it in both tables.
 */
#include "dialogs/view_3d_dialog.h"

#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_form_rows.h"

namespace view_3d_layout {
namespace {

using K = WidgetKind;

// A tool button with its label and no icon; the tooltip goes through the tool item's own call.
constexpr DialogNode viewButton(const char* name, const char* label, const char* tooltip) {
    return widgetRow(K::ToolButton, name).in("view_toolbar").text(label).tooltip(tooltip);
}

// Rows without a widget name take a key from keyed(), so that later rows can still give them as
// parent. The interleave label and the spin button each sit in a ToolItem of their own, because a
// toolbar row is inserted with gtk_toolbar_insert, which accepts only tool items.
constexpr DialogNode kView3dRows[] = {
    widgetRow(K::Dialog, "view_3d_dialog")
        .title("3D View")
        .position(GTK_WIN_POS_CENTER)
        .defaultSize(800, 600)
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox10").in("view_3d_dialog"),
    widgetRow(K::VBox).keyed("view_box").in("dialog_vbox10").pack(true, true),
    widgetRow(K::Toolbar)
        .keyed("view_toolbar")
        .in("view_box")
        .pack(false, false)
        .toolbarStyle(GTK_TOOLBAR_BOTH),
    viewButton("xy_view_button", "XY Plan", "Show XY Projection"),
    viewButton("xz_view_button", "XZ Plan", "Show XZ Projection"),
    viewButton("yz_view_button", "YZ Plan", "Show YZ Projection"),
    viewButton("reset_z_view_button", "Reset Z.", "Zoom/View Extents"),
    widgetRow(K::ToolItem).keyed("interleave_label_item").in("view_toolbar"),
    widgetRow(K::Label).in("interleave_label_item").text("Draw Interleave:"),
    widgetRow(K::ToolItem).keyed("interleave_item").in("view_toolbar"),
    // Not numeric; the handler takes the value as a whole number of at least 1.
    widgetRow(K::SpinButton, "interleave_spinbutton").in("interleave_item").adjust(1, 1, 100, 1, 1),
    // Empty: the frame makes the GL drawing area when it is first mapped, and keeps it.
    widgetRow(K::Frame, "_3d_frame").in("view_box").pack(true, true).border(2).title("3D View:"),

    widgetRow(K::DialogActionArea, "dialog_action_area10").in("view_3d_dialog"),
    dialog_form::actionButton("closebutton3", "dialog_action_area10", "gtk-close", GTK_RESPONSE_CLOSE),
};

// The last row is connected swapped, so gtk_widget_hide receives view_3d_dialog and not the
// clicked button. A spin button's changed signal follows its text, so that handler also runs while
// a number is half typed.
constexpr SignalRow kView3dSignals[] = {
    {"view_3d_dialog", "delete_event", "gtk_widget_hide"},
    {"xy_view_button", "clicked", "on_xy_view_button_clicked"},
    {"xz_view_button", "clicked", "on_xz_view_button_clicked"},
    {"yz_view_button", "clicked", "on_yz_view_button_clicked"},
    {"reset_z_view_button", "clicked", "on_reset_z_view_button_clicked"},
    {"interleave_spinbutton", "changed", "on_interleave_spinbutton_changed"},
    {"_3d_frame", "map", "on__3d_frame_map"},
    {"closebutton3", "clicked", "gtk_widget_hide", "view_3d_dialog", G_CONNECT_SWAPPED},
};

}  // namespace
}  // namespace view_3d_layout

DialogLayout view3dDialogLayout() {
    using namespace view_3d_layout;
    DialogLayout layout;
    layout.add(kView3dRows).add(kView3dSignals);
    return layout;
}

GtkWidget* create_view_3d_dialog() {
    return buildDialog(view3dDialogLayout());
}
