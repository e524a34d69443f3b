/*
 * Describes the shared working area dialog as constant tables and hands them to the dialog
 * builder. Small helpers make the label, spin button and heading rows, and the main table places
 * them in a form of twelve rows and three columns. Rows, signals and keys find each other by
 * widget name or key, so a name changed in one place has to change wherever it is used. The layout
 * function gathers the tables and the create function builds from them; no configured value is
 * read here.
 */
#include "dialogs/shared_workarea_dialog.h"

#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_form_rows.h"

namespace shared_workarea_layout {
namespace {

using K = WidgetKind;
using namespace dialog_form;

constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

// Fixes the table, so a call gives just the row and the text. The caller can still adjust the node
// it gets back, as rows 10 and 11 do with extra vertical padding.
constexpr DialogNode label(int row, const char* text) {
    return plainRowLabel("workarea_form", row, text);
}
// How far the head reaches from its reference position one way, in millimetres: never negative.
constexpr DialogNode extension(const char* name, int row, const char* tooltip) {
    // The side is told by the field and not by a sign: a head reaching 35.5 mm to the left is
    // entered as 35.500 in the X minus field, not as -35.5.
    return widgetRow(K::SpinButton, name)
        .in("workarea_form")
        .rowField(row)
        .adjust(0, 0, 10000, 1, 1)
        .digits(3)
        .numeric()
        .tooltip(tooltip);
}
// Takes the full width of the form: row 4 attaches columns 0 to 3 and rows 4 to 5, the end edges
// not included. The caller can still set the alignment, as the head dimensions heading does to sit
// at the left.
constexpr DialogNode heading(int row, const char* text) {
    return widgetRow(K::Label)
        .in("workarea_form")
        .attach(0, 3, row, row + 1)
        .options(GTK_FILL, 0)
        .text(text)
        .miscPadding(0, 5);
}

// A container comes before the rows placed in it. The work area id can only be 0 or 1 and wraps,
// so stepping up from 1 gives 0 again. The work share starts at 50 percent and has no wrap, so
// stepping stops at 20 and at 80.
constexpr DialogNode kSharedWorkareaRows[] = {
    widgetRow(K::Dialog, "shared_workarea_dialog")
        .title("Shared Working Area Settings:")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .defaultSize(400, 280)
        .skipTaskbar()
        .skipPager()
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox16").in("shared_workarea_dialog"),
    widgetRow(K::Table).keyed("workarea_form").in("dialog_vbox16").pack(true, true).cells(12, 3),
    formTitle("workarea_form", "Multiple-Head Shared Working Area Settings:").miscPadding(0, 9),

    label(1, "Status:"),
    widgetRow(K::CheckButton, "enable_checkbutton")
        .in("workarea_form")
        .attach(1, 3, 1, 2)
        .options(GTK_FILL, 0)
        .text("Enable Work Area Sharing")
        .tooltip("Enable/Disable multi-head working area sharing"),
    label(2, "Server IP Address:"),
    // Shown only until the creator fills in the configured server.
    widgetRow(K::Entry, "server_entry")
        .in("workarea_form")
        .attach(1, 3, 2, 3)
        .options(kExpandFill, 0)
        .text("localhost")
        .tooltip("Server IP Address"),
    label(3, "Work Area Id:"),
    widgetRow(K::SpinButton, "wa_id_spinbutton")
        .in("workarea_form")
        .attach(1, 3, 3, 4)
        .options(kExpandFill, 0)
        .adjust(0, 0, 1, 1, 0)
        .numeric()
        .snap()
        .wrap()
        .tooltip("Machine/Working-area unique identifier"),

    heading(4, "Machine Head Dimensions (from head ref. position):").align(0, 0.5),
    label(5, "X Minus Extension:"),
    extension("x_minus_ext_spinbutton", 5, "Left from head reference position"),
    plainRowUnit("workarea_form", 5, "mm"),
    label(6, "X Plus Extension:"),
    extension("x_plus_ext_spinbutton", 6, "Right from head reference position"),
    plainRowUnit("workarea_form", 6, "mm"),
    label(7, "Y Minus Extension:"),
    extension("y_minus_ext_spinbutton", 7, "Top from head reference position"),
    plainRowUnit("workarea_form", 7, "mm"),
    label(8, "Y Plus Extension:"),
    extension("y_plus_ext_spinbutton", 8, "Bottom from head reference position"),
    plainRowUnit("workarea_form", 8, "mm"),

    heading(9, "Slave Job Execution:"),
    label(10, "Exec. Sequence:").miscPadding(0, 5),
    widgetRow(K::CheckButton, "reverse_slave_checkbutton")
        .in("workarea_form")
        .rowField(10)
        .options(GTK_FILL, 0)
        .text("Reverse Slave Execution Order")
        .tooltip("Reverse line execution order on slave workarea."),
    label(11, "Work Share Size:").miscPadding(0, 5),
    widgetRow(K::SpinButton, "share_percent_spinbutton")
        .in("workarea_form")
        .rowField(11)
        .adjust(50, 20, 80, 1, 0)
        .numeric()
        .snap()
        .tooltip("Percentage of work requested to master."),
    plainRowUnit("workarea_form", 11, "%").miscPadding(0, 5),

    widgetRow(K::DialogActionArea, "dialog_action_area16").in("shared_workarea_dialog"),
    actionButton("cancelbutton10", "dialog_action_area16", "gtk-cancel", GTK_RESPONSE_CANCEL),
    actionButton("okbutton10", "dialog_action_area16", "gtk-ok", GTK_RESPONSE_OK),
};

// The window's close button and the Escape key both end in this handler, since the key below
// reaches it through the dialog's close request.
constexpr SignalRow kSharedWorkareaSignals[] = {
    {"shared_workarea_dialog", "delete_event", "gtk_widget_hide"}};

// Escape goes to the dialog's own close signal, which sends the window a close request: the request
// hides the dialog, so a run of it ends without OK and nothing is stored.
constexpr AcceleratorRow kSharedWorkareaKeys[] = {{"shared_workarea_dialog", "close", GDK_Escape}};

}  // namespace
}  // namespace shared_workarea_layout

DialogLayout sharedWorkareaDialogLayout() {
    using namespace shared_workarea_layout;
    DialogLayout layout;
    layout.add(kSharedWorkareaRows).add(kSharedWorkareaSignals).add(kSharedWorkareaKeys);
    return layout;
}

GtkWidget* create_shared_workarea_dialog() {
    return buildDialog(sharedWorkareaDialogLayout());
}
