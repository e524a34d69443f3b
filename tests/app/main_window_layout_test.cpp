// The main window as built, read back from its live widget tree under Xvfb and compared with this
// test's own transcription of the window's tables: names, kinds, places, packing, sizes, texts,
// tooltips, fields, sliders, the eight connections, the mnemonic, and the window on the screen with its
// work area.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/main_window.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "commands/job_execution.h"
#include "commands/job_file.h"
#include "commands/main_window_controls.h"
#include "jobs/job.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/message_clicker.h"
#include "tests/support/gui/saved_picture.h"

#include <algorithm>
#include <string>
#include <vector>

using testsupport::widgetName;

namespace {

// How a widget sits in its parent. It selects the checks expectPlace makes and thereby which
// fields of the row count: index, expand, fill and padding for Box, cell and the two options for
// Cell, none of these for Only and FrameLabel.
enum class Placement { Only, Box, Cell, FrameLabel };

// One row of the expected tree. Rows are made by the helpers below, which put neutral values in
// the fields their placement does not use.
struct ExpectedWidget {
    const char* name;
    // A function rather than a type number, because GTK hands out its type numbers at run time;
    // the test calls it when it compares.
    GType (*type)();
    // The registered name of the parent, which the test looks up in the same window and compares
    // with the widget's real parent.
    const char* parent;
    Placement place;
    int index;  // among the box's children (Box); the cell's left, right, top, bottom (Cell)
    bool expand, fill;
    int padding;
    int cell[4];
    int xOptions, yOptions;
    // -1 means that no size was requested in that direction, which is also what GTK reports for
    // it.
    int width, height;
    // An empty string is an expectation too: the row fails if the widget turns out to have a
    // tooltip.
    const char* tooltip;
    const char* text;  // a label's text, a button's caption
    // Compared for containers only, since other widgets have no border width.
    int border;
};

constexpr int kEF = GTK_EXPAND | GTK_FILL;

// For the single child of a window, handle box, frame, viewport, alignment or button.
constexpr ExpectedWidget only(const char* name, GType (*type)(), const char* parent, int border = 0) {
    return {name, type, parent, Placement::Only, 0, false, false, 0, {}, 0, 0, -1, -1, "", "", border};
}
// The index counts among all children of the box from 0, so inserting a widget in a box means
// renumbering the rows after it.
constexpr ExpectedWidget boxed(const char* name, GType (*type)(), const char* parent, int index, bool expand,
                               bool fill, int padding = 0, int border = 0) {
    return {name, type, parent, Placement::Box, index, expand, fill, padding, {}, 0, 0, -1,
            -1,   "",   "",     border};
}
// A frame's label hangs on the frame separately from its content, so the same frame can also be
// the parent of an only() row: frame43 has label1 as its label and hbox135 as its child.
constexpr ExpectedWidget framed(const char* name, const char* frame, const char* text) {
    return {name,  gtk_label_get_type,
            frame, Placement::FrameLabel,
            0,     false,
            false, 0,
            {},    0,
            0,     -1,
            -1,    "",
            text,  0};
}
// The parent is fixed, as viewport_table is the one table here. The edges are grid lines, not
// cells: main_hruler with 1, 2, 0, 1 spans the second column of the first row, and main_vruler
// with 0, 1, 1, 2 the first column of the second row.
constexpr ExpectedWidget celled(const char* name, GType (*type)(), int left, int right, int top, int bottom,
                                int x, int y) {
    return {name,
            type,
            "viewport_table",
            Placement::Cell,
            0,
            false,
            false,
            0,
            {left, right, top, bottom},
            x,
            y,
            -1,
            -1,
            "",
            "",
            0};
}
// Like tipped and texted, this changes its own copy of the row and returns it, so the helpers
// nest. tipped(sized(boxed(...), 80, 23), "...") keeps the place from boxed and adds size and
// tooltip.
constexpr ExpectedWidget sized(ExpectedWidget e, int width, int height) {
    e.width = width, e.height = height;
    return e;
}
constexpr ExpectedWidget tipped(ExpectedWidget e, const char* tooltip) {
    e.tooltip = tooltip;
    return e;
}
constexpr ExpectedWidget texted(ExpectedWidget e, const char* text) {
    e.text = text;
    return e;
}

// The window's tables, as the main window's description gives them.
const ExpectedWidget kWidgets[] = {
    only("vbox1", gtk_vbox_get_type, "main_window"),
    boxed("handlebox1", gtk_handle_box_get_type, "vbox1", 0, false, true, 0, 1),
    tipped(only("main_menubar", gtk_menu_bar_get_type, "handlebox1", 2), "Main menu."),
    boxed("hbox225", gtk_hbox_get_type, "vbox1", 1, false, true),
    boxed("vbox31", gtk_vbox_get_type, "hbox225", 0, true, true),
    boxed("file_handlebox", gtk_handle_box_get_type, "vbox31", 0, false, true, 0, 1),
    only("hbox129", gtk_hbox_get_type, "file_handlebox"),
    texted(boxed("file_label", gtk_label_get_type, "hbox129", 0, false, false), "_File:"),
    tipped(sized(boxed("file_entry", gtk_entry_get_type, "hbox129", 1, true, true), 320, 23),
           "File to open (ISO CNC G-Code, HPGL PLT, DXF and Vantrel XML)."),
    boxed("file_toolbar", gtk_toolbar_get_type, "hbox129", 2, false, false, 0, 2),
    boxed("handlebox3", gtk_handle_box_get_type, "vbox31", 1, false, true, 0, 1),
    only("commands_toolbar", gtk_toolbar_get_type, "handlebox3", 2),
    boxed("vbox32", gtk_vbox_get_type, "hbox225", 1, true, true),
    boxed("frame43", gtk_frame_get_type, "vbox32", 0, true, true),
    framed("label1", "frame43", "Speed:"),
    only("hbox135", gtk_hbox_get_type, "frame43"),
    tipped(sized(boxed("instant_speed_entry", gtk_entry_get_type, "hbox135", 0, false, true, 2), 60, 22),
           "Current Speed / Feed Rate (meters/min) - Use Ctrl+KP- / Ctrl+KP+"),
    sized(boxed("speed_hscale", gtk_hscale_get_type, "hbox135", 1, true, true), 200, -1),
    boxed("intensity_frame", gtk_frame_get_type, "vbox32", 1, true, true),
    framed("intensity_label", "intensity_frame", "Intensity:"),
    only("hbox433", gtk_hbox_get_type, "intensity_frame"),
    tipped(sized(boxed("instant_intensity_entry", gtk_entry_get_type, "hbox433", 0, false, true), 60, 22),
           "Current Intensity / Spindle Speed - Use Alt+KP- / Alt+KP+"),
    sized(boxed("intensity_hscale", gtk_hscale_get_type, "hbox433", 1, true, true), 200, -1),
    boxed("intensity2_frame", gtk_frame_get_type, "vbox32", 2, true, true),
    framed("intensity2_label", "intensity2_frame", "Intensity2:"),
    sized(only("intensity2_hscale", gtk_hscale_get_type, "intensity2_frame"), 200, -1),
    boxed("viewport_table", gtk_table_get_type, "vbox1", 2, true, true, 0, 1),
    celled("main_hruler", gtk_hruler_get_type, 1, 2, 0, 1, GTK_FILL, GTK_FILL),
    celled("main_vruler", gtk_vruler_get_type, 0, 1, 1, 2, GTK_FILL, GTK_FILL),
    celled("scrolledwindow1", gtk_scrolled_window_get_type, 1, 2, 1, 2, kEF, kEF),
    only("viewport", gtk_viewport_get_type, "scrolledwindow1"),
    boxed("hbox248", gtk_hbox_get_type, "vbox1", 3, false, true),
    tipped(boxed("relcoord_togglebutton", gtk_toggle_button_get_type, "hbox248", 0, false, false),
           "Choose Relative/Absolute Coordinates"),
    only("alignment113", gtk_alignment_get_type, "relcoord_togglebutton"),
    only("hbox390", gtk_hbox_get_type, "alignment113"),
    boxed("image121", gtk_image_get_type, "hbox390", 0, false, false),
    texted(boxed("label17063", gtk_label_get_type, "hbox390", 1, false, false), "Rel"),
    tipped(boxed("tcpcoord_togglebutton", gtk_toggle_button_get_type, "hbox248", 1, false, false),
           "Choose Tool(TCP) or machine XYZ Coordinates"),
    only("alignment149", gtk_alignment_get_type, "tcpcoord_togglebutton"),
    only("hbox448", gtk_hbox_get_type, "alignment149"),
    boxed("image148", gtk_image_get_type, "hbox448", 0, false, false),
    texted(boxed("label17280", gtk_label_get_type, "hbox448", 1, false, false), "TCP"),
    texted(boxed("label_x", gtk_label_get_type, "hbox248", 2, false, false), "X:"),
    tipped(sized(boxed("coord_x_entry", gtk_entry_get_type, "hbox248", 3, false, true), 80, 23),
           "Current X coordinate."),
    texted(boxed("label_y", gtk_label_get_type, "hbox248", 4, false, false), "Y:"),
    tipped(sized(boxed("coord_y_entry", gtk_entry_get_type, "hbox248", 5, false, true), 80, 23),
           "Current Y coordinate."),
    texted(boxed("label_z", gtk_label_get_type, "hbox248", 6, false, false), "Z:"),
    tipped(sized(boxed("coord_z_entry", gtk_entry_get_type, "hbox248", 7, false, true), 80, 23),
           "Current Z coordinate."),
    texted(boxed("label_a", gtk_label_get_type, "hbox248", 8, false, false), "A:"),
    tipped(sized(boxed("coord_a_entry", gtk_entry_get_type, "hbox248", 9, false, true), 80, 23),
           "Current A coordinate."),
    texted(boxed("label_b", gtk_label_get_type, "hbox248", 10, false, false), "B:"),
    tipped(sized(boxed("coord_b_entry", gtk_entry_get_type, "hbox248", 11, false, true), 80, 23),
           "Current B coordinate."),
    texted(boxed("label_c", gtk_label_get_type, "hbox248", 12, false, false), "C:"),
    tipped(sized(boxed("coord_c_entry", gtk_entry_get_type, "hbox248", 13, false, true), 80, 23),
           "Current C coordinate."),
    texted(boxed("label_tool", gtk_label_get_type, "hbox248", 14, false, false), "Tool:"),
    tipped(sized(boxed("tool_entry", gtk_entry_get_type, "hbox248", 15, false, true), 160, 23),
           "Current Tool."),
    boxed("hbox1", gtk_hbox_get_type, "vbox1", 4, false, true),
    texted(boxed("lbl10a62", gtk_label_get_type, "hbox1", 0, false, false), "T:"),
    tipped(sized(boxed("elapsed_time_entry", gtk_entry_get_type, "hbox1", 1, false, true), 80, 23),
           "Running time"),
    texted(boxed("status_button", gtk_button_get_type, "hbox1", 2, false, false, 5), " Status "),
    texted(boxed("disable_tool_button", gtk_button_get_type, "hbox1", 3, false, false), "Disable Tool"),
    boxed("statusbar", gtk_statusbar_get_type, "hbox1", 4, true, true),
    tipped(sized(boxed("percent_entry", gtk_entry_get_type, "hbox1", 5, false, true), 40, 22),
           "Percent work done."),
};

// Entries: whether the operator can edit them, and their length limit (0: none).
const struct {
    const char* name;
    bool editable;
    int maxLength;
} kEntries[] = {
    {"file_entry", true, 0},     {"instant_speed_entry", false, 8}, {"instant_intensity_entry", false, 8},
    {"coord_x_entry", false, 0}, {"coord_y_entry", false, 0},       {"coord_z_entry", false, 0},
    {"coord_a_entry", false, 0}, {"coord_b_entry", false, 0},       {"coord_c_entry", false, 0},
    {"tool_entry", false, 0},    {"elapsed_time_entry", false, 0},  {"percent_entry", true, 4},
};

// G_CALLBACK casts the handlers to one common type, so functions with different parameters fit in
// one column. GLib treats underscore and dash alike in signal names, so delete_event finds
// delete-event.
const struct {
    const char* widget;
    const char* signal;
    GCallback handler;
} kConnections[] = {
    {"main_window", "delete_event", G_CALLBACK(on_main_window_delete_event)},
    {"main_window", "key_press_event", G_CALLBACK(on_main_window_key_press_event)},
    {"file_entry", "activate", G_CALLBACK(on_file_entry_activate)},
    {"viewport", "map", G_CALLBACK(on_viewport_map)},
    {"relcoord_togglebutton", "toggled", G_CALLBACK(on_relcoord_togglebutton_toggled)},
    {"tcpcoord_togglebutton", "toggled", G_CALLBACK(on_tcpcoord_togglebutton_toggled)},
    {"status_button", "clicked", G_CALLBACK(on_status_button_clicked)},
    {"disable_tool_button", "clicked", G_CALLBACK(on_disable_tool_button_clicked)},
};

// Checks the widget against the actual parent it hangs in, by the means that fit that parent's
// kind. The caller compares that parent with the row's parent name beforehand.
void expectPlace(GtkWidget* widget, const ExpectedWidget& e) {
    switch (e.place) {
        case Placement::Only:
            // Being the bin's child rules out being a frame's label, which gtk_bin_get_child does
            // not return.
            EXPECT_EQ(gtk_bin_get_child(GTK_BIN(widget->parent)), widget);
            break;
        case Placement::FrameLabel:
            EXPECT_EQ(gtk_frame_get_label_widget(GTK_FRAME(widget->parent)), widget);
            break;
        case Placement::Box: {
            const testsupport::BoxPacking packing = testsupport::boxPackingOf(widget);
            EXPECT_EQ(testsupport::indexInParent(widget), e.index);
            EXPECT_EQ(packing.expand, e.expand);
            EXPECT_EQ(packing.fill, e.fill);
            EXPECT_EQ(int(packing.padding), e.padding);
            // With every child packed from the start, the index checked above is also the order in
            // which the children appear.
            EXPECT_EQ(packing.packType, GTK_PACK_START);
            break;
        }
        case Placement::Cell: {
            const testsupport::TableCell cell = testsupport::tableCellOf(widget);
            // The four edges are compared as one list so that a failure prints the whole cell. The
            // conversion to guint matches the unsigned edges GTK keeps.
            EXPECT_EQ(
                (std::vector<guint>{cell.left, cell.right, cell.top, cell.bottom}),
                (std::vector<guint>{guint(e.cell[0]), guint(e.cell[1]), guint(e.cell[2]), guint(e.cell[3])}));
            EXPECT_EQ(int(cell.xOptions), e.xOptions);
            EXPECT_EQ(int(cell.yOptions), e.yOptions);
            break;
        }
    }
}

// Widgets other than labels go through captionOf, plain boxes and entries included; their rows
// have an empty text, so a caption appearing there fails the test.
std::string textOf(GtkWidget* widget) {
    return GTK_IS_LABEL(widget) ? testsupport::labelTextOf(widget) : testsupport::captionOf(widget);
}

}  // namespace

