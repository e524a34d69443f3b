// The message window, the main window's title and the console's input labels under Xvfb, read back
// from the live widgets; waiting messages are confirmed by the support clicker.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/console_input_labels.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/window_title.h"
#include "app/work_area_view.h"
#include "dialogs/dialog_registry.h"
#include "tests/app/message_text.h"
#include "tests/app/named_window.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/message_clicker.h"
#include "tests/support/gui/warning_catcher.h"

#include <cstring>
#include <string>

namespace {

// The window is taken from the global at each call, so the answer stays right after showMessage
// has built a new one.
bool shown(const char* name) {
    return GTK_WIDGET_VISIBLE(lookup_widget(g_message_dialog, name));
}

class MessageWindowGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        // The base setup comes first, before this fixture creates any GTK widget.
        GuiTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        main_window_ = testsupport::namedWindow("main_window", {});
        gtk_window_set_default_size(GTK_WINDOW(main_window_), 500, 350);
        gtk_window_move(GTK_WINDOW(main_window_), 0, 0);
        previous_main_ = g_main_window;
        g_main_window = main_window_;
    }
    void TearDown() override {
        // The message is hidden while the main window still exists; this also clears the
        // remembered text and the emergency mark, so neither reaches the next test.
        hideMessage();
        g_main_window = previous_main_;
        gtk_widget_destroy(main_window_);
    }

    GtkWidget* main_window_ = nullptr;
    GtkWidget* previous_main_ = nullptr;
};

TEST_F(MessageWindowGui, ASecondMessageReplacesTheFirstInTheSameWindow) {
    // After the text, the three flags choose information over stop, waiting for OK, and
    // remembering the text.
    showMessage("first", true, false, false);
    GtkWidget* window = g_message_dialog;
    showMessage("second", true, false, false);
    EXPECT_EQ(g_message_dialog, window);
    EXPECT_EQ(messageText(), "second");
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(g_message_dialog));
}

TEST_F(MessageWindowGui, InformationAndStopShowTheirIconAndButton) {
    struct Case {
        bool info;
        // The third case repeats the first, to check that a window reused after a stop message
        // hides the stop icon and the OK button again.
        bool info_shown, stop_shown, ok_shown;
    } cases[] = {{true, true, false, false}, {false, false, true, true}, {true, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info ? "information" : "stop");
        showMessage("text", c.info, false, false);
        EXPECT_EQ(shown("info_pixmap"), c.info_shown);
        EXPECT_EQ(shown("stop_pixmap"), c.stop_shown);
        EXPECT_EQ(shown("message_ok_button"), c.ok_shown);
    }
}

TEST_F(MessageWindowGui, AWindowThatLostItsWidgetsIsBuiltAgain) {
    testsupport::WarningCatcher warnings;
    g_message_dialog = testsupport::namedWindow("message_dialog", {});
    GtkWidget* stand_in = g_message_dialog;
    // GLib sets stand_in to null when the window is finalized, which proves that the old one was
    // destroyed. Comparing addresses would not, since a new window could get the same one.
    g_object_add_weak_pointer(G_OBJECT(stand_in), reinterpret_cast<gpointer*>(&stand_in));
    showMessage("rebuilt", false, false, false);
    EXPECT_EQ(stand_in, nullptr);
    EXPECT_EQ(messageText(), "rebuilt");
}

TEST_F(MessageWindowGui, AWaitingMessageHidesTheJogDialogAndReturnsAfterOk) {
    GtkWidget* previous_jog = g_jog_dialog;
    g_jog_dialog = testsupport::namedWindow("jog_dialog", {});
    ASSERT_TRUE(testsupport::showAndPaint(g_jog_dialog));
    {
        // The clicker must exist before the call, because a waiting showMessage returns only once
        // OK is pressed.
        testsupport::MessageClicker clicker;
        showMessage("Press OK", false, true, false);
        EXPECT_EQ(clicker.presses(), 1);
    }
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog));
    // The jog dialog was painted above, so it was the waiting message that hid it, and it is not
    // shown again after OK.
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_jog_dialog));
    gtk_widget_destroy(g_jog_dialog);
    g_jog_dialog = previous_jog;
}

