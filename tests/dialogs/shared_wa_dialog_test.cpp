// The shared working area settings dialog read back from the live tree under Xvfb: its names, hints
// and rows, Escape through the dialog's own close signal, and its screenshot.
#include <gtest/gtest.h>

#include "dialogs/shared_workarea_dialog.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/support/gui/main_loop.h"

#include <string>
#include <vector>

using testsupport::widgetName;

namespace {

// Presses Escape in the dialog once it is on the screen; gives up with OK, which fails the test, when it
// never gets there.
gboolean escapeWhenShown(gpointer dialog) {
    // The count lives across timeout calls, so both ways out set it back to 0; otherwise a later
    // use would start part way to the limit.
    static int rounds = 0;
    GtkWidget* window = GTK_WIDGET(dialog);
    if (GTK_WIDGET_MAPPED(window)) {
        rounds = 0;
        testsupport::sendKey(window, GDK_Escape);
        // Returning FALSE removes the timeout, so the key goes out once; TRUE below keeps it
        // firing.
        return FALSE;
    }
    // With the 10 ms interval used below, the 501st call that finds the window unmapped gives up,
    // after about 5 seconds, so a dialog that never maps cannot hang the run.
    if (++rounds > 500) {
        rounds = 0;
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

class SharedWaDialogLayoutGui : public OperatingDialogTest<create_shared_workarea_dialog> {};

TEST_F(SharedWaDialogLayoutGui, EveryWidgetIsRegisteredUnderItsOwnNameWithTheWindowsHints) {
    EXPECT_EQ(checkDialogLayout(sharedWorkareaDialogLayout()), std::vector<std::string>{});
    EXPECT_EQ(buildWarnings_, std::vector<std::string>{});
    const std::vector<GtkWidget*> widgets = testsupport::namedWidgets(dialog_);
    // A bare count: adding or removing a named widget has to be matched here.
    EXPECT_EQ(widgets.size(), 32u);
    // Looking each widget up by its own name must give back the same widget. If two shared a name,
    // the lookup could return only one of them and the other would fail here.
    for (GtkWidget* widget : widgets) {
        EXPECT_EQ(named(widgetName(widget)), widget) << widgetName(widget);
    }
    // The round trip above would still pass after a consistent rename, so these names are fixed by
    // hand.
    for (const char* name :
         {"shared_workarea_dialog", "dialog_vbox16", "dialog_action_area16", "enable_checkbutton",
          "server_entry", "wa_id_spinbutton", "x_minus_ext_spinbutton", "x_plus_ext_spinbutton",
          "y_minus_ext_spinbutton", "y_plus_ext_spinbutton", "reverse_slave_checkbutton",
          "share_percent_spinbutton", "cancelbutton10", "okbutton10"}) {
        EXPECT_EQ(widgetName(named(name)), name);
    }
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog_), "tooltips")));
    EXPECT_EQ(g_slist_length(gtk_accel_groups_from_object(G_OBJECT(dialog_))), 1u);
    // The list has no key or button handler, so Escape and the buttons rely on what GtkDialog
    // itself does.
    EXPECT_EQ(connections(),
              (std::vector<testsupport::Connection>{{"shared_workarea_dialog", "delete-event"}}));

    GtkWindow* window = GTK_WINDOW(dialog_);
    EXPECT_STREQ(gtk_window_get_title(window), "Shared Working Area Settings:");
    EXPECT_TRUE(gtk_window_get_modal(window));
    EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(window));
    EXPECT_TRUE(gtk_window_get_skip_pager_hint(window));
    gint width, height;
    gtk_window_get_default_size(window, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 280);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("cancelbutton10")),
              GTK_RESPONSE_CANCEL);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("okbutton10")), GTK_RESPONSE_OK);

    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(named("server_entry"))), "localhost");
    EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(named("share_percent_spinbutton"))), 50);
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named("enable_checkbutton"))));
    // The right attach is the edge past the widget, so 3 means it ends with the column of index 2.
    EXPECT_EQ(testsupport::tableCellOf(named("wa_id_spinbutton")).right, 3u);
}

TEST_F(SharedWaDialogLayoutGui, EscapeClosesARunWithoutOkAndHidesTheDialog) {
    // The timeout has to be set before gtk_dialog_run, which blocks in its own main loop; that
    // loop is what fires it.
    g_timeout_add(10, escapeWhenShown, dialog_);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog_));
    // Only OK is ruled out; which other response the run returns is left open.
    EXPECT_NE(response, GTK_RESPONSE_OK);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
    EXPECT_TRUE(recorder_.calls().empty());

    // Shown again, the same widgets are there with what was entered.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(named("wa_id_spinbutton")), 1);
    show();
    EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(named("wa_id_spinbutton"))), 1);
    // No gtk_dialog_run is active this time, so the hiding cannot come from a run ending.
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Escape));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
}

TEST_F(SharedWaDialogLayoutGui, ItsLayoutIsSavedAsADumpBesideItsScreenshot) {
    ASSERT_TRUE(testsupport::saveDialogLayout(dialog_));
}
