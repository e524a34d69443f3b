// The administrator lock as the operator meets it: the real settings dialog and main window (its
// actions all bound, to a recorder), the command harness's preferences with a known password, and the
// prompt robot answering the password prompts and messages from inside their nested loops.
#pragma once

#include <gtk/gtk.h>

#include "app/main_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/settings_dialog.h"
#include "settings/admin_lock.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/gui/action_recorder.h"
#include "tests/support/gui/gui_session.h"

#include <cstdio>
#include <string>
#include <vector>

constexpr const char* kTestAdminPassword = "qor-admin 7";

class AdminLockTest : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        currentPrefs()->setAdminPassword(kTestAdminPassword);
        g_settings_dialog = create_settings_dialog();
        g_main_window = create_main_window();
    }
    void TearDown() override {
        gtk_widget_destroy(g_settings_dialog);
        gtk_widget_destroy(g_main_window);
        g_settings_dialog = nullptr;
        g_main_window = nullptr;
        setAdminAccess(false);
    }

    GtkWidget* setting(const std::string& name) { return lookup_widget(g_settings_dialog, name.c_str()); }
    // Sensitive as the operator sees it: itself and every widget around it.
    bool usable(const std::string& name) { return GTK_WIDGET_IS_SENSITIVE(setting(name)); }
    // The stored digest in hex, as python's hashlib writes it.
    static std::string storedDigest() {
        std::string hex;
        for (unsigned char byte : currentPrefs()->admin_pass_hash) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", byte);
            hex += pair;
        }
        return hex;
    }
    // Clicks the settings dialog's button while the robot answers what it shows; the robot's lines.
    std::vector<std::string> clickAnswering(const char* button, std::vector<testsupport::PromptStep> script) {
        testsupport::PromptRobot robot(std::move(script));
        gtk_button_clicked(GTK_BUTTON(setting(button)));
        EXPECT_TRUE(robot.done());
        return robot.transcript();
    }

    testsupport::CommandHarness harness_;
    testsupport::ActionRecorder recorder_;
};

// The robot's line for a password prompt answered with typed text, or with another answer word.
inline std::string passwordLine(const char* title, const std::string& answer) {
    return std::string("admin_password_dialog \"") + title + "\" [hidden] -> " + answer;
}
inline std::string messageLine(const char* text, const char* icon) {
    return std::string("message_dialog \"") + text + "\" [" + icon + "] -> ok";
}
