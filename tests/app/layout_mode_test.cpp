// The main window's layouts, toolbar styles and the View menu's handlers, on the live window under Xvfb
// (no window manager: maximising is the peer suite's), and where presentNearWindow puts a dialog.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/actions.h"
#include "app/layout_mode.h"
#include "app/main_toolbars.h"
#include "app/main_window.h"
#include "app/pixmaps.h"
#include "app/toolbar_fit.h"
#include "app/view_menu.h"
#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int, int>;

// What the minimal layout hides, and what stays: the menu bar, the commands toolbar, the sliders, the
// coordinates row and the status row.
constexpr const char* kHiddenWhenMinimal[] = {"file_handlebox", "main_hruler", "main_vruler", "drawing_area"};
constexpr const char* kAlwaysShown[] = {
    "main_menubar", "commands_toolbar", "start_button", "speed_hscale", "intensity_hscale",
    "hbox248",      "coord_x_entry",    "hbox1",        "statusbar"};

void ignoreAction(GtkAction*, gpointer) {}

// The table's handlers where built; the others do nothing but leave their items sensitive, so that a
// test can switch any radio item of a group.
GClosure* builtOrNothing(const ActionRow& row) {
    return g_cclosure_new(row.handler ? row.handler : G_CALLBACK(ignoreAction), GINT_TO_POINTER(row.data),
                          nullptr);
}

// Waits until the X server has answered every request and nothing waits to be handled.
bool settle(GtkWidget* widget) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    return testsupport::pumpUntil([display] {
        gdk_display_sync(display);
        return !gtk_events_pending();
    });
}

Point sizeOf(GtkWidget* window) {
    return {window->allocation.width, window->allocation.height};
}

// The size the window's content asks for.
Point requestedSize(GtkWidget* window) {
    GtkRequisition size;
    gtk_widget_size_request(window, &size);
    return {size.width, size.height};
}

Point windowPosition(GtkWidget* window) {
    Point at;
    gdk_window_get_position(window->window, &at.first, &at.second);
    return at;
}

bool moveTo(GtkWidget* window, Point at) {
    gdk_window_move(window->window, at.first, at.second);
    return testsupport::pumpUntil([&] { return windowPosition(window) == at; });
}

gboolean countExpose(GSignalInvocationHint*, guint, const GValue* values, gpointer count) {
    if (g_value_get_object(&values[0]) == g_drawing_area) {
        ++*static_cast<int*>(count);
    }
    return TRUE;
}

class LayoutModeGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        installActionClosureMaker(builtOrNothing);
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {1000, 500, 0};
        window_ = create_main_window();
        createMainToolbars(window_);
        ASSERT_TRUE(testsupport::showAsBuilt(window_));
        ASSERT_TRUE(
            testsupport::pumpUntil([] { return g_drawing_area && GTK_WIDGET_MAPPED(g_drawing_area); }));
        ASSERT_TRUE(settle(window_));
    }
    void TearDown() override {
        for (GtkWidget* window : {window_, other_, dialog_}) {
            if (window) {
                gtk_widget_destroy(window);
            }
        }
        installActionClosureMaker(nullptr);
        g_main_window = nullptr;
        g_layout_mode = 1;
        g_show_grid = false;
        g_list_free_full(g_pixmap_directories, g_free);
        g_pixmap_directories = nullptr;
    }
    GtkWidget* named(const char* name) { return lookup_widget(window_, name); }

    // Which widgets of the list are visible, by name.
    std::vector<std::string> visibleOf(const std::vector<const char*>& names) {
        std::vector<std::string> visible;
        for (const char* name : names) {
            if (GTK_WIDGET_VISIBLE(named(name))) {
                visible.push_back(name);
            }
        }
        return visible;
    }
    std::vector<std::string> visibleWorkArea() {
        return visibleOf({std::begin(kHiddenWhenMinimal), std::end(kHiddenWhenMinimal)});
    }
    std::vector<std::string> visibleRest() {
        return visibleOf({std::begin(kAlwaysShown), std::end(kAlwaysShown)});
    }
    // The styles chosen for the toolbars; one narrower than its buttons shows icons only meanwhile.
    std::vector<int> toolbarStyles() {
        return {chosenToolbarStyle(named("file_toolbar")), chosenToolbarStyle(named("commands_toolbar"))};
    }

    // A plain toplevel on the screen.
    static GtkWidget* shownWindow() {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
        EXPECT_TRUE(testsupport::showAndPaint(window));
        return window;
    }

    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
    GtkWidget* window_ = nullptr;
    GtkWidget* other_ = nullptr;
    GtkWidget* dialog_ = nullptr;
};

const std::vector<std::string> kWorkArea(std::begin(kHiddenWhenMinimal), std::end(kHiddenWhenMinimal));
const std::vector<std::string> kRest(std::begin(kAlwaysShown), std::end(kAlwaysShown));

