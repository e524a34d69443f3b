// The main window's toolbars as main fills them, read back from the live toolbars under Xvfb: names,
// labels, tooltips, icons and order, spaces included; what clicking each button runs; and a button whose
// icon file is missing.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/main_toolbars.h"
#include "app/main_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/action_recorder.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/gui/warning_catcher.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using testsupport::ActionCall;
using testsupport::widgetName;

namespace {

// One element of a toolbar in order; a space has no name.
struct ExpectedElement {
    // The rows tie to the live toolbar by name: toolbar and name are looked up in the window, and
    // action is the name of the GtkAction the button is related to.
    const char* toolbar;
    const char* name;
    const char* label;
    const char* pixmap;
    const char* tooltip;
    const char* action;
    // The value expected next to the action's name in the recorded call; home_button has 1, the
    // other buttons 0.
    int data;
};

// The name is an empty string rather than null, because the loops recognise a space by reading its
// first character.
constexpr ExpectedElement space(const char* toolbar) {
    return {toolbar, "", "", "", "", "", 0};
}

// Rows of one toolbar must stand in that toolbar's order, as the first test counts positions for
// each toolbar apart. For example start_button is the fourth row but item 0 of commands_toolbar.
const ExpectedElement kButtons[] = {
    {"file_toolbar", "open_button", "Open", "open.xpm",
     "Open the selected file (can read ISO CNC G-Code, HPGL PLT, DXF and Vantrel XML files).",
     "on_open_button_clicked", 0},
    space("file_toolbar"),
    {"file_toolbar", "top_button", "Top", "save.xpm", "Top of the most frequently used programs.",
     "on_top_button_clicked", 0},
    {"commands_toolbar", "start_button", "Start", "start.xpm", "[Re]Start plotting/cutting.",
     "on_start_activate", 0},
    {"commands_toolbar", "pause_button", "Pause", "pause.xpm", "Pause plotting/cutting.", "on_pause_activate",
     0},
    {"commands_toolbar", "stop_button", "StopJob", "cstop.xpm", "Stop/Interrupt running jog",
     "on_stop_button_clicked", 0},
    {"commands_toolbar", "emergency_button", "Emergency", "stop.xpm", "Emergency stop.",
     "on_emergency_stop_activate", 0},
    {"commands_toolbar", "home_button", "Home", "home.xpm", "Move Home.", "on_home_button_clicked", 1},
    space("commands_toolbar"),
    {"commands_toolbar", "manual_button", "Manual", "manual.xpm", "Manual Move.",
     "on_manual_controls_activate", 0},
    {"commands_toolbar", "jog_button", "Jog", "manual.xpm", "Manual Jog.", "on_jog_button_clicked", 0},
    space("commands_toolbar"),
    {"commands_toolbar", "zoom_in_button", "Zoom In", "zoomin.xpm", "Zoom Window.", "on_zoom_window_activate",
     0},
    {"commands_toolbar", "zoomout_button", "Zoom Out", "zoomout.xpm", "Zoom Out.", "on_zoom_out_activate", 0},
    {"commands_toolbar", "console_button", "Aux Console", "cons.xpm", "Aux Console",
     "on_auxiliary_console_activate", 0},
};

// Whether the image shows the pixels of that icon file of the project's pixmap folder.
bool showsIcon(GtkWidget* image, const char* file) {
    // The type check also turns away a null widget. The storage type is checked before the pixbuf
    // is fetched, since an image filled another way, or an empty one, has none to compare.
    if (!GTK_IS_IMAGE(image) || gtk_image_get_storage_type(GTK_IMAGE(image)) != GTK_IMAGE_PIXBUF) {
        return false;
    }
    GdkPixbuf* shown = gtk_image_get_pixbuf(GTK_IMAGE(image));
    // This is a second copy read from disk, which the function must release; the pixbuf in shown
    // is only borrowed from the image. An unreadable file gives null, and the result is then
    // false.
    GdkPixbuf* icon = gdk_pixbuf_new_from_file((std::string(QOR_PIXMAPS_DIR "/") + file).c_str(), nullptr);
    // The && chain settles that the file loaded and that width, height and rowstride agree before
    // it compares bytes, because with different rowstrides the same pixel would lie at different
    // offsets.
    const bool same = icon && gdk_pixbuf_get_width(icon) == gdk_pixbuf_get_width(shown) &&
                      gdk_pixbuf_get_height(icon) == gdk_pixbuf_get_height(shown) &&
                      gdk_pixbuf_get_rowstride(icon) == gdk_pixbuf_get_rowstride(shown) &&
                      std::memcmp(gdk_pixbuf_get_pixels(icon), gdk_pixbuf_get_pixels(shown),
                                  gdk_pixbuf_get_rowstride(icon) * gdk_pixbuf_get_height(icon)) == 0;
    if (icon) {
        g_object_unref(icon);
    }
    return same;
}

// A GtkToolButton is a container around an ordinary button, which carries the tooltip and takes
// the click. It must not be called on a space, which has no such button.
GtkWidget* innerButton(GtkWidget* toolItem) {
    return gtk_bin_get_child(GTK_BIN(toolItem));
}

// The tooltip a tool button shows, which is its inner button's.
std::string tooltipOf(GtkWidget* toolItem) {
    // GTK returns a newly allocated string, or null without a tooltip. It is copied before being
    // freed, and null becomes an empty string so that it can be compared.
    gchar* text = gtk_widget_get_tooltip_text(innerButton(toolItem));
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

// The window is not built in SetUp but by build(), so a test can set up a warning catcher or a
// recorder first and so cover the building as well.
class MainToolbarsGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The folder has to be registered before build(), since the buttons name their icons by
        // file name alone.
        add_pixmap_directory(QOR_PIXMAPS_DIR);
    }
    void TearDown() override {
        // The window is null if the test never reached build().
        if (window_) {
            gtk_widget_destroy(window_);
        }
        g_main_window = nullptr;
        // Frees the folder strings along with the list nodes. The global pointer is then cleared,
        // so the next test's SetUp starts a new list instead of adding to freed memory.
        g_list_free_full(g_pixmap_directories, g_free);
        g_pixmap_directories = nullptr;
    }
    void build() {
        window_ = create_main_window();
        last_ = createMainToolbars(window_);
    }
    GtkWidget* named(const char* name) { return lookup_widget(window_, name); }

