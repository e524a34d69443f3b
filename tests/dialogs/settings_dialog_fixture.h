// The settings dialog as its tests take it: built under a handler recorder (so every handler its rows
// name is recorded instead of run) and shown as the settings logic shows it, the window itself only.
#pragma once

#include <gtk/gtk.h>

#include "app/widget_lookup.h"
#include "dialogs/settings_dialog.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/handler_recorder.h"
#include "tests/support/gui/gui_session.h"

#include <string>

class SettingsDialogTest : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        dialog_ = create_settings_dialog();
    }
    void TearDown() override {
        if (dialog_) {
            gtk_widget_destroy(dialog_);
        }
    }

    GtkWidget* named(const char* name) { return lookup_widget(dialog_, name); }
    GtkWidget* named(const std::string& name) { return named(name.c_str()); }
    int currentPage() { return gtk_notebook_get_current_page(GTK_NOTEBOOK(named("notebook"))); }
    void show() { ASSERT_TRUE(testsupport::showAsBuilt(dialog_)); }
    // Alt with a letter, as the window takes it.
    bool altKey(guint letter) {
        return gtk_window_mnemonic_activate(GTK_WINDOW(dialog_), letter, GDK_MOD1_MASK);
    }
    // Keys typed into the widget that has the focus.
    void type(const std::string& keys) {
        for (char key : keys) {
            ASSERT_TRUE(testsupport::sendKey(dialog_, gdk_unicode_to_keyval(key)));
        }
    }

    testsupport::HandlerRecorder recorder_;
    GtkWidget* dialog_ = nullptr;
};
