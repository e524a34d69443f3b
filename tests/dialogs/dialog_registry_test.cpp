// The registry of the windows kept in globals, as the command server walks it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/work_area_view.h"
#include "dialogs/dialog_registry.h"
#include "tests/support/gui/gui_session.h"

#include <string>
#include <vector>

namespace {

// A toplevel as a builder leaves it: named, not shown.
GtkWidget* toplevelNamed(const char* name) {
    // GTK holds on to the toplevel, so the caller has to destroy it. In these tests that happens
    // through the global it is stored in.
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, name);
    return window;
}

}  // namespace

class DialogRegistryGui : public testsupport::GuiTest {
  protected:
    void TearDown() override {
        // These four are the globals that the tests here fill. The loop takes their addresses, so
        // that each can be cleared as well as destroyed; otherwise the next test would find
        // pointers to dead widgets. A test that fills another global must add it here.
        for (GtkWidget** global : {&g_main_window, &g_about_dialog, &g_message_dialog, &g_jog_dialog}) {
            if (*global) {
                gtk_widget_destroy(*global);
                *global = nullptr;
            }
        }
    }
};

TEST_F(DialogRegistryGui, TheRegistryHoldsItsGlobalsInOrderAndEndsWithNone) {
    // Addresses of the globals are compared, not their contents, so no window has to be built. The
    // null at the end is part of the expectation, as it is what stops a walk over the registry.
    GtkWidget** const expected[] = {&g_main_window,
                                    &g_about_dialog,
                                    &g_message_dialog,
                                    &g_file_selection_dialog,
                                    &g_manual_controls_dialog,
                                    &g_jog_dialog,
                                    &g_login_dialog,
                                    &g_value_dialog,
                                    &g_question_dialog,
                                    &g_top_dialog,
                                    &g_console_dialog,
                                    &g_console_setup_dialog,
                                    &g_engrave_dialog,
                                    &g_import_draw_tool_dialog,
                                    &g_view_3d_dialog,
                                    &g_toolbox_dialog,
                                    &g_manual_offset_dialog,
                                    &g_line_param_dialog,
                                    &g_vision_settings_dialog,
                                    &g_tool_elev_dialog,
                                    &g_radial_adjustment_dialog,
                                    &g_shared_workarea_dialog,
                                    nullptr};
    // Both arrays must have the same length before the loop indexes them together.
    ASSERT_EQ(std::size(expected), std::size(g_dialog_registry));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(g_dialog_registry[i], expected[i]) << "entry " << i;
    }
}

TEST_F(DialogRegistryGui, TheListNamesOnlyBuiltVisibleDialogsNeverTheMainWindow) {
    EXPECT_TRUE(visibleDialogNames().empty());
    g_main_window = toplevelNamed("main_window");
    g_about_dialog = toplevelNamed("about_dialog");
    g_jog_dialog = toplevelNamed("jog_dialog");
    gtk_widget_show(g_main_window);
    gtk_widget_show(g_jog_dialog);
    // The main window is shown but left out, and the about dialog is built but still hidden, so
    // one name remains.
    EXPECT_EQ(visibleDialogNames(), std::vector<std::string>{"jog_dialog"});
    gtk_widget_show(g_about_dialog);
    // The order is the registry's: the about dialog comes first although it was shown last.
    EXPECT_EQ(visibleDialogNames(), (std::vector<std::string>{"about_dialog", "jog_dialog"}));
}

TEST_F(DialogRegistryGui, LookupFindsHiddenDialogsTheMainWindowAndExactNamesOnly) {
    g_main_window = toplevelNamed("main_window");
    g_message_dialog = toplevelNamed("message_dialog");
    EXPECT_EQ(findDialogByName("message_dialog"), g_message_dialog);
    EXPECT_EQ(findDialogByName("main_window"), g_main_window);
    // In turn: a part of a name, a trailing space, a different capital, a registered dialog that
    // has not been built, and the empty text.
    for (const char* name : {"message", "message_dialog ", "Message_dialog", "about_dialog", ""}) {
        EXPECT_EQ(findDialogByName(name), nullptr) << '"' << name << '"';
    }
}
