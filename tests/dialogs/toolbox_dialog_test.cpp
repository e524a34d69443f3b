// The tool warehouse dialog read back from the live tree under Xvfb: the window, the table of headings
// and units with its rows left for the warehouse, the headings that do nothing, and the buttons.
#include <gtest/gtest.h>

#include "dialogs/toolbox_dialog.h"
#include "tests/dialogs/gone_flag.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/dialogs/registered_names.h"

#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::tableCellOf;
using testsupport::tooltipOf;
using testsupport::widgetName;

namespace {

// An int, like the unitOptions it fills and the cell's options cast to int in the comparison.
constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

// What one column of the table must show: a heading button in the first row and a unit label in
// the last. The tests also collect the names to look up from it.
struct Column {
    const char* heading;  // "" for a generated name
    const char* caption;
    const char* unitLabel;  // "" for a generated name
    // Empty where the column has no unit; the label must still be there, with no text.
    const char* unit;
    // The horizontal attach options of the unit label; the headings have the same options in each
    // column and need no field.
    int unitOptions;
    float unitAlign;
};

// The position in this array is the table column, so the order matters: entry 0 is "T Nr." and
// entry 10 is "Measure Offset", the one heading whose tooltip is expected by its index.
const Column kColumns[] = {
    {"", "T Nr.", "", "", GTK_FILL, 0},
    {"descr_button", "Description:", "", "", GTK_FILL, 0},
    {"speed_button", "Max Speed", "", "M/min", kExpandFill, 0.5},
    {"spindle_button", "Spindle Rot", "rpm_label", "M/min", kExpandFill, 0.5},
    {"spindle_dir_button", "Sp. Dir", "", "", GTK_FILL, 0},
    {"comp_h_button", "Comp. H", "comph_units_label", "mm", GTK_FILL, 0.5},
    {"comp_r_button", "Comp. R", "compr_units_label", "mm", GTK_FILL, 0.5},
    {"rest_x_button", "Rest X", "restx_units_label", "mm", kExpandFill, 0.5},
    {"rest_y_button", "Rest Y", "resty_units_label", "mm", kExpandFill, 0.5},
    {"rest_z_button", "Rest Z", "restz_units_label", "mm", kExpandFill, 0.5},
    {"", "Measure Offset", "measure_zoff_units_label", "mm", kExpandFill, 0.5},
    {"erosion_button", "Tool Erosion", "", "mm/m", GTK_FILL, 0},
    {"holder_button", "Holder", "", "", GTK_FILL, 0},
    {"param_button", "Parameter", "", "", GTK_FILL, 0},
    {"load_scr_button", "Load Scr.", "", "", GTK_FILL, 0},
    {"unload_scr_button", "Unload Scr.", "", "", GTK_FILL, 0},
};

// The table's children by the row they start in and their column.
std::vector<GtkWidget*> childrenOfRow(GtkWidget* table, guint row) {
    // One slot for each of the 16 columns. A column with no child starting in the row stays null,
    // and callers must check for that before using the cell.
    std::vector<GtkWidget*> cells(16, nullptr);
    GList* children = gtk_container_get_children(GTK_CONTAINER(table));
    for (GList* child = children; child; child = child->next) {
        const testsupport::TableCell cell = tableCellOf(GTK_WIDGET(child->data));
        // Only children whose top edge is this row count, not ones reaching into it from above.
        // The test on left keeps a child beyond the sixteenth column from writing past the vector.
        if (cell.top == row && cell.left < cells.size()) {
            cells[cell.left] = GTK_WIDGET(child->data);
        }
    }
    // GTK hands out a fresh list, so it is freed here; the widgets in it still belong to the table
    // and outlive it.
    g_list_free(children);
    return cells;
}

}  // namespace

// Ties the shared fixture to this dialog's builder, which is where dialog_, named() and the
// recorder used below come from.
class ToolboxDialogLayoutGui : public OperatingDialogTest<create_toolbox_dialog> {};