// The normal size is the default 800 x 600 unless the content asks for more: on Xvfb's fonts the tool
// area asks for a few pixels more width.
TEST_F(LayoutModeGui, MinimalHidesTheWorkAreaAndShrinksTheWindowNormalShowsItAgain) {
    const Point normal = sizeOf(window_);
    EXPECT_EQ(normal, Point(std::max(800, requestedSize(window_).first), 600));
    EXPECT_EQ(visibleWorkArea(), kWorkArea);

    setLayoutMode(0);
    EXPECT_EQ(g_layout_mode, 0);
    EXPECT_EQ(visibleWorkArea(), std::vector<std::string>{});
    EXPECT_EQ(visibleRest(), kRest);
    EXPECT_TRUE(GTK_WIDGET_MAPPED(named("console_button")));
    // As small as what is left asks for.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sizeOf(window_) == requestedSize(window_); }))
        << sizeOf(window_).first << " x " << sizeOf(window_).second;
    EXPECT_LT(sizeOf(window_).second, 400);
    EXPECT_LE(sizeOf(window_).first, normal.first);
    ASSERT_TRUE(settle(window_));
    EXPECT_TRUE(testsupport::savePicture(window_, testsupport::artifactPath("layout_minimal.png")));

    setLayoutMode(1);
    EXPECT_EQ(g_layout_mode, 1);
    EXPECT_EQ(visibleWorkArea(), kWorkArea);
    EXPECT_EQ(visibleRest(), kRest);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return sizeOf(window_) == normal; }))
        << sizeOf(window_).first << " x " << sizeOf(window_).second;
}

TEST_F(LayoutModeGui, TheCurrentModeAgainChangesNothingEvenAfterAResizeByHand) {
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        setLayoutMode(mode);
        ASSERT_TRUE(settle(window_));
        const std::vector<std::string> shown = visibleWorkArea();
        // Larger than the content asks for, which GTK would restore.
        const Point byHand(requestedSize(window_).first + 50, 700);
        gdk_window_resize(window_->window, byHand.first, byHand.second);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return sizeOf(window_) == byHand; }));

        setLayoutMode(mode);
        ASSERT_TRUE(settle(window_));
        EXPECT_EQ(sizeOf(window_), byHand);
        EXPECT_EQ(visibleWorkArea(), shown);
        EXPECT_EQ(g_layout_mode, mode);
    }
}

TEST_F(LayoutModeGui, ARadioHandlerActsOnlyForTheItemSwitchedOn) {
    struct RadioCase {
        const char* offItem;  // switching this on switches the handler's item off
        const char* onItem;
        std::function<void()> setElse;  // a state other than the one the handler's item sets
        std::function<std::vector<int>()> read;
        std::vector<int> elseState, onState;
    };
    const RadioCase cases[] = {
        {"miniminal_view",
         "expanded_view",
         [] { setLayoutMode(0); },
         [] { return std::vector<int>{g_layout_mode}; },
         {0},
         {1}},
        {"view_buttons_as_text",
         "show_both1",
         [] { setToolbarStyle(GTK_TOOLBAR_TEXT); },
         [this] { return toolbarStyles(); },
         {GTK_TOOLBAR_TEXT, GTK_TOOLBAR_TEXT},
         {GTK_TOOLBAR_BOTH, GTK_TOOLBAR_BOTH}},
    };
    for (const RadioCase& c : cases) {
        SCOPED_TRACE(c.onItem);
        ASSERT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(named(c.onItem))));
        c.setElse();
        ASSERT_EQ(c.read(), c.elseState);
        gtk_widget_activate(named(c.offItem));
        EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(named(c.onItem))));
        EXPECT_EQ(c.read(), c.elseState);
        gtk_widget_activate(named(c.onItem));
        EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(named(c.onItem))));
        EXPECT_EQ(c.read(), c.onState);
    }
    EXPECT_EQ(visibleWorkArea(), kWorkArea);
    setToolbarStyle(GTK_TOOLBAR_TEXT);
    EXPECT_EQ(toolbarStyles(), (std::vector<int>{GTK_TOOLBAR_TEXT, GTK_TOOLBAR_TEXT}));
}

TEST_F(LayoutModeGui, ShowGridOnAndOffSetsTheFlagAndDrawsTheWorkAreaOnce) {
    int exposes = 0;
    const guint signal = g_signal_lookup("expose-event", GTK_TYPE_WIDGET);
    const gulong hook = g_signal_add_emission_hook(signal, 0, countExpose, &exposes, nullptr);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        exposes = 0;
        gtk_widget_activate(named("show_grid"));
        EXPECT_EQ(g_show_grid, on);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return exposes > 0; }));
        ASSERT_TRUE(settle(window_));
        EXPECT_EQ(exposes, 1);
    }
    g_signal_remove_emission_hook(signal, hook);
}

TEST_F(LayoutModeGui, APresentedDialogOpensTwoHundredPixelsRightOfAndBelowItsWindow) {
    other_ = shownWindow();
    dialog_ = shownWindow();
    ASSERT_TRUE(moveTo(other_, {100, 50}));
    presentNearWindow(dialog_, other_);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return windowPosition(dialog_) == Point(300, 250); }))
        << windowPosition(dialog_).first << ", " << windowPosition(dialog_).second;

    // Without a window on either side, nothing moves; a window never shown stays hidden.
    ASSERT_TRUE(moveTo(dialog_, {10, 20}));
    presentNearWindow(nullptr, other_);
    presentNearWindow(dialog_, nullptr);
    GtkWidget* neverShown = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    presentNearWindow(neverShown, other_);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(neverShown));
    gtk_widget_destroy(neverShown);
    ASSERT_TRUE(settle(dialog_));
    EXPECT_EQ(windowPosition(dialog_), Point(10, 20));
}

TEST_F(LayoutModeGui, BeforeTheWorkAreaIsMappedLayoutAndStyleChangeNothing) {
    g_main_window = nullptr;
    setLayoutMode(0);
    setToolbarStyle(GTK_TOOLBAR_TEXT);
    EXPECT_EQ(g_layout_mode, 1);
    EXPECT_EQ(visibleWorkArea(), kWorkArea);
    EXPECT_EQ(toolbarStyles(), (std::vector<int>{GTK_TOOLBAR_BOTH, GTK_TOOLBAR_BOTH}));
}

}  // namespace
