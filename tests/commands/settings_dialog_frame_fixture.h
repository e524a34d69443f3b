// The settings dialog as the operator opens it from the main window: the real dialog and main window,
// default preferences on the Null Driver, a scratch profile folder for the preferences file, the virtual
// clock (the controller's clock measurement runs in simulated time), no controller at the start, and
// binding pages of the test's own in place of the dialog's list. The prompt robot answers the file
// choosers and messages from inside their loops.
#pragma once

#include <gtk/gtk.h>

#include "app/main_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "dialogs/dialog_registry.h"
#include "settings/admin_lock.h"
#include "settings/settings_binding_pages.h"
#include "settings/settings_dialog_frame.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <string>
#include <vector>

// The pages a test installs: one table, which the test sets before it opens the dialog.
inline BindingTable& frameTestRows() {
    static BindingTable rows;
    return rows;
}
inline const BindingTable& frameTestPage() {
    return frameTestRows();
}

class SettingsFrameTest : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        std::filesystem::create_directories(folder_.file("drives/c/temp"));  // the device marker's folder
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        prefs_->driver_type = 0;  // the Null Driver: no bus to open
        frameTestRows().clear();
        installBindingPages(&pages_);
        previousController_ = g_controller;
        g_controller = nullptr;
        g_main_window = create_main_window();
    }
    void TearDown() override {
        replaceController(nullptr);
        g_controller = previousController_;
        installBindingPages(nullptr);
        for (GtkWidget** window : {&g_settings_dialog, &g_freq_torque_dialog, &g_main_window}) {
            if (*window) {
                gtk_widget_destroy(*window);
                *window = nullptr;
            }
        }
        setAdminAccess(false);
    }

    GtkWidget* setting(const std::string& name) { return lookup_widget(g_settings_dialog, name.c_str()); }
    double spin(const std::string& name) { return gtk_spin_button_get_value(GTK_SPIN_BUTTON(setting(name))); }
    void setSpin(const std::string& name, double value) {
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(setting(name)), value);
    }
    std::string text(const std::string& name) { return gtk_entry_get_text(GTK_ENTRY(setting(name))); }
    void setText(const std::string& name, const std::string& value) {
        gtk_entry_set_text(GTK_ENTRY(setting(name)), value.c_str());
    }
    // Opens the dialog as the menu does; the robot answers what it shows.
    std::vector<std::string> open(std::vector<testsupport::PromptStep> script = {}) {
        testsupport::PromptRobot robot(std::move(script));
        on_settings_activate(nullptr, nullptr);
        EXPECT_TRUE(robot.done());
        return robot.transcript();
    }
    // Clicks a button of the dialog while the robot answers what it shows; the robot's lines.
    std::vector<std::string> click(const char* button, std::vector<testsupport::PromptStep> script = {}) {
        testsupport::PromptRobot robot(std::move(script));
        gtk_button_clicked(GTK_BUTTON(setting(button)));
        EXPECT_TRUE(robot.done());
        return robot.transcript();
    }

    testsupport::TempDir folder_;
    testsupport::ScopedEnv profile_{"USERPROFILE", folder_.path()};
    testsupport::ScopedEnv drives_{"QORCONTROL_DRIVES", folder_.file("drives")};
    testsupport::VirtualClock clock_;
    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
    std::vector<BindingPage> pages_{frameTestPage};
    QorControl* previousController_ = nullptr;
};

inline testsupport::PromptStep messageOk() {
    return {"message_dialog", testsupport::PromptAnswer::Ok};
}
inline std::string frameMessageLine(const char* text, const char* icon) {
    return std::string("message_dialog \"") + text + "\" [" + icon + "] -> ok";
}