TEST_F(ToolboxDialogLayoutGui, TheWindowHoldsTheTableInAScrolledFrameAboveItsButtons) {
    std::vector<std::string> names = {"toolbox_dialog",  "vbox35",    "frame76",     "title_label",
                                      "scrolledwindow4", "viewport2", "tool_table",  "hbuttonbox18",
                                      "cancel_button",   "ok_button", "save_button", "open_button"};
    for (const Column& column : kColumns) {
        for (const char* name : {column.heading, column.unitLabel}) {
            // A generated name cannot be known here, so empty entries are skipped. Those widgets
            // are still checked by their place in the table in the next test.
            if (*name) {
                names.push_back(name);
            }
        }
    }
    EXPECT_EQ(unregisteredNames(dialog_, names), std::vector<std::string>{});
    EXPECT_TRUE(GTK_IS_TOOLTIPS(
        g_object_get_data(G_OBJECT(dialog_), "tooltips")));  // the row builder adds its tips to this object
    EXPECT_EQ(g_slist_length(gtk_accel_groups_from_object(G_OBJECT(dialog_))), 1u);
    EXPECT_EQ(checkDialogLayout(toolboxDialogLayout()), std::vector<std::string>{});

    ASSERT_TRUE(GTK_IS_WINDOW(dialog_));
    // A plain window has no response ids and no Escape binding of GtkDialog's, which is why the
    // later tests look at the handlers its buttons, Escape and close request reach.
    EXPECT_FALSE(GTK_IS_DIALOG(dialog_));
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(dialog_)), 2u);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Material/Tool Warehouse Management:");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    GtkWindowPosition position;
    g_object_get(dialog_, "window-position", &position, nullptr);
    EXPECT_EQ(position, GTK_WIN_POS_CENTER);
    gint width, height;
    gtk_window_get_default_size(GTK_WINDOW(dialog_), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_STREQ(gtk_window_get_icon_name(GTK_WINDOW(dialog_)), "gtk-properties");

    GtkFrame* frame = GTK_FRAME(named("frame76"));
    // The frame's title is a widget of its own with a registered name, so its text is read from
    // that label.
    EXPECT_EQ(gtk_frame_get_label_widget(frame), named("title_label"));
    EXPECT_EQ(labelTextOf(named("title_label")), "Tool / Material Settings Table:");
    gfloat xAlign, yAlign;
    gtk_frame_get_label_align(frame, &xAlign, &yAlign);
    EXPECT_FLOAT_EQ(xAlign, 0.01f);
    EXPECT_FLOAT_EQ(yAlign, 0);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(frame)), 5u);
    // The frame takes the spare height, while the button row checked further down does not expand
    // and keeps its own height.
    EXPECT_TRUE(testsupport::boxPackingOf(GTK_WIDGET(frame)).expand);
    GtkPolicyType horizontal, vertical;
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(named("scrolledwindow4")), &horizontal, &vertical);
    EXPECT_EQ(horizontal, GTK_POLICY_AUTOMATIC);
    EXPECT_EQ(vertical, GTK_POLICY_AUTOMATIC);
    // A GtkTable cannot scroll by itself, so it must sit directly in the viewport, which does the
    // scrolling for it.
    EXPECT_EQ(named("tool_table")->parent, named("viewport2"));
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(named("viewport2"))), 2u);

    GtkWidget* row = named("hbuttonbox18");
    const testsupport::BoxPacking packing = testsupport::boxPackingOf(row);
    EXPECT_FALSE(packing.expand);
    EXPECT_TRUE(packing.fill);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(row)), 4u);
    EXPECT_EQ(gtk_button_box_get_layout(GTK_BUTTON_BOX(row)), GTK_BUTTONBOX_END);
    const char* buttons[] = {"cancel_button", "ok_button", "save_button", "open_button"};
    const char* stock[] = {"gtk-cancel", "gtk-ok", "gtk-save", "gtk-open"};
    // The two arrays run in parallel, and the index is also the expected place in the row: cancel
    // at 0, then ok, save and open at 3.
    for (int i = 0; i < 4; ++i) {
        GtkWidget* button = named(buttons[i]);
        EXPECT_EQ(testsupport::indexInParent(button), i) << buttons[i];
        // The caption is compared with the stock id, not with the words shown on the screen, so
        // the check does not depend on the language.
        EXPECT_EQ(testsupport::captionOf(button), stock[i]);
        EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(button)) << buttons[i];
        // Each button may become the default, but none is so when the dialog is built; giving one
        // of them the default would fail here.
        EXPECT_FALSE(GTK_WIDGET_HAS_DEFAULT(button)) << buttons[i];
    }
}

