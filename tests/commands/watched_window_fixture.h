// The real main window, its sliders connected, for tests that run work beside it on a machine of their
// own (a WatchedMachine installs itself as g_controller): the window starts with no controller and the
// one before comes back at the end.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/main_window.h"
#include "app/pixmaps.h"
#include "app/work_area_view.h"
#include "commands/main_window_controls.h"
#include "control/controller.h"
#include "tests/support/gui/gui_session.h"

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
        if (g_main_window) {
            gtk_widget_destroy(g_main_window);
            g_main_window = nullptr;
        }
        g_controller = previousController_;
    }

    QorControl* previousController_ = nullptr;
};

}  // namespace windowtest