TEST_F(MessageWindowGui, ARememberedTextIsACopyThatHideForgets) {
    char buffer[32] = "remember me";
    showMessage(buffer, true, false, true);
    // Overwriting the caller's buffer shows that the remembered text does not point into it.
    std::strcpy(buffer, "overwritten");
    EXPECT_EQ(g_remembered_message, "remember me");

    // A message shown without the remember flag leaves the earlier remembered text in place; only
    // hideMessage clears it here.
    showMessage("waiting", false, false, false);
    EXPECT_EQ(g_remembered_message, "remember me");

    g_emergency_message_shown = true;
    hideMessage();
    EXPECT_EQ(g_remembered_message, "");
    EXPECT_FALSE(g_emergency_message_shown);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog));
}

TEST_F(MessageWindowGui, AStopMessageAppearsNearTheMainWindow) {
    ASSERT_TRUE(testsupport::showAndPaint(main_window_));
    showMessage("Cannot register current position on shared server", false, false, false);
    // The window is mapped through the event loop, so events are pumped until it is on screen and
    // none are pending; its origin can be read only after that.
    ASSERT_TRUE(
        testsupport::pumpUntil([] { return GTK_WIDGET_MAPPED(g_message_dialog) && !gtk_events_pending(); }));
    // Pending redraws are carried out now, so that the picture saved below shows the painted
    // message.
    gdk_window_process_updates(g_message_dialog->window, TRUE);
    int main_x, main_y, x, y;
    gdk_window_get_origin(main_window_->window, &main_x, &main_y);
    gdk_window_get_origin(g_message_dialog->window, &x, &y);
    // Both origins are in root window coordinates, so the difference of 200 holds wherever the
    // main window really ended up.
    EXPECT_EQ(x - main_x, 200);
    EXPECT_EQ(y - main_y, 200);

    GdkPixbuf* screen =
        gdk_pixbuf_get_from_drawable(nullptr, gdk_get_default_root_window(), nullptr, 0, 0, 0, 0, 800, 600);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(gdk_pixbuf_save(screen, testsupport::artifactPath("message_window.png").c_str(), "png",
                                nullptr, nullptr));
    // The pixbuf came with a reference owned by this test, which is given up after saving.
    g_object_unref(screen);
}

class MainWindowTextsGui : public testsupport::GuiTest {
  protected:
    testsupport::ScopedPrefs prefs_;
};

TEST_F(MainWindowTextsGui, TheTitleNamesTheMachine) {
    GtkWidget* previous = g_main_window;
    g_main_window = testsupport::namedWindow("main_window", {});
    gtk_window_set_title(GTK_WINDOW(g_main_window), "QorControl");
    updateWindowTitle();
    // With no machine name set the title stays plain; the brackets come only with a name.
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(g_main_window)), "QorControl");
    std::strcpy(prefs_->machine_name, "Mill");
    updateWindowTitle();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(g_main_window)), "QorControl [Mill]");
    gtk_widget_destroy(g_main_window);
    g_main_window = previous;
}

TEST_F(MainWindowTextsGui, ConsoleInputsShowTheEnabledRowsUpToTheFirstMissingButton) {
    GtkWidget* buttons[4];
    for (GtkWidget*& button : buttons) {
        button = gtk_button_new_with_label("?");
    }
    GtkWidget* previous = g_console_dialog;
    // There is no input4 on purpose: buttons[3] is input5, which lies beyond the gap.
    g_console_dialog = testsupport::namedWindow(
        "console_dialog",
        {{"input1", buttons[0]}, {"input2", buttons[1]}, {"input3", buttons[2]}, {"input5", buttons[3]}});
    gtk_widget_show_all(g_console_dialog);
    const bool enabled[] = {true, false, true, true, true};
    for (int row = 0; row < 5; ++row) {
        prefs_->console_input_enabled[row] = enabled[row];
        prefs_->console_input_label[row] = "Input " + std::to_string(row + 1);
    }
    testsupport::WarningCatcher warnings;
    updateConsoleInputLabels();

    const struct {
        bool visible;
        const char* label;
    } expected[] = {{true, "Input 1"}, {false, "Input 2"}, {true, "Input 3"}, {true, "?"}};
    // Row 2 is disabled, so its button is hidden but still gets its label. The walk ends at the
    // missing input4, so input5 keeps its "?" and stays visible although its row is enabled.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bool(GTK_WIDGET_VISIBLE(buttons[i])), expected[i].visible);
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(buttons[i])), expected[i].label);
    }
    gtk_widget_destroy(g_console_dialog);
    g_console_dialog = previous;
}

}  // namespace
