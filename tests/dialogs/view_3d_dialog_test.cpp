// The 3D view dialog read back from the live tree under Xvfb: its names, the toolbar and its tooltips,
// the empty frame whose first showing asks for the GL view, the connections, and its screenshot.
#include <gtest/gtest.h>

#include "dialogs/view_3d_dialog.h"
#include "tests/dialogs/operating_dialog_fixture.h"

#include <string>
#include <vector>

using testsupport::widgetName;

namespace {

// The tooltip a tool button shows: its inner button's, which the tool item's own call sets.
std::string toolTooltipOf(GtkToolItem* item) {
    // GTK returns an allocated string that the caller must free, or null when no tooltip is set.
    // Null becomes an empty string, because a std::string cannot be built from it.
    gchar* text = gtk_widget_get_tooltip_text(gtk_bin_get_child(GTK_BIN(item)));
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

}  // namespace

// The base class is instantiated with the builder under test and supplies dialog_, recorder_,
// named() and show(). GoogleTest makes a new fixture object for each test.
class Dialog3dViewLayoutGui : public OperatingDialogTest<create_view_3d_dialog> {};

TEST_F(Dialog3dViewLayoutGui, Its16WidgetsAndTheTooltipsAreRegisteredUnderTheirOwnNames) {
    // Comparing with an empty vector, instead of asking empty(), makes a failure print the entries
    // found.
    EXPECT_EQ(checkDialogLayout(view3dDialogLayout()), std::vector<std::string>{});
    EXPECT_EQ(buildWarnings_, std::vector<std::string>{});
    const std::vector<GtkWidget*> widgets = testsupport::namedWidgets(dialog_);
    EXPECT_EQ(widgets.size(), 16u);
    for (GtkWidget* widget : widgets) {
        // Looking a widget up by its own name must lead back to the same pointer, so two widgets
        // that share a name cannot both pass.
        EXPECT_EQ(named(widgetName(widget)), widget) << widgetName(widget);
    }
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog_), "tooltips")));
    // A null list means that no accelerator group is attached to the window, hence no shortcut
    // key.
    EXPECT_EQ(gtk_accel_groups_from_object(G_OBJECT(dialog_)), nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "3D View");
    EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    gint width, height;
    // This reads the size asked for, not the one allocated, so the dialog need not be shown first.
    gtk_window_get_default_size(GTK_WINDOW(dialog_), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("closebutton3")),
              GTK_RESPONSE_CLOSE);
}

TEST_F(Dialog3dViewLayoutGui, TheToolbarShowsFourLabelledButtonsWithTheirTooltipsThenTheInterleave) {
    // The toolbar is reached as the parent of its first button, so the test needs no name for it.
    GtkToolbar* toolbar = GTK_TOOLBAR(named("xy_view_button")->parent);
    EXPECT_EQ(gtk_toolbar_get_style(toolbar), GTK_TOOLBAR_BOTH);
    // An assertion, because the code below indexes items 0 to 5 and would go on with null items if
    // there were fewer.
    ASSERT_EQ(gtk_toolbar_get_n_items(toolbar), 6);
    const struct {
        const char* name;
        const char* label;
        const char* tooltip;
    } buttons[] = {
        {"xy_view_button", "XY Plan", "Show XY Projection"},
        {"xz_view_button", "XZ Plan", "Show XZ Projection"},
        {"yz_view_button", "YZ Plan", "Show YZ Projection"},
        {"reset_z_view_button", "Reset Z.", "Zoom/View Extents"},
    };
    // The index is also the toolbar position, so the order of the table is checked along with the
    // texts.
    for (int i = 0; i < int(std::size(buttons)); ++i) {
        GtkToolItem* item = gtk_toolbar_get_nth_item(toolbar, i);
        EXPECT_EQ(widgetName(GTK_WIDGET(item)), buttons[i].name);
        EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(item)), buttons[i].label);
        // No stock id means that the label is the button's own text and not one taken from a stock
        // item.
        EXPECT_EQ(gtk_tool_button_get_stock_id(GTK_TOOL_BUTTON(item)), nullptr);
        EXPECT_EQ(toolTooltipOf(item), buttons[i].tooltip);
    }
    // Items 4 and 5 follow the four buttons and are plain containers: one holds the caption, the
    // other the spin button.
    GtkWidget* caption = gtk_bin_get_child(GTK_BIN(gtk_toolbar_get_nth_item(toolbar, 4)));
    EXPECT_EQ(testsupport::labelTextOf(caption), "Draw Interleave:");
    GtkWidget* interleave = named("interleave_spinbutton");
    EXPECT_EQ(interleave->parent, GTK_WIDGET(gtk_toolbar_get_nth_item(toolbar, 5)));
    EXPECT_FALSE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(interleave)));
    EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(interleave)), 1);
}

