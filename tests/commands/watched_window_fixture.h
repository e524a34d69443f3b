// The real main window, its sliders connected, for tests that run work beside it on a machine of their
// own (a WatchedMachine installs itself as g_controller): the window starts with no controller and the
// one before comes back at the end. A row may move it to the display of a window manager's screen.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/main_toolbars.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "commands/main_window_controls.h"
#include "control/controller.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/private_x_server.h"
#include "tests/support/temp_dir.h"

#include <memory>
#include <utility>
#include <vector>

namespace windowtest {

class WatchedWindowTest : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        previousController_ = g_controller;
        g_controller = nullptr;
        g_main_window = create_main_window();
        ASSERT_EQ(connectMainWindowSliders(g_main_window), nullptr);
    }
    void TearDown() override {
        if (bareDisplay_) {
            destroyRowWindows();
        }
        if (g_main_window) {
            gtk_widget_destroy(g_main_window);
            g_main_window = nullptr;
        }
        if (bareDisplay_) {
            gdk_display_manager_set_default_display(gdk_display_manager_get(), bareDisplay_);
        }
        g_controller = previousController_;
    }

    // The main window made anew on the screen's display, its sliders connected (the bare display's is
    // SetUp's); xdotool types there too. The windows a row opens are made on the display they were first
    // shown on, so they go first, and again at the end. False when the display is not up.
    bool moveToScreen(testsupport::Screen screen, std::vector<GtkWidget**> rowWindows) {
        if (screen == testsupport::Screen::Bare) {
            return true;
        }
        GdkDisplay* display = testsupport::PrivateXServer::instance().display();
        if (!display) {
            return false;
        }
        rowWindows_ = std::move(rowWindows);
        destroyRowWindows();
        gtk_widget_destroy(g_main_window);
        bareDisplay_ = gdk_display_get_default();
        gdk_display_manager_set_default_display(gdk_display_manager_get(), display);
        xdotoolDisplay_ = std::make_unique<testsupport::ScopedEnv>("DISPLAY", gdk_display_get_name(display));
        g_main_window = create_main_window();
        return connectMainWindowSliders(g_main_window) == nullptr;
    }

    // moveToScreen, then the main window shown there with its toolbars (the bare display's is the
    // test's own); its GL area, the bare display's, hidden. False when it could not be.
    bool showWithToolbarsOn(testsupport::Screen screen, std::vector<GtkWidget**> rowWindows) {
        if (screen == testsupport::Screen::Bare) {
            return true;
        }
        if (!moveToScreen(screen, std::move(rowWindows))) {
            return false;
        }
        gtk_widget_hide(lookup_widget(g_main_window, "scrolledwindow1"));
        return showWithToolbars();
    }

    // The main window, wherever it is, shown with its toolbars. False when it could not be.
    static bool showWithToolbars() {
        createMainToolbars(g_main_window);
        return testsupport::showAsBuilt(g_main_window);
    }

    QorControl* previousController_ = nullptr;

  private:
    void destroyRowWindows() {
        for (GtkWidget** window : rowWindows_) {
            if (*window) {
                gtk_widget_destroy(*window);
                *window = nullptr;
            }
        }
    }

    std::vector<GtkWidget**> rowWindows_;
    GdkDisplay* bareDisplay_ = nullptr;  // once the window moved to the window manager's display
    std::unique_ptr<testsupport::ScopedEnv> xdotoolDisplay_;
};

// The main window shown with its toolbars, for rows that run the machine's work on workers beside it:
// at the end the last worker is joined, the notice it left hidden and then what the row left cleared.
class WindowWorkTest : public WatchedWindowTest {
  protected:
    void SetUp() override {
        WatchedWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        testsupport::ensureWorkerLauncher();
        ASSERT_TRUE(showWithToolbars());
    }
    void TearDown() override {
        testsupport::joinLastWorker();
        hideMessage();
        clearRow();
        g_controller = nullptr;
        WatchedWindowTest::TearDown();
    }
    virtual void clearRow() {}
};

}  // namespace windowtest
