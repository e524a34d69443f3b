#include "dialogs/admin_password_dialog.h"

#include "dialogs/dialog_builder.h"

namespace admin_password_layout {
namespace {

using K = WidgetKind;

constexpr DialogNode kPasswordRows[] = {
    widgetRow(K::Window, "admin_password_dialog")
        .title("Administrator Password ?")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .defaultSize(240, 120),
    widgetRow(K::VBox, "vbox8").in("admin_password_dialog"),
    widgetRow(K::HBox, "hbox16").in("vbox8").pack(true, true).border(5),
    widgetRow(K::Image, "pixmap5").in("hbox16").pack(false, true).pixmap("warning.xpm").miscPadding(10, 2),
    widgetRow(K::Label, "label438")
        .in("hbox16")
        .pack(false, false)
        .text("Password: ")
        .justify(GTK_JUSTIFY_CENTER),
    widgetRow(K::Entry, "password_entry")
        .in("hbox16")
        .pack(true, true)
        .invisibleText()
        .tooltip("Enter your password here."),
    widgetRow(K::HButtonBox, "hbuttonbox7")
        .in("vbox8")
        .pack(true, true)
        .border(2)
        .layout(GTK_BUTTONBOX_SPREAD)
        .spacing(20),
    widgetRow(K::Button, "admin_password_ok_button").in("hbuttonbox7").text(" OK ").canDefault(),
    widgetRow(K::Button, "cancel_button").in("hbuttonbox7").text("Cancel").canDefault(),
};

// The close request ends in gtk_widget_hide_on_delete, so the window a global holds is never destroyed.
constexpr SignalRow kPasswordSignals[] = {
    {"admin_password_dialog", "delete_event", "gtk_widget_hide"},
    {"password_entry", "activate", "on_password_entry_activate"},
    {"admin_password_ok_button", "clicked", "on_admin_password_ok_button_clicked"},
    {"cancel_button", "clicked", "gtk_widget_hide", "admin_password_dialog", G_CONNECT_SWAPPED},
};
// Escape on Cancel alone: on OK as well it would answer with whatever the entry holds, so two Escapes
// at the change prompts would store the empty password.
constexpr AcceleratorRow kPasswordKeys[] = {{"cancel_button", "clicked", GDK_Escape}};
constexpr FocusRow kPasswordFocus[] = {{"admin_password_ok_button", true, true}};

}  // namespace
}  // namespace admin_password_layout

DialogLayout adminPasswordDialogLayout() {
    using namespace admin_password_layout;
    DialogLayout layout;
    layout.add(kPasswordRows).add(kPasswordSignals).add(kPasswordKeys).add(kPasswordFocus);
    return layout;
}

GtkWidget* create_admin_password_dialog() {
    return buildDialog(adminPasswordDialogLayout());
}