TEST_F(ToolboxDialogLayoutGui, HeadingsAndUnitsLeaveTheWarehouseRowsEmpty) {
    GtkWidget* table = named("tool_table");
    guint rows, columns;
    g_object_get(table, "n-rows", &rows, "n-columns", &columns, nullptr);
    // Row 0 holds the headings and row 96 the units, which leaves rows 1 to 95 free: room for 95
    // rows of the warehouse.
    EXPECT_EQ(rows, 97u);
    EXPECT_EQ(columns, 16u);
    EXPECT_FALSE(gtk_table_get_homogeneous(GTK_TABLE(table)));
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(table)), 2u);
    EXPECT_EQ(gtk_table_get_default_row_spacing(GTK_TABLE(table)), 2u);
    EXPECT_EQ(gtk_table_get_default_col_spacing(GTK_TABLE(table)), 1u);
    GList* children = gtk_container_get_children(GTK_CONTAINER(table));
    // Sixteen headings and sixteen unit labels; a cell already filled in a warehouse row would
    // raise the count.
    EXPECT_EQ(g_list_length(children), 32u);
    for (GList* child = children; child; child = child->next) {
        const testsupport::TableCell cell = tableCellOf(GTK_WIDGET(child->data));
        // This fails for a child placed in rows 1 to 95, and the next check for one that starts at
        // a heading and reaches down into them.
        EXPECT_TRUE(cell.top == 0 || cell.top == 96) << widgetName(GTK_WIDGET(child->data));
        EXPECT_EQ(cell.bottom, cell.top + 1);
    }
    g_list_free(children);

    const std::vector<GtkWidget*> headings = childrenOfRow(table, 0);
    const std::vector<GtkWidget*> units = childrenOfRow(table, 96);
    // Both vectors and kColumns have 16 entries, so the one index is valid in the three of them
    // and always means the same column.
    for (int index = 0; index < 16; ++index) {
        const Column& column = kColumns[index];
        SCOPED_TRACE(column.caption);
        GtkWidget* heading = headings[index];
        // An empty slot is null and fails this test, which ends the test before the casts below
        // can use it.
        ASSERT_TRUE(GTK_IS_BUTTON(heading));
        // With a generated name there is nothing to look up, so only the place and the caption
        // identify the button.
        if (*column.heading) {
            EXPECT_EQ(heading, named(column.heading));
        }
        EXPECT_EQ(testsupport::captionOf(heading), column.caption);
        EXPECT_TRUE(gtk_button_get_use_underline(GTK_BUTTON(heading)));
        EXPECT_EQ(gtk_button_get_relief(GTK_BUTTON(heading)), GTK_RELIEF_HALF);
        // A heading fills its cell but does not ask for extra width; of the two children in a
        // column, only the unit label may do that.
        EXPECT_EQ(tableCellOf(heading).xOptions, GTK_FILL);
        EXPECT_EQ(tableCellOf(heading).yOptions, 0);
        // Only the measuring offset explains itself.
        EXPECT_EQ(tooltipOf(heading), index == 10 ? "Z offset used during tool radius measuring" : "");

        GtkWidget* unit = units[index];
        ASSERT_TRUE(GTK_IS_LABEL(unit));
        if (*column.unitLabel) {
            EXPECT_EQ(unit, named(column.unitLabel));
        }
        EXPECT_EQ(labelTextOf(unit), column.unit);
        // A table column grows when a child in it expands. So "Max Speed", with kExpandFill on its
        // unit, may take spare width, while "T Nr.", with GTK_FILL alone, gets none from these
        // two.
        EXPECT_EQ(int(tableCellOf(unit).xOptions), column.unitOptions);
        EXPECT_EQ(tableCellOf(unit).yOptions, 0);
        gfloat xAlign, yAlign;
        gtk_misc_get_alignment(GTK_MISC(unit), &xAlign, &yAlign);
        EXPECT_FLOAT_EQ(xAlign, column.unitAlign);
        EXPECT_FLOAT_EQ(yAlign, 0.5f);
    }
}

TEST_F(ToolboxDialogLayoutGui, HeadingsDoNothingAndTheButtonsReachTheirHandlers) {
    for (GtkWidget* heading : childrenOfRow(named("tool_table"), 0)) {
        // The signal is emitted directly, so the dialog need not be shown for this, and a handler
        // connected to a heading would turn up in the recorder.
        gtk_button_clicked(GTK_BUTTON(heading));
    }
    EXPECT_TRUE(recorder_.calls().empty());
    // Cancel is left out, as the next test reaches it both by a click and by Escape.
    for (const char* button : {"ok_button", "save_button", "open_button"}) {
        gtk_button_clicked(GTK_BUTTON(named(button)));
    }
    EXPECT_EQ(recordedHandlers(recorder_),
              (std::vector<std::string>{"on_toolbox_ok_button_clicked", "on_toolbox_save_button_clicked",
                                        "on_toolbox_open_button_clicked"}));
    for (const testsupport::HandlerCall& call : recorder_.calls()) {
        // The handlers are connected without user data, so they cannot count on getting the dialog
        // or anything else through that argument.
        EXPECT_EQ(call.data, nullptr);
    }
}

// Whether they hide the dialog or stop the change its OK started is their handlers' (the warehouse
// dialog's tests).
TEST_F(ToolboxDialogLayoutGui, CancelEscapeAndTheCloseRequestReachTheirHandlers) {
    // Needed first: the key goes to a shown window, and the event below borrows dialog_->window,
    // which exists only once the window is realized.
    show();
    gtk_button_clicked(GTK_BUTTON(named("cancel_button")));
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Escape));
    // Emitted, not sent: the recorder answers no event, and GTK would destroy the window.
    GdkEvent* close = gdk_event_new(GDK_DELETE);
    // gdk_event_free drops a reference on the event's window, so one is taken for it here. Without
    // that, freeing the event would take away a reference the dialog still needs.
    close->any.window = GDK_WINDOW(g_object_ref(dialog_->window));
    gboolean taken = FALSE;
    // The signal returns a boolean, so the emission needs a place to store it even though the test
    // does not look at the value.
    g_signal_emit_by_name(dialog_, "delete-event", close, &taken);
    gdk_event_free(close);
    // The cancel handler stands twice because Escape ends in the same handler as the click; the
    // close request has one of its own.
    EXPECT_EQ(recordedHandlers(recorder_), (std::vector<std::string>{"on_toolbox_cancel_button_clicked",
                                                                     "on_toolbox_cancel_button_clicked",
                                                                     "on_toolbox_dialog_delete_event"}));
}

TEST_F(ToolboxDialogLayoutGui, ItsScreenshotAndDumpAreSaved) {
    EXPECT_TRUE(testsupport::saveDialogLayout(dialog_));
}