    // As members these exist before SetUp runs and go away after TearDown, so the window is built
    // and destroyed while both are in place.
    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
    GtkWidget* window_ = nullptr;
    GtkWidget* last_ = nullptr;
};

TEST_F(MainToolbarsGui, EachToolbarHoldsItsButtonsAndSpacesInOrder) {
    // Made before build() so that it catches warnings given while the window and its buttons are
    // created.
    testsupport::WarningCatcher warnings;
    build();
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{});
    // createMainToolbars returns the last button it appended, which is the table's last row.
    EXPECT_EQ(last_, named("console_button"));
    int counts[2] = {0, 0};
    for (const ExpectedElement& e : kButtons) {
        // The number is the row's place in the whole table, because the two counts add up to the
        // rows already done: start_button is traced as 3.
        SCOPED_TRACE(std::string(e.toolbar) + " " + std::to_string(counts[0] + counts[1]) + " " + e.name);
        // The comparison yields 0 or 1 and so picks the counter: 1 for commands_toolbar, 0 for
        // file_toolbar. It is taken by reference so that index++ below moves that toolbar's own
        // position on.
        int& index = counts[std::strcmp(e.toolbar, "commands_toolbar") == 0];
        GtkToolItem* item = gtk_toolbar_get_nth_item(GTK_TOOLBAR(named(e.toolbar)), index++);
        ASSERT_TRUE(item);
        GtkWidget* widget = GTK_WIDGET(item);
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(widget));
        // A space is a separator that draws no line, leaving a gap. It has no label, icon or
        // action, so the rest of the loop is skipped.
        if (!*e.name) {
            ASSERT_TRUE(GTK_IS_SEPARATOR_TOOL_ITEM(item));
            EXPECT_FALSE(gtk_separator_tool_item_get_draw(GTK_SEPARATOR_TOOL_ITEM(item)));
            continue;
        }
        // Compares the exact type, so a subclass such as a toggle tool button would fail too.
        ASSERT_EQ(G_OBJECT_TYPE(item), GTK_TYPE_TOOL_BUTTON);
        EXPECT_EQ(widgetName(widget), e.name);
        EXPECT_EQ(named(e.name), widget);
        GtkToolButton* button = GTK_TOOL_BUTTON(item);
        EXPECT_STREQ(gtk_tool_button_get_label(button), e.label);
        EXPECT_TRUE(gtk_tool_button_get_use_underline(button));
        EXPECT_EQ(tooltipOf(widget), e.tooltip);
        GtkWidget* icon = gtk_tool_button_get_icon_widget(button);
        EXPECT_TRUE(showsIcon(icon, e.pixmap));
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(icon));
        GtkAction* action = gtk_activatable_get_related_action(GTK_ACTIVATABLE(item));
        ASSERT_TRUE(action);
        EXPECT_STREQ(gtk_action_get_name(action), e.action);
        // A button greys out with its command until the command is built.
        EXPECT_EQ(GTK_WIDGET_SENSITIVE(widget), gtk_action_get_sensitive(action));
    }
    // The loop looks only at positions the table names, so comparing totals is what catches extra
    // items at the end: 3 in file_toolbar and 12 in commands_toolbar, spaces included.
    EXPECT_EQ(counts[0], gtk_toolbar_get_n_items(GTK_TOOLBAR(named("file_toolbar"))));
    EXPECT_EQ(counts[1], gtk_toolbar_get_n_items(GTK_TOOLBAR(named("commands_toolbar"))));
    // The loop only compares button and action with each other, which would also hold if both were
    // greyed out. This pins one button that must be usable.
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(named("zoomout_button")));

    // On a screen wide enough for the labels every button is in view (none folded into an overflow
    // menu), with the toolbar's own label, not the menu's ("_Start").
    ASSERT_TRUE(testsupport::showAsBuilt(window_));
    // Resizing is only a request, so the loop below runs until the new width has been allocated,
    // the toolbar style is in force and no events are left.
    gtk_window_resize(GTK_WINDOW(window_), 1280, 600);
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return window_->allocation.width == 1280 &&
               gtk_toolbar_get_style(GTK_TOOLBAR(named("commands_toolbar"))) == GTK_TOOLBAR_BOTH &&
               !gtk_events_pending();
    }));
    for (const ExpectedElement& e : kButtons) {
        if (*e.name) {
            EXPECT_TRUE(GTK_WIDGET_MAPPED(named(e.name))) << e.name;
        }
    }
    // Collecting the texts of all labels inside the button checks their number too: a second label
    // would make the list longer than one.
    std::vector<std::string> shown;
    for (GtkWidget* widget : testsupport::widgetAndDescendants(innerButton(named("start_button")))) {
        if (GTK_IS_LABEL(widget)) {
            shown.push_back(gtk_label_get_text(GTK_LABEL(widget)));
        }
    }
    EXPECT_EQ(shown, std::vector<std::string>{"Start"});
    EXPECT_TRUE(testsupport::savePicture(named("hbox225"), testsupport::artifactPath("main_toolbars.png")));
}

