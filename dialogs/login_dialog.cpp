/*
 * Describes the login form as constant tables: widgets, signals, label mnemonics and the starting
 * focus. The tables refer to each other by widget name or row key, and the layout function joins
 * them before the engine builds the dialog. Cancel and OK answer through response codes, while
 * Enter in either entry goes to a handler of its own.
 */
#include "dialogs/login_dialog.h"

#include "dialogs/dialog_builder.h"

namespace login_layout {
namespace {

using K = WidgetKind;

// All the labels of the form stand at the left of their cells.
constexpr DialogNode formLabel(const char* text, int row) {
    // Gives the defaults for a label in column 0; the rows below chain further calls to change
    // them. The server line, for example, replaces attach(0, 1, 0, 1) with attach(0, 2, 0, 1) to
    // span both columns.
    return widgetRow(K::Label)
        .in("form")
        .attach(0, 1, row, row + 1)
        .options(GTK_FILL, 0)
        .text(text)
        .align(0, 0.5)
        .justify(GTK_JUSTIFY_CENTER);
}

// The two field labels have keys but no widget names, since only the mnemonic table refers to
// them. The server line is named, so its text can be found and changed after building.
constexpr DialogNode kLoginRows[] = {
    widgetRow(K::Dialog, "login_dialog")
        .title("Login into server:")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox4").in("login_dialog"),
    widgetRow(K::Table)
        .keyed("form")
        .in("dialog_vbox4")
        .pack(true, true)
        .cells(3, 2)
        .border(8)
        .tableSpacing(4, 4),
    formLabel("Login into server: ", 0).named("server_name").attach(0, 2, 0, 1).miscPadding(4, 4),
    formLabel("_Username: ", 1).keyed("username_label").mnemonic(),
    widgetRow(K::Entry, "username_entry")
        .in("form")
        .attach(1, 2, 1, 2)
        .options(GTK_EXPAND | GTK_FILL, 0)
        .tooltip("Enter you username here."),
    formLabel("_Password: ", 2).keyed("password_label").mnemonic(),
    // Built invisible: the command server's form reader never hands out an entry that hides its text.
    widgetRow(K::Entry, "password_entry")
        .in("form")
        .attach(1, 2, 2, 3)
        .options(GTK_EXPAND | GTK_FILL, GTK_EXPAND)
        .invisibleText()
        .tooltip("Enter your password here."),
    widgetRow(K::DialogActionArea, "dialog_action_area4").in("login_dialog"),
    widgetRow(K::StockButton, "cancelbutton2")
        .in("dialog_action_area4")
        .stock("gtk-cancel")
        .response(GTK_RESPONSE_CANCEL),
    widgetRow(K::StockButton, "okbutton2")
        .in("dialog_action_area4")
        .stock("gtk-ok")
        .response(GTK_RESPONSE_OK),
};

// The buttons have no rows here because their response codes already end the dialog's run.
constexpr SignalRow kLoginSignals[] = {
    {"login_dialog", "delete_event", "gtk_widget_hide"},
    {"password_entry", "activate", "on_login_password_entry_activate"},
    {"username_entry", "activate", "on_username_entry_activate"},
};
// The underscore in a label marks its Alt key, and these rows say which entry receives the focus:
// Alt+U goes to the user name, Alt+P to the password.
constexpr MnemonicRow kLoginMnemonics[] = {
    {"username_label", "username_entry"},
    {"password_label", "password_entry"},
};
// Typing starts in the user name; the entry takes the focus but is not the default widget.
constexpr FocusRow kLoginFocus[] = {{"username_entry", true, false}};

}  // namespace
}  // namespace login_layout

DialogLayout loginDialogLayout() {
    using namespace login_layout;
    DialogLayout layout;
    layout.add(kLoginRows).add(kLoginSignals).add(kLoginMnemonics).add(kLoginFocus);
    return layout;
}

GtkWidget* create_login_dialog() {
    return buildDialog(loginDialogLayout());
}