// Each test gets its own newly built window, still hidden. Tests that need it on the screen call
// show() themselves, and the others read the tree as it was built.
class MainWindowLayoutGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        window_ = create_main_window();
    }
    // The global is cleared along with the window, as it would otherwise still point to the
    // destroyed one when the next test starts.
    void TearDown() override {
        gtk_widget_destroy(window_);
        g_main_window = nullptr;
    }
    GtkWidget* named(const char* name) { return lookup_widget(window_, name); }

    // Shows the window as main does, its work area mapped on a 1000 x 500 table.
    void show() {
        // The limits must be in place before the window is shown, because showing maps the
        // viewport and its map signal runs on_viewport_map.
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {1000, 500, 0};
        ASSERT_TRUE(testsupport::showAsBuilt(window_));
    }

    // Constructed before SetUp and destroyed after TearDown, so the log and the preferences
    // outlast the window.
    testsupport::ScopedLog log_;
    testsupport::ScopedPrefs prefs_;
    GtkWidget* window_ = nullptr;
};

TEST_F(MainWindowLayoutGui, EveryNameFindsTheWidgetItsTablesDescribe) {
    // The window is registered under its own name as well, which is why rows can name main_window
    // as their parent.
    EXPECT_EQ(named("main_window"), window_);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window_)), "QorControl");
    gint width, height;
    gtk_window_get_default_size(GTK_WINDOW(window_), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_STREQ(gtk_window_get_icon_name(GTK_WINDOW(window_)), "stock_cut");
    // An equality and not a test of one bit, so any further event added to the mask would show up
    // here.
    EXPECT_EQ(gtk_widget_get_events(window_), GDK_KEY_PRESS_MASK);
    // A GtkTooltips object is not a widget, yet it is found under a name through the same lookup.
    EXPECT_TRUE(GTK_IS_TOOLTIPS(lookup_widget(window_, "tooltips")));

    for (const ExpectedWidget& e : kWidgets) {
        SCOPED_TRACE(e.name);
        GtkWidget* widget = named(e.name);
        // Stops here on an unknown name, as the lines below read through the pointer.
        ASSERT_TRUE(widget);
        // Compares the exact type, so a subclass of the expected kind does not pass.
        EXPECT_EQ(G_OBJECT_TYPE(widget), e.type());
        EXPECT_EQ(widgetName(widget), e.name);
        EXPECT_EQ(widget->parent, named(e.parent));
        // The lookup has to work from a widget inside the window as well as from the window
        // itself, so it is repeated starting at the parent.
        EXPECT_EQ(lookup_widget(named(e.parent), e.name), widget);
        expectPlace(widget, e);
        gint requestWidth, requestHeight;
        // This is the size that was asked for, not the one the layout gave, so it can be read
        // while the window is hidden.
        gtk_widget_get_size_request(widget, &requestWidth, &requestHeight);
        EXPECT_EQ(requestWidth, e.width);
        EXPECT_EQ(requestHeight, e.height);
        EXPECT_EQ(testsupport::tooltipOf(widget), e.tooltip);
        EXPECT_EQ(textOf(widget), e.text);
        if (GTK_IS_CONTAINER(widget)) {
            EXPECT_EQ(int(gtk_container_get_border_width(GTK_CONTAINER(widget))), e.border);
        }
    }
    // Nothing else is registered that the tables do not name, but the toplevel and the menu bar's
    // entries, which the menus' own test reads.
    const std::vector<GtkWidget*> registered = testsupport::namedWidgets(window_);
    // A widget is not its own ancestor, so main_menubar itself is still counted and matches its
    // row; only what lies below it is left out. The extra 1 is main_window, which has no row. A
    // widget newly registered in the window therefore needs a row here too.
    EXPECT_EQ(std::count_if(
                  registered.begin(), registered.end(),
                  [&](GtkWidget* widget) { return !gtk_widget_is_ancestor(widget, named("main_menubar")); }),
              std::size(kWidgets) + 1);
    // Runs the layout's own check over the description of the window, which must report no
    // complaints.
    EXPECT_EQ(checkDialogLayout(mainWindowLayout()), std::vector<std::string>{});
}

