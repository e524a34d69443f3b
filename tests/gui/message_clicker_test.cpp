// The clicker that confirms waiting messages presses the OK button of a shown message window only.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/message_clicker.h"

namespace {

class MessageClickerGui : public testsupport::GuiTest {};

void hideToplevel(GtkButton* button, gpointer) {
    gtk_widget_hide(gtk_widget_get_toplevel(GTK_WIDGET(button)));
}

// A window like the message window: an OK button, registered under its name, that hides it.
GtkWidget* messageWindow() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* ok = gtk_button_new_with_label("OK");
    gtk_container_add(GTK_CONTAINER(window), ok);
    g_object_set_data(G_OBJECT(window), "message_ok_button", ok);
    g_signal_connect(ok, "clicked", G_CALLBACK(hideToplevel), nullptr);
    gtk_widget_show(ok);
    return window;
}

TEST_F(MessageClickerGui, PressesTheOkButtonOfTheShownMessageOnly) {
    GtkWidget* shown = messageWindow();
    GtkWidget* hidden = messageWindow();
    int hidden_clicks = 0;
    g_signal_connect_swapped(g_object_get_data(G_OBJECT(hidden), "message_ok_button"), "clicked",
                             G_CALLBACK(+[](int* clicks) { ++*clicks; }), &hidden_clicks);
    gtk_widget_show(shown);

    testsupport::MessageClicker clicker;
    EXPECT_TRUE(testsupport::pumpUntil([shown] { return !GTK_WIDGET_VISIBLE(shown); }));
    EXPECT_EQ(clicker.presses(), 1);
    EXPECT_EQ(hidden_clicks, 0);

    gtk_widget_destroy(shown);
    gtk_widget_destroy(hidden);
}

}  // namespace