TEST_F(MainToolbarsGui, ClickingEachButtonRunsItsActionAndHomePassesOne) {
    testsupport::ActionRecorder recorder;
    build();
    for (const ExpectedElement& e : kButtons) {
        if (!*e.name) {
            continue;
        }
        // Cleared for each button, so the comparison demands exactly one call from this click and
        // nothing left over from the one before.
        recorder.clear();
        gtk_button_clicked(GTK_BUTTON(innerButton(named(e.name))));
        EXPECT_EQ(recorder.calls(), (std::vector<ActionCall>{{e.action, e.data}})) << e.name;
    }
}

TEST_F(MainToolbarsGui, AMissingIconGivesAnEmptyImageAndAWarningAndTheButtonAllTheSame) {
    // Built before the catcher is made, so that the catcher holds only what the extra button
    // causes.
    build();
    GtkWidget* toolbar = named("commands_toolbar");
    // Doubles as the index the new button must get: with items 0 to before - 1 present, an
    // appended one lands at before.
    const int before = gtk_toolbar_get_n_items(GTK_TOOLBAR(toolbar));
    testsupport::WarningCatcher warnings;
    GtkWidget* button = appendToolbarButton(
        window_, toolbar, {"extra_button", "on_zoom_out_activate", "no_such_icon.xpm", "E_xtra", "Extra."});
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{"Couldn't find pixmap file: no_such_icon.xpm"});
    ASSERT_TRUE(button);
    EXPECT_EQ(named("extra_button"), button);
    EXPECT_EQ(gtk_toolbar_get_nth_item(GTK_TOOLBAR(toolbar), before), GTK_TOOL_ITEM(button));
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(button));
    GtkWidget* icon = gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(button));
    ASSERT_TRUE(GTK_IS_IMAGE(icon));
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(icon)), GTK_IMAGE_EMPTY);
    EXPECT_EQ(tooltipOf(button), "Extra.");

    // A command the window has no action for makes no button.
    EXPECT_EQ(
        appendToolbarButton(window_, toolbar, {"odd_button", "no_such_action", "home.xpm", "Odd", "Odd."}),
        nullptr);
    // Only extra_button was added; the refused odd_button left nothing behind in the toolbar.
    EXPECT_EQ(gtk_toolbar_get_n_items(GTK_TOOLBAR(toolbar)), before + 1);
}

}  // namespace