TEST_F(MainWindowLayoutGui, FieldsLabelsAndToolbarsAreSetAsTheTablesSay) {
    for (const auto& entry : kEntries) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(gtk_editable_get_editable(GTK_EDITABLE(named(entry.name))), entry.editable);
        EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(named(entry.name))), entry.maxLength);
    }
    for (const char* name : {"file_label", "label_x", "label_c", "label_tool", "lbl10a62"}) {
        EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(named(name))), GTK_JUSTIFY_CENTER) << name;
    }
    // The padding is on the left and right only: 4 pixels on each side and none above or below.
    gint xPad, yPad;
    gtk_misc_get_padding(GTK_MISC(named("file_label")), &xPad, &yPad);
    EXPECT_EQ(xPad, 4);
    EXPECT_EQ(yPad, 0);
    // create_main_window leaves both toolbars empty; createMainToolbars fills them in a separate
    // step, which this fixture does not take.
    for (const char* name : {"file_toolbar", "commands_toolbar"}) {
        EXPECT_EQ(gtk_toolbar_get_style(GTK_TOOLBAR(named(name))), GTK_TOOLBAR_BOTH) << name;
        EXPECT_EQ(gtk_toolbar_get_n_items(GTK_TOOLBAR(named(name))), 0) << name;
    }
    EXPECT_EQ(gtk_viewport_get_shadow_type(GTK_VIEWPORT(named("viewport"))), GTK_SHADOW_NONE);
    EXPECT_EQ(gtk_frame_get_label(GTK_FRAME(named("frame43"))), std::string("Speed:"));
    // The vertical ruler has its larger number as the lower bound, since GTK puts that bound at
    // the top: it reads 1000 at the top and 0 at the bottom, so values grow upwards.
    const struct {
        const char* name;
        double lower, upper, position;
    } rulers[] = {{"main_hruler", 0, 1500, 1464.14}, {"main_vruler", 1000, 0, 818.436}};
    for (const auto& r : rulers) {
        gdouble lower, upper, position, maxSize;
        gtk_ruler_get_range(GTK_RULER(named(r.name)), &lower, &upper, &position, &maxSize);
        // Comparing doubles exactly works here because the ruler returns the numbers as they were
        // set, without calculating. The last one is the ruler's maximum size, expected to be 0.
        EXPECT_EQ((std::vector<double>{lower, upper, position, maxSize}),
                  (std::vector<double>{r.lower, r.upper, r.position, 0}))
            << r.name;
    }
    for (const char* name : {"image121", "image148"}) {
        // Starts as null so that an image without a stock icon fails the comparison. The string
        // GTK hands out belongs to the image and must not be freed.
        gchar* stock = nullptr;
        GtkIconSize size;
        gtk_image_get_stock(GTK_IMAGE(named(name)), &stock, &size);
        EXPECT_STREQ(stock, "gtk-leave-fullscreen") << name;
        EXPECT_EQ(size, GTK_ICON_SIZE_BUTTON) << name;
    }
}

