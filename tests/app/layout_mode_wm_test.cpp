// What needs a window manager, with openbox on an X server of the test's own: maximising with the
// layouts, and a presented dialog kept above. Window states are read as the window manager reports
// them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/layout_mode.h"
#include "app/main_window.h"
#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/private_x_server.h"
#include "tests/support/gui/window_manager_answer.h"

namespace {

bool maximised(GtkWidget* window) {
    return window->window && (gdk_window_get_state(window->window) & GDK_WINDOW_STATE_MAXIMIZED);
}

// Shows the window and waits until the window manager has framed and placed it.
bool shownManaged(GtkWidget* window) {
    gtk_widget_show(window);
    return testsupport::windowManagerAnswered(window);
}

class LayoutModeWmPeer : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        GdkDisplay* display = testsupport::PrivateXServer::instance().display();
        ASSERT_TRUE(display) << "Xvfb or openbox did not start";
        previous_ = gdk_display_get_default();
        gdk_display_manager_set_default_display(gdk_display_manager_get(), display);
    }
    void TearDown() override {
        for (GtkWidget* window : {window_, other_, dialog_}) {
            if (window) {
                gtk_widget_destroy(window);
            }
        }
        g_main_window = nullptr;
        g_layout_mode = 1;
        if (previous_) {
            gdk_display_manager_set_default_display(gdk_display_manager_get(), previous_);
        }
    }
    // The main window shown on the private display, its work area left out: the work area's GL
    // configuration belongs to the display that made it first.
    void showMainWindow() {
        window_ = create_main_window();
        gtk_widget_hide(lookup_widget(window_, "scrolledwindow1"));
        g_main_window = window_;
        ASSERT_TRUE(shownManaged(window_));
    }

    testsupport::ScopedLog log_;
    GdkDisplay* previous_ = nullptr;
    GtkWidget* window_ = nullptr;
    GtkWidget* other_ = nullptr;
    GtkWidget* dialog_ = nullptr;
};

TEST_F(LayoutModeWmPeer, MaximisedStaysMaximisedInTheNormalLayoutAndNotInTheMinimalOne) {
    showMainWindow();
    ASSERT_FALSE(maximised(window_));

    setLayoutMode(2);
    ASSERT_TRUE(testsupport::windowManagerAnswered(window_));
    EXPECT_TRUE(maximised(window_));

    setLayoutMode(1);
    ASSERT_TRUE(testsupport::windowManagerAnswered(window_));
    EXPECT_TRUE(maximised(window_));
    EXPECT_EQ(g_layout_mode, 1);

    setLayoutMode(2);
    ASSERT_TRUE(testsupport::windowManagerAnswered(window_));
    setLayoutMode(0);
    ASSERT_TRUE(testsupport::windowManagerAnswered(window_));
    EXPECT_FALSE(maximised(window_));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(lookup_widget(window_, "file_handlebox")));
}

TEST_F(LayoutModeWmPeer, APresentedDialogIsKeptAboveOtherWindows) {
    other_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    dialog_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    ASSERT_TRUE(shownManaged(other_));
    ASSERT_TRUE(shownManaged(dialog_));
    // GTK 2 reports no "above" state of its own: it is read as the window manager lists it.
    constexpr const char* kAbove = "_NET_WM_STATE_ABOVE";
    ASSERT_FALSE(testsupport::windowManagerLists(dialog_->window, kAbove));
    presentNearWindow(dialog_, other_);
    ASSERT_TRUE(testsupport::windowManagerAnswered(dialog_));
    EXPECT_TRUE(testsupport::windowManagerLists(dialog_->window, kAbove));
    EXPECT_FALSE(testsupport::windowManagerLists(other_->window, kAbove));
}

}  // namespace
