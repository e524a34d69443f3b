// The operator's windows on a third working day, on an X server of the test's own with a window
// manager: on a screen of 800 x 600 the jog dialog, larger than the screen, fits it with its buttons on
// it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/main_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/jog_dialog.h"
#include "tests/app/program_on_screen.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/private_x_server.h"

#include <string>

namespace {

constexpr int kSmallWidth = 800, kSmallHeight = 600;

// A widget's place on the screen, in root-window pixels.
GdkRectangle onScreen(GtkWidget* widget) {
    gint x = 0, y = 0;
    gdk_window_get_origin(widget->window, &x, &y);
    const GtkAllocation& at = widget->allocation;
    return GTK_WIDGET_NO_WINDOW(widget) ? GdkRectangle{x + at.x, y + at.y, at.width, at.height}
                                        : GdkRectangle{x, y, at.width, at.height};
}

class OperatorThirdDayWindowPeer : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        display_ = testsupport::PrivateXServer::instance("800x600").display();
        ASSERT_TRUE(display_) << "Xvfb or openbox did not start";
        previous_ = gdk_display_get_default();
        gdk_display_manager_set_default_display(gdk_display_manager_get(), display_);
        add_pixmap_directory(QOR_PIXMAPS_DIR);
    }
    void TearDown() override {
        for (GtkWidget** window : {&g_jog_dialog, &g_main_window}) {
            if (*window) {
                gtk_widget_destroy(*window);
                *window = nullptr;
            }
        }
        if (previous_) {
            gdk_display_manager_set_default_display(gdk_display_manager_get(), previous_);
        }
        g_list_free_full(g_pixmap_directories, g_free);
        g_pixmap_directories = nullptr;
    }

    static ::testing::AssertionResult wholeOnScreen(GtkWidget* widget) {
        const GdkRectangle at = onScreen(widget);
        if (at.x < 0 || at.y < 0 || at.x + at.width > kSmallWidth || at.y + at.height > kSmallHeight ||
            at.width <= 1 || at.height <= 1) {
            return ::testing::AssertionFailure() << gtk_widget_get_name(widget) << " at " << at.x << ","
                                                 << at.y << " " << at.width << " x " << at.height;
        }
        return ::testing::AssertionSuccess();
    }

    testsupport::ScopedLog log_;
    GdkDisplay* display_ = nullptr;
    GdkDisplay* previous_ = nullptr;
};

// The main window at its default size; the jog dialog opened beside it as the Jog command opens it.
TEST_F(OperatorThirdDayWindowPeer, OnASmallScreenTheJogDialogFitsWithItsButtonsOnIt) {
    g_main_window = create_main_window();
    gtk_widget_hide(lookup_widget(g_main_window, "scrolledwindow1"));  // its GL belongs to the other display
    gtk_widget_show(g_main_window);
    ASSERT_TRUE(testsupport::windowManagerAnswered(g_main_window));

    g_jog_dialog = create_jog_dialog();
    GtkRequisition asked;
    gtk_widget_size_request(g_jog_dialog, &asked);
    EXPECT_TRUE(asked.width > kSmallWidth || asked.height > kSmallHeight)
        << "the dialog asks " << asked.width << " x " << asked.height << ": no larger than the screen";
    gtk_widget_show(g_jog_dialog);
    presentNearWindow(g_jog_dialog, g_main_window);
    GtkWidget* ok = lookup_widget(g_jog_dialog, "okbutton5");
    ASSERT_TRUE(testsupport::windowManagerAnswered(g_jog_dialog));
    EXPECT_TRUE(qortest::saveScreenshot(display_, "third_day_800x600_jog.png"));
    for (const char* button : {"okbutton5", "cancelbutton5"}) {
        EXPECT_TRUE(wholeOnScreen(lookup_widget(g_jog_dialog, button)));
    }
    GdkRectangle frame;
    gdk_window_get_frame_extents(g_jog_dialog->window, &frame);
    EXPECT_TRUE(frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= kSmallWidth &&
                frame.y + frame.height <= kSmallHeight)
        << frame.x << "," << frame.y << " " << frame.width << " x " << frame.height;

    // What the screen cannot hold is scrolled to: the Aux Console button at the content's right end.
    GtkWidget* console = lookup_widget(g_jog_dialog, "console_button");
    GtkWidget* viewport = gtk_widget_get_ancestor(console, GTK_TYPE_VIEWPORT);
    ASSERT_TRUE(viewport) << "the content scrolls";
    GtkAdjustment* across = gtk_viewport_get_hadjustment(GTK_VIEWPORT(viewport));
    gtk_adjustment_set_value(across, across->upper - across->page_size);
    ASSERT_TRUE(testsupport::windowManagerAnswered(g_jog_dialog));
    EXPECT_TRUE(wholeOnScreen(console));
    EXPECT_TRUE(wholeOnScreen(ok));
    EXPECT_TRUE(qortest::saveScreenshot(display_, "third_day_800x600_jog_scrolled.png"));
}

}  // namespace