TEST_F(MainWindowLayoutGui, RightAfterBuildingOnlyTheWindowAndTwoButtonsAreHiddenAndNoHandlerRan) {
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(window_));
    // The flag read below is the widget's own and does not depend on its parents, so a child can
    // count as visible while the window around it is hidden.
    for (GtkWidget* widget : testsupport::namedWidgets(window_)) {
        const std::string name = widgetName(widget);
        // These three must stay hidden after building. A new widget that is to start hidden has to
        // be added here.
        const bool hidden =
            widget == window_ || name == "tcpcoord_togglebutton" || name == "disable_tool_button";
        EXPECT_EQ(GTK_WIDGET_VISIBLE(widget), !hidden) << name;
    }
}

TEST_F(MainWindowLayoutGui, EachSliderRunsFromOneToItsStartingMaximum) {
    for (const char* name : {"speed_hscale", "intensity_hscale", "intensity2_hscale"}) {
        SCOPED_TRACE(name);
        GtkAdjustment* adjustment = testsupport::adjustmentOfWidget(named(name));
        // In order: value, lower, upper, step, page step and page size. GTK lets the value go up
        // to upper minus page size, so a page size of 0 lets the slider reach its full 100.
        EXPECT_EQ((std::vector<double>{adjustment->value, adjustment->lower, adjustment->upper,
                                       adjustment->step_increment, adjustment->page_increment,
                                       adjustment->page_size}),
                  (std::vector<double>{100, 1, 100, 1, 5, 0}));
        GtkScale* scale = GTK_SCALE(named(name));
        EXPECT_TRUE(gtk_scale_get_draw_value(scale));
        EXPECT_EQ(gtk_scale_get_value_pos(scale), GTK_POS_RIGHT);
        // Two decimals, so the starting value is drawn as 100.00.
        EXPECT_EQ(gtk_scale_get_digits(scale), 2);
    }
    // If the two sliders shared one adjustment, moving the speed would move the intensity along
    // with it.
    EXPECT_NE(testsupport::adjustmentOfWidget(named("speed_hscale")),
              testsupport::adjustmentOfWidget(named("intensity_hscale")));
}

