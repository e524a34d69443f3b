/*
 * Describes the command server's settings as constant tables and has the dialog engine build the
 * widgets. Small row functions place a label, an entry or a heading in the table keyed
 * "server_form"; three node tables use them for the top, one account and the tail.
 * serverDialogLayout strings these together with the signal row, and create_server_dialog passes
 * the result to buildDialog. Rows find their container by its name or key, so renaming one means
 * changing the .in() calls that use it.
 */
#include "dialogs/server_dialog.h"

#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_form_rows.h"

namespace server_layout {
namespace {

using K = WidgetKind;
using namespace dialog_form;

constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

constexpr DialogNode label(int row, const char* text) {
    return plainRowLabel("server_form", row, text);
}
// Fills one cell, taking spare width but no spare height: column 2, row 12 attaches from 2 to 3
// and from 12 to 13. A "%d" in the name stands for the account's number.
constexpr DialogNode entry(const char* name, int column, int row, const char* text, const char* tooltip) {
    return widgetRow(K::Entry, name)
        .in("server_form")
        .attach(column, column + 1, row, row + 1)
        .options(kExpandFill, 0)
        .text(text)
        .tooltip(tooltip);
}
// Headings stand in row 1, directly above the first account's row 2.
constexpr DialogNode heading(int column, const char* text, int justification) {
    return widgetRow(K::Label)
        .in("server_form")
        .attach(column, column + 1, 1, 2)
        .options(GTK_FILL, 0)
        .text(text)
        .justify(justification);
}

constexpr DialogNode kServerTopRows[] = {
    widgetRow(K::Dialog, "server_dialog")
        .title("Server Settings:")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox5").in("server_dialog"),
    widgetRow(K::Table)
        .keyed("server_form")
        .in("dialog_vbox5")
        .pack(true, true)
        .cells(16, 3)
        .border(5)
        .tableSpacing(1, 1),
    formTitle("server_form", "Server Settings:").justify(GTK_JUSTIFY_CENTER).miscPadding(0, 5),
    heading(1, "Username:", GTK_JUSTIFY_RIGHT),
    heading(2, "Password:", GTK_JUSTIFY_CENTER),
};

// One account's row, written for user 1 in table row 2. The password never shows: the entry draws
// GTK's invisible character, and the command server's form reader never returns an invisible entry.
constexpr DialogNode kAccountRows[] = {
    label(2, "User%d:"),
    entry("user%d_entry", 1, 2, "", "Username"),
    entry("pass%d_entry", 2, 2, "", "Access Password").invisibleText(),
};
// Users 1 to 10, each one table row below the last: user 1 in row 2, user 10 in row 11. The tail
// starts at row 12, so an eleventh account would land on "Allow from:".
constexpr Family kAccounts{1, 10, 0, 1};

// The initial texts show only until the creator fills the dialog from the preferences.
constexpr DialogNode kServerTailRows[] = {
    label(12, "Allow from:"),
    entry("allow_addr_entry", 1, 12, "127.0.0.1", "Network Address"),
    entry("allow_mask_entry", 2, 12, "255.255.255.255", "Netmask"),
    label(13, "Deny From:"),
    entry("deny_addr_entry", 1, 13, "0.0.0.0", "Network Address"),
    entry("deny_mask_entry", 2, 13, "0.0.0.0", "Netmask"),
    label(14, "Default:"),
    widgetRow(K::RadioButton, "allow_radiobutton")
        .in("server_form")
        .attach(1, 2, 14, 15)
        .options(GTK_EXPAND, 0)
        .text("Allow")
        .tooltip("Allow by default"),
    widgetRow(K::RadioButton, "deny_radiobutton")
        .in("server_form")
        .attach(2, 3, 14, 15)
        .options(0, 0)
        .text("Deny")
        .group("allow_radiobutton")
        .tooltip("Deny by default."),
    label(15, "Logfile:"),
    entry("logfile_entry", 1, 15, "~/qorcontrolserver.log", "Logfile to store remote access history."),
    widgetRow(K::CheckButton, "log_checkbutton")
        .in("server_form")
        .attach(2, 3, 15, 16)
        .options(GTK_FILL, 0)
        .text("Log commands.")
        .tooltip("Log all commands or logins only."),

    widgetRow(K::DialogActionArea, "dialog_action_area5").in("server_dialog"),
    actionButton("cancelbutton3", "dialog_action_area5", "gtk-cancel", GTK_RESPONSE_CANCEL),
    actionButton("applybutton1", "dialog_action_area5", "gtk-apply", GTK_RESPONSE_APPLY),
    actionButton("okbutton3", "dialog_action_area5", "gtk-ok", GTK_RESPONSE_OK),
};

// The three buttons have no row here: each carries a GTK response id instead, which tells the
// caller how the dialog was answered.
constexpr SignalRow kServerSignals[] = {{"server_dialog", "delete_event", "gtk_widget_hide"}};

}  // namespace
}  // namespace server_layout

DialogLayout serverDialogLayout() {
    using namespace server_layout;
    DialogLayout layout;
    // The family turns the three account rows into thirty, from user1_entry and pass1_entry to
    // user10_entry and pass10_entry.
    layout.add(kServerTopRows).add(kAccountRows, kAccounts).add(kServerTailRows).add(kServerSignals);
    return layout;
}

GtkWidget* create_server_dialog() {
    return buildDialog(serverDialogLayout());
}
