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
#include "tests/app/private_x_server.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"

#include <algorithm>
#include <vector>

namespace {

bool maximised(GtkWidget* window) {
    return window->window && (gdk_window_get_state(window->window) & GDK_WINDOW_STATE_MAXIMIZED);
}

// Whether the window has the property; its atoms, when it holds atoms, in atoms.
bool readProperty(GtkWidget* window, const char* name, std::vector<GdkAtom>& atoms) {
    GdkAtom type;
    gint format, length = 0;
    guchar* data = nullptr;
    const bool found = gdk_property_get(window->window, gdk_atom_intern(name, FALSE), GDK_NONE, 0, 64, FALSE,
                                        &type, &format, &length, &data);
    atoms.clear();
    if (found && type == gdk_atom_intern_static_string("ATOM")) {
        const auto* first = reinterpret_cast<const GdkAtom*>(data);
        atoms.assign(first, first + length / sizeof(GdkAtom));
    }
    g_free(data);
    return found;
}

// Whether the window manager lists that state in the window's _NET_WM_STATE (GTK 2 reports no "above"
// state of its own).
bool managerSays(GtkWidget* window, const char* state) {
    std::vector<GdkAtom> atoms;
    readProperty(window, "_NET_WM_STATE", atoms);
    return std::count(atoms.begin(), atoms.end(), gdk_atom_intern(state, FALSE)) > 0;
}

// Shows the window and waits until the window manager frames it.
bool shownManaged(GtkWidget* window) {
    gtk_widget_show(window);
    return testsupport::pumpUntil([window] { return testsupport::isFramed(window->window); });
}

// Waits until the window manager has handled every earlier request about the window: it handles them
// in order, so once it reports a later state change, the earlier ones are done.
bool windowManagerCaughtUp(GtkWidget* window) {
    const bool above = managerSays(window, "_NET_WM_STATE_ABOVE");
    gtk_window_set_keep_above(GTK_WINDOW(window), !above);
    return testsupport::pumpUntil([&] { return managerSays(window, "_NET_WM_STATE_ABOVE") != above; });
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
    EXPECT_TRUE(testsupport::pumpUntil([&] { return maximised(window_); }));

    setLayoutMode(1);
    ASSERT_TRUE(windowManagerCaughtUp(window_));
    EXPECT_TRUE(maximised(window_));
    EXPECT_EQ(g_layout_mode, 1);

    setLayoutMode(2);
    ASSERT_TRUE(windowManagerCaughtUp(window_));
    setLayoutMode(0);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !maximised(window_); }));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(lookup_widget(window_, "file_handlebox")));
}

TEST_F(LayoutModeWmPeer, APresentedDialogIsKeptAboveOtherWindows) {
    other_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    dialog_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    ASSERT_TRUE(shownManaged(other_));
    ASSERT_TRUE(shownManaged(dialog_));
    ASSERT_FALSE(managerSays(dialog_, "_NET_WM_STATE_ABOVE"));
    presentNearWindow(dialog_, other_);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return managerSays(dialog_, "_NET_WM_STATE_ABOVE"); }));
    EXPECT_FALSE(managerSays(other_, "_NET_WM_STATE_ABOVE"));
}

}  // namespace