TEST_F(MainWindowLayoutGui, EachConnectionIsOnItsWidgetAndEnterInTheFileEntryRunsItsHandler) {
    for (const auto& c : kConnections) {
        GtkWidget* widget = named(c.widget);
        // The lookup also searches the parent types, so a signal such as clicked is found
        // whichever class in the widget's line declares it.
        const guint id = g_signal_lookup(c.signal, G_OBJECT_TYPE(widget));
        // Only the signal and the function have to match, so the detail, closure and data
        // arguments below are left at zero or null. Combining the flags gives an integer in C++,
        // hence the cast back.
        const auto match = GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC);
        // Returns the handler's id, or 0 if that function is not connected to the signal on this
        // widget.
        EXPECT_NE(g_signal_handler_find(widget, match, id, 0, nullptr, reinterpret_cast<gpointer>(c.handler),
                                        nullptr),
                  0u)
            << c.widget << " " << c.signal;
    }
    // The connections could be read from the hidden window; the focus and key steps that follow
    // use it on the screen.
    show();
    GtkWidget* entry = named("file_entry");
    EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(named("file_label"))), entry);
    // The label passes its mnemonic on to the widget it is bound to, so activating the label must
    // move the focus to the entry.
    gtk_widget_mnemonic_activate(named("file_label"), FALSE);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window_)), entry);
    // The handler loads what the entry names; a file that cannot be read still leaves an empty job.
    EXPECT_FALSE(currentJob());
    gtk_entry_set_text(GTK_ENTRY(entry), "no-such-job.plt");
    // Has to exist before the key is sent, so that it is ready to answer the message that the
    // failed load brings up.
    testsupport::MessageClicker clicker;
    // The key goes to the window, which hands it to the focused widget. It reaches the entry only
    // because the mnemonic put the focus there.
    ASSERT_TRUE(testsupport::sendKey(window_, GDK_Return));
    // Stops the test if there is still no job, because the next line reads its state.
    ASSERT_TRUE(currentJob());
    EXPECT_EQ(currentJob()->state, kJobEmpty);
    // One press means that the failed load showed exactly one message.
    EXPECT_EQ(clicker.presses(), 1);
    // The current job is not part of the window and TearDown does not clear it. Left set, it would
    // break the check above that no job exists before the key is sent.
    setCurrentJob(nullptr);
}

