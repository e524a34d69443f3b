/*
 * Builds the password window from constant tables of widgets, signals, keys and focus, which one
 * layout gathers and buildDialog turns into widgets. OK and Enter are connected afterwards to a
 * shared handler that marks the window before hiding it; the table's own signals hide it without
 * touching the mark.
 */
#include "commands/interim_password_dialog.h"

#include "app/widget_lookup.h"
#include "dialogs/dialog_builder.h"

namespace interim_password_layout {
namespace {

using K = WidgetKind;

constexpr DialogNode kPasswordRows[] = {
    widgetRow(K::Window, "admin_password_dialog")
        .title("Administrator password ?")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .defaultSize(320, 90),
    widgetRow(K::VBox, "password_vbox").in("admin_password_dialog"),
    widgetRow(K::Entry, "password_entry").in("password_vbox").pack(true, false, 4).invisibleText(),
    widgetRow(K::HButtonBox, "password_buttons")
        .in("password_vbox")
        .pack(false, true)
        .border(4)
        .layout(GTK_BUTTONBOX_SPREAD)
        .spacing(20),
    widgetRow(K::Button, "admin_password_ok_button").in("password_buttons").text(" OK "),
    widgetRow(K::Button, "admin_password_cancel_button").in("password_buttons").text("Cancel"),
};

// The Cancel row is swapped so that gtk_widget_hide receives the dialog; unswapped it would
// receive the button and hide only that.
constexpr SignalRow kPasswordSignals[] = {
    {"admin_password_dialog", "delete_event", "gtk_widget_hide"},
    {"admin_password_cancel_button", "clicked", "gtk_widget_hide", "admin_password_dialog",
     G_CONNECT_SWAPPED},
};
// Escape emits Cancel's clicked signal, so both leave by the same path.
constexpr AcceleratorRow kPasswordKeys[] = {{"admin_password_cancel_button", "clicked", GDK_Escape}};
constexpr FocusRow kPasswordFocus[] = {{"password_entry", true, false}};

// The answer of OK and Enter, until the administrator lock's own handlers take these signals.
void takeInterimPassword(GtkWidget* widget) {
    // The sender is the entry or the OK button; the mark belongs on the window holding them.
    GtkWidget* window = gtk_widget_get_toplevel(widget);
    // Set before the hide, so that code reacting to the hide already finds the answer.
    g_object_set_data(G_OBJECT(window), "status", GINT_TO_POINTER(1));
    gtk_widget_hide(window);
}

}  // namespace
}  // namespace interim_password_layout

GtkWidget* create_admin_password_dialog() {
    using namespace interim_password_layout;
    DialogLayout layout;
    layout.add(kPasswordRows).add(kPasswordSignals).add(kPasswordKeys).add(kPasswordFocus);
    GtkWidget* window = buildDialog(layout);
    g_signal_connect(lookup_widget(window, "password_entry"), "activate", G_CALLBACK(takeInterimPassword),
                     nullptr);
    g_signal_connect(lookup_widget(window, "admin_password_ok_button"), "clicked",
                     G_CALLBACK(takeInterimPassword), nullptr);
    return window;
}
