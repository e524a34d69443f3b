// The command server settings dialog read back from the live tree under Xvfb: its names, the account
// rows the creator forms, the hidden passwords, the default's radio pair, the responses, that the
// command server cannot find it, and its screenshot.
#include <gtest/gtest.h>

#include "dialogs/dialog_registry.h"
#include "dialogs/server_dialog.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/support/dialogs/widget_readers.h"

#include <algorithm>
#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::widgetName;

using testsupport::isActive;

// Builds the server settings dialog through the fixture and checks it against the widgets GTK
// really holds. Names, start texts, table cells and responses are read straight from the tree,
// while the tests that need a visible window, for typed keys or for the list of visible dialogs,
// call show() first. Widgets are found by registered name, so a wrong registration makes the later
// checks of that widget fail too. One test also fills the global g_server_dialog and has to empty
// it again before it ends.
class ServerDialogLayoutGui : public OperatingDialogTest<create_server_dialog> {};

TEST_F(ServerDialogLayoutGui, EveryWidgetIsRegisteredUnderItsOwnNameAndOnlyTheCloseRequestIsConnected) {
    EXPECT_EQ(checkDialogLayout(serverDialogLayout()), std::vector<std::string>{});
    EXPECT_EQ(buildWarnings_, std::vector<std::string>{});
    const std::vector<GtkWidget*> widgets = testsupport::namedWidgets(dialog_);
    // The count guards the loop below, which would pass on an empty list. The loop catches
    // duplicate names as well: a lookup returns one widget, so the second bearer of a name
    // compares unequal.
    EXPECT_EQ(widgets.size(), 52u);
    for (GtkWidget* widget : widgets) {
        EXPECT_EQ(named(widgetName(widget)), widget) << widgetName(widget);
    }
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog_), "tooltips")));
    EXPECT_EQ(gtk_accel_groups_from_object(G_OBJECT(dialog_)), nullptr);
    // The list is compared whole, so any further connection it reports fails here, not just a
    // missing one.
    EXPECT_EQ(connections(), (std::vector<testsupport::Connection>{{"server_dialog", "delete-event"}}));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Server Settings:");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog_)));

    const struct {
        const char* name;
        const char* text;
    } entries[] = {
        {"allow_addr_entry", "127.0.0.1"},
        {"allow_mask_entry", "255.255.255.255"},
        {"deny_addr_entry", "0.0.0.0"},
        {"deny_mask_entry", "0.0.0.0"},
        {"logfile_entry", "~/qorcontrolserver.log"},
    };
    for (const auto& entry : entries) {
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(named(entry.name))), entry.text) << entry.name;
    }
    EXPECT_FALSE(isActive(named("log_checkbutton")));
    EXPECT_EQ(testsupport::captionOf(named("log_checkbutton")), "Log commands.");
}

TEST_F(ServerDialogLayoutGui, TheAccountRowsTheCreatorFormsAreThereAndTheirPasswordsHidden) {
    // Looking up a name that is not registered logs a warning. The catcher must stand before the
    // loop so that these can be counted afterwards.
    testsupport::WarningCatcher warnings;
    GtkWidget* table = named("user1_entry")->parent;
    // Runs one past each end of the rows 1 to 10, so that a row too many is noticed as well as one
    // too few.
    for (int user = 0; user <= 11; ++user) {
        SCOPED_TRACE(user);
        GtkWidget* name = lookup_widget(dialog_, numberedName("user%d_entry", user).c_str());
        GtkWidget* password = lookup_widget(dialog_, numberedName("pass%d_entry", user).c_str());
        if (user == 0 || user == 11) {
            EXPECT_EQ(name, nullptr);
            EXPECT_EQ(password, nullptr);
            continue;
        }
        // GTK_IS_ENTRY is false for null, so a missing field ends the test here, before the casts
        // below use it.
        ASSERT_TRUE(GTK_IS_ENTRY(name) && GTK_IS_ENTRY(password));
        EXPECT_TRUE(gtk_entry_get_visibility(GTK_ENTRY(name)));
        EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(password)));
        EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(password)));
        // User n stands in table row n + 1: user 1 in row 2, user 10 in row 11.
        EXPECT_EQ(testsupport::tableCellOf(password).top, guint(user + 1));
        EXPECT_EQ(labelInCell(table, 0, user + 1), numberedName("User%d:", user));
    }
    EXPECT_EQ(warnings.messages().size(), 4u);  // the four names no row makes
    EXPECT_EQ(labelInCell(table, 0, 11), "User10:");

    // What is typed into a password field is kept, and drawn only as invisible characters.
    show();
    GtkWidget* password = named("pass10_entry");
    // A window passes key events on to its focused widget, so without the focus the typed letters
    // would not reach this entry.
    gtk_widget_grab_focus(password);
    for (char key : std::string("secret")) {
        ASSERT_TRUE(testsupport::sendKey(dialog_, gdk_unicode_to_keyval(key)));
    }
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(password)), "secret");
    // The layout holds what is painted, unlike the entry's text. The check that it is not empty
    // keeps the test from passing because nothing was drawn at all.
    const std::string drawn = pango_layout_get_text(gtk_entry_get_layout(GTK_ENTRY(password)));
    EXPECT_EQ(drawn.find("secret"), std::string::npos);
    EXPECT_FALSE(drawn.empty());
}

TEST_F(ServerDialogLayoutGui, OneOfAllowAndDenyIsChosenAndEachButtonEndsARunWithItsResponse) {
    GtkWidget* allow = named("allow_radiobutton");
    GtkWidget* deny = named("deny_radiobutton");
    EXPECT_TRUE(isActive(allow));
    gtk_button_clicked(GTK_BUTTON(deny));
    EXPECT_TRUE(isActive(deny));
    EXPECT_FALSE(isActive(allow));
    gtk_button_clicked(GTK_BUTTON(allow));
    EXPECT_TRUE(isActive(allow));
    EXPECT_FALSE(isActive(deny));

    const struct {
        const char* button;
        int response;
    } buttons[] = {{"cancelbutton3", GTK_RESPONSE_CANCEL},
                   {"applybutton1", GTK_RESPONSE_APPLY},
                   {"okbutton3", GTK_RESPONSE_OK}};
    for (const auto& b : buttons) {
        GtkWidget* button = named(b.button);
        // Asks the dialog for the response tied to the button, so no main loop has to run and
        // nothing is clicked.
        EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), button), b.response) << b.button;
        EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(button)) << b.button;
        EXPECT_FALSE(GTK_WIDGET_HAS_DEFAULT(button)) << b.button;
    }
    EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(ServerDialogLayoutGui, TheCommandServerCanNeitherListNorFindIt) {
    // The dialog is made current and shown, so that its absence from both lookups cannot come from
    // a null pointer or a hidden window. EXPECT does not leave the test, so the reset at the end
    // is reached even after a failure.
    g_server_dialog = dialog_;
    show();
    EXPECT_EQ(findDialogByName("server_dialog"), nullptr);
    const std::vector<std::string> listed = visibleDialogNames();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "server_dialog"), listed.end());
    g_server_dialog = nullptr;
}

TEST_F(ServerDialogLayoutGui, ItsLayoutIsSavedAsADumpBesideItsScreenshot) {
    ASSERT_TRUE(testsupport::saveDialogLayout(dialog_));
}