TEST_F(MainWindowLayoutGui, TheWorkAreaShowsNoScrollBarsAndNeverTakesTheFocus) {
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(named("scrolledwindow1"));
    GtkPolicyType horizontal, vertical;
    // The policy is the setting; the visibility of the two bars is checked separately once the
    // window is shown.
    gtk_scrolled_window_get_policy(scrolled, &horizontal, &vertical);
    EXPECT_EQ(horizontal, GTK_POLICY_NEVER);
    EXPECT_EQ(vertical, GTK_POLICY_NEVER);
    EXPECT_FALSE(GTK_WIDGET_CAN_FOCUS(GTK_WIDGET(scrolled)));
    show();
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(gtk_scrolled_window_get_hscrollbar(scrolled)));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(gtk_scrolled_window_get_vscrollbar(scrolled)));
}

TEST_F(MainWindowLayoutGui, TheWindowOnTheScreenHoldsTheMappedWorkArea) {
    show();
    GtkWidget* viewport = named("viewport");
    // The drawing area appears only as events are handled, so the main loop runs until it exists
    // and is mapped. The pointer is tested first because it may still be null.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return g_drawing_area && GTK_WIDGET_MAPPED(g_drawing_area); }));
    // The list is new and belongs to the caller, while the widgets in it stay with the viewport,
    // so only the list is freed.
    GList* children = gtk_container_get_children(GTK_CONTAINER(viewport));
    ASSERT_EQ(g_list_length(children), 1u);
    EXPECT_EQ(widgetName(GTK_WIDGET(children->data)), "drawing_area");
    g_list_free(children);
    EXPECT_EQ(g_main_window, window_);
    // Showing the window must not reveal what was built hidden; a gtk_widget_show_all on the
    // window would fail here.
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(named("tcpcoord_togglebutton")));
    // Checks only that the picture could be saved, not what it shows.
    EXPECT_TRUE(testsupport::savePicture(window_, testsupport::artifactPath("main_window.png")));
}