TEST_F(Dialog3dViewLayoutGui, TheFrameIsEmptyUntilShownWhichAsksForTheViewOnce) {
    GtkWidget* frame = named("_3d_frame");
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(frame)), nullptr);
    EXPECT_EQ(testsupport::labelTextOf(gtk_frame_get_label_widget(GTK_FRAME(frame))), "3D View:");
    // Nothing may be recorded before show(), which proves that building the dialog does not
    // already ask for the view.
    EXPECT_TRUE(recorder_.calls().empty());
    show();
    ASSERT_EQ(recorder_.calls().size(), 1u);
    EXPECT_EQ(recorder_.calls()[0].handler, "on__3d_frame_map");
    EXPECT_EQ(recorder_.calls()[0].data, nullptr);

    // gtk_widget_hide is GTK's own function and leaves no entry in the recorder, so the hiding
    // shows in the visible flag while the count stays at 1.
    gtk_button_clicked(GTK_BUTTON(named("closebutton3")));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
    EXPECT_EQ(recorder_.calls().size(), 1u);  // Close only hides
}

TEST_F(Dialog3dViewLayoutGui, ItsEightConnectionsCallTheirHandlers) {
    const struct {
        const char* widget;
        const char* signal;
        const char* handler;
    } rows[] = {
        {"view_3d_dialog", "delete-event", "gtk_widget_hide"},
        {"xy_view_button", "clicked", "on_xy_view_button_clicked"},
        {"xz_view_button", "clicked", "on_xz_view_button_clicked"},
        {"yz_view_button", "clicked", "on_yz_view_button_clicked"},
        {"reset_z_view_button", "clicked", "on_reset_z_view_button_clicked"},
        {"interleave_spinbutton", "changed", "on_interleave_spinbutton_changed"},
        {"_3d_frame", "map", "on__3d_frame_map"},
        {"closebutton3", "clicked", "gtk_widget_hide"},
    };
    // Only widget and signal are compared here, in the order of the rows; the handlers are checked
    // by the steps below.
    std::vector<testsupport::Connection> wanted;
    for (const auto& row : rows) {
        wanted.push_back({row.widget, row.signal});
    }
    EXPECT_EQ(connections(), wanted);
    // The recorder does not see gtk_widget_hide, so its connection is looked up by function and
    // data. The data must be dialog_, or Close would not hide the dialog.
    EXPECT_NE(
        testsupport::handlerCalling(named("closebutton3"), "clicked", G_CALLBACK(gtk_widget_hide), dialog_),
        0u);
    for (const auto& row : rows) {
        // rfind at position 0 tests for the prefix "on_", which leaves out the two gtk_widget_hide
        // rows. The map handler is left to the test that shows the dialog.
        if (std::string(row.handler).rfind("on_", 0) != 0 || std::string(row.signal) == "map") {
            continue;
        }
        g_signal_emit_by_name(named(row.widget), row.signal);
        ASSERT_FALSE(recorder_.calls().empty()) << row.widget;
        EXPECT_EQ(recorder_.calls().back().handler, row.handler) << row.widget;
    }
    // Eight rows less two that hide and one for map leave five, so each emission reached exactly
    // one recorded handler.
    EXPECT_EQ(recorder_.calls().size(), 5u);
}

TEST_F(Dialog3dViewLayoutGui, ItsLayoutIsSavedAsADumpBesideItsScreenshot) {
    ASSERT_TRUE(testsupport::saveDialogLayout(dialog_));
}
