// The manual Z adjustment and radial adjustment dialogs read back from their live trees under Xvfb:
// the dialogs, their tables, the read-only fields, the Z buttons' names and handlers, the Close buttons,
// screenshots. Their keys are in the prompt windows' table of key cases.
#include <gtest/gtest.h>

#include "dialogs/live_adjust_dialogs.h"
#include "tests/dialogs/built_windows.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/widget_readers.h"

#include <string>
#include <vector>

using testsupport::tableCellOf;

namespace {

// Builds the Z and radial adjustment dialogs for real and compares what GTK reports about them
// with tables of expected values. A table row carries a builder and the facts to find; a test
// hands the builder to build(), finds widgets by their registered names and reads properties,
// cells and captions back. Clicks and keys then go to the live widgets, and the handler names that
// arrive in recorder_ are compared with the expected ones. Built windows stay reachable through
// built_ in the order of building, which the first test relies on.
struct LiveDialog {
    WindowCreator create;
    DialogLayout (*layout)();
    const char* title;
    int border;
    bool tooltips;
    int registered;  // widgets registered on the toplevel, the toplevel included
    const char* closeButton;
    std::vector<const char*> names;
};

// The order of the rows counts: after its loop the first test takes built_[0] for the Z dialog and
// built_[1] for the radial one. The name lists hold a part of the registered widgets, 9 of 29 and
// 8 of 22, so the totals are kept beside them.
const LiveDialog kLiveDialogs[] = {
    {create_manual_offset_dialog,
     manualOffsetDialogLayout,
     "Manual Z Adjustment:",
     2,
     true,
     29,
     "closebutton4",
     {"manual_offset_dialog", "dialog_vbox11", "dialog_action_area11", "offset_entry", "up_button",
      "down_button", "fast_up_button", "fast_down_button", "closebutton4"}},
    {create_radial_adjustment_dialog,
     radialAdjustmentDialogLayout,
     "Radial Adjustment",
     0,
     false,
     22,
     "closebutton5",
     {"radial_adjustment_dialog", "dialog_vbox15", "dialog_action_area15", "adjustment_entry", "left_button",
      "right_button", "clear_button", "closebutton5"}},
};

// The caption label inside an image button.
std::string imageButtonCaption(GtkWidget* button) {
    // The first label met in the walk gives the caption. A button without a label gives "", which
    // matches no row of the button table, so the test fails on a comparison and not on a null
    // pointer.
    for (GtkWidget* inside : testsupport::widgetAndDescendants(button)) {
        if (GTK_IS_LABEL(inside)) {
            return testsupport::labelTextOf(inside);
        }
    }
    return "";
}

GtkImageType imageButtonImage(GtkWidget* button) {
    // GTK_IMAGE_EMPTY comes back both for a button with no image inside and for an image that
    // holds no picture. Neither passes, since the rows expect a pixbuf or a stock image.
    for (GtkWidget* inside : testsupport::widgetAndDescendants(button)) {
        if (GTK_IS_IMAGE(inside)) {
            return gtk_image_get_storage_type(GTK_IMAGE(inside));
        }
    }
    return GTK_IMAGE_EMPTY;
}

}  // namespace

class LiveAdjustLayoutGui : public BuiltWindowsTest {};

TEST_F(LiveAdjustLayoutGui, BothAreDialogsThatLeaveTheMainWindowFreeAndHideByTheirCloseButtons) {
    for (const LiveDialog& expected : kLiveDialogs) {
        SCOPED_TRACE(expected.title);
        GtkWidget* dialog = build(expected.create);
        // This one must stop the test: the lines below cast to GtkDialog and read its action_area
        // field directly.
        ASSERT_TRUE(GTK_IS_DIALOG(dialog));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), expected.title);
        EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
        EXPECT_NE(gtk_widget_get_events(dialog) & GDK_KEY_PRESS_MASK, 0);
        GtkWindowPosition position;
        // GTK offers the placement policy as a property, with no getter function for it.
        g_object_get(dialog, "window-position", &position, nullptr);
        EXPECT_EQ(position, GTK_WIN_POS_CENTER);
        EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(dialog)), GDK_WINDOW_TYPE_HINT_DIALOG);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(dialog)), guint(expected.border));

        expectRegisteredAsThemselves(dialog, expected.names);
        // The total catches a widget that was added or lost without being in the list of names.
        EXPECT_EQ(int(testsupport::namedWidgets(dialog).size()), expected.registered);
        EXPECT_EQ(g_object_get_data(G_OBJECT(dialog), "tooltips") != nullptr, expected.tooltips);
        // Comparing with an empty list, instead of asking whether it is empty, makes a failure
        // print the entries found.
        EXPECT_EQ(checkDialogLayout(expected.layout()), std::vector<std::string>{});

        GtkWidget* close = named(dialog, expected.closeButton);
        EXPECT_EQ(close->parent, GTK_DIALOG(dialog)->action_area);
        // Being a child of the action area is not enough: the response is attached separately, so
        // both are checked.
        EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog), close), GTK_RESPONSE_CLOSE);
        EXPECT_EQ(testsupport::captionOf(close), "gtk-close");
        EXPECT_TRUE(GTK_WIDGET_CAN_DEFAULT(close));
        // The dialog has to be visible before the click, or the check that it is hidden afterwards
        // would pass even if the button did nothing.
        ASSERT_TRUE(testsupport::showAsBuilt(dialog));
        gtk_button_clicked(GTK_BUTTON(close));
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog));
    }
    EXPECT_EQ(acceleratorsFor(built_[0], GDK_Escape), -1);  // the Z dialog has no accelerator group
    EXPECT_EQ(acceleratorsFor(built_[1], GDK_Escape), 1);
    EXPECT_TRUE(gtk_dialog_get_has_separator(GTK_DIALOG(built_[0])));
    EXPECT_FALSE(gtk_dialog_get_has_separator(GTK_DIALOG(built_[1])));
    // Both dialogs have been closed by now, so this also shows that closing them calls no recorded
    // handler.
    EXPECT_TRUE(recorder_.calls().empty());
}

// The Z handlers take the fast step from a button whose name begins with "fast", so the names are
// part of the interface.
TEST_F(LiveAdjustLayoutGui, TheImageButtonsKeepTheirNamesCellsAndHandlers) {
    GtkWidget* z = build(create_manual_offset_dialog);
    GtkWidget* radial = build(create_radial_adjustment_dialog);
    const struct {
        GtkWidget* dialog;
        const char* button;
        guint left, top;
        const char* caption;
        GtkImageType image;
        const char* tooltip;
        const char* handler;
    } buttons[] = {
        {z, "up_button", 2, 1, "U", GTK_IMAGE_PIXBUF, "Adjust Z Up", "on_up_button_clicked"},
        {z, "down_button", 2, 2, "D", GTK_IMAGE_PIXBUF, "Adjust Z Down", "on_down_button_clicked"},
        {z, "fast_up_button", 3, 1, "UU", GTK_IMAGE_PIXBUF, "Adjust Z Up", "on_up_button_clicked"},
        {z, "fast_down_button", 3, 2, "DD", GTK_IMAGE_PIXBUF, "Adjust Z Down", "on_down_button_clicked"},
        {radial, "left_button", 0, 1, "Left", GTK_IMAGE_STOCK, "", "on_left_button_clicked"},
        {radial, "right_button", 2, 1, "Right", GTK_IMAGE_STOCK, "", "on_right_button_clicked"},
        {radial, "clear_button", 1, 2, "Clear", GTK_IMAGE_STOCK, "", "on_clear_button_clicked"},
    };
    for (const auto& expected : buttons) {
        SCOPED_TRACE(expected.button);
        GtkWidget* button = named(expected.dialog, expected.button);
        // The lookup above goes by the registered key; this reads the widget's own name, which is
        // what a handler can see of the button that was clicked.
        EXPECT_EQ(testsupport::widgetName(button), expected.button);
        const testsupport::TableCell cell = tableCellOf(button);
        EXPECT_EQ(cell.left, expected.left);
        EXPECT_EQ(cell.top, expected.top);
        EXPECT_EQ(cell.xOptions, GTK_FILL);
        EXPECT_EQ(cell.yOptions, 0);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(button)), expected.dialog == z ? 4u : 0u);
        EXPECT_EQ(imageButtonCaption(button), expected.caption);
        EXPECT_EQ(imageButtonImage(button), expected.image);
        EXPECT_EQ(testsupport::tooltipOf(button), expected.tooltip);
        // The calls pile up over the whole loop, so the count before the click marks where this
        // row's begin. At "left_button", the fifth row, four calls are already there and the click
        // must add exactly one.
        const std::size_t before = recorder_.calls().size();
        gtk_button_clicked(GTK_BUTTON(button));
        EXPECT_EQ(handlersSince(before), std::vector<std::string>{expected.handler});
    }
    // The field stands between Left in column 0 and Right in column 2, with Clear under it in row
    // 2. It has GTK_EXPAND and the buttons do not, so spare width goes to the field.
    const testsupport::TableCell field = tableCellOf(named(radial, "adjustment_entry"));
    EXPECT_EQ(field.left, 1u);
    EXPECT_EQ(field.top, 1u);
    EXPECT_EQ(field.xOptions, GTK_EXPAND | GTK_FILL);
    const testsupport::TableCell offset = tableCellOf(named(z, "offset_entry"));
    EXPECT_EQ(offset.left, 1u);
    EXPECT_EQ(offset.top, 2u);
    EXPECT_EQ(offset.yOptions, GTK_FILL);
}

TEST_F(LiveAdjustLayoutGui, TheirFieldsOnlyShowWhatTheLogicWritesThere) {
    GtkWidget* z = build(create_manual_offset_dialog);
    GtkWidget* radial = build(create_radial_adjustment_dialog);
    GtkEntry* offset = GTK_ENTRY(named(z, "offset_entry"));
    GtkEntry* adjustment = GTK_ENTRY(named(radial, "adjustment_entry"));
    // The two fields start differently: the Z offset is blank until something is written, the
    // radial adjustment already shows a zero with three decimals.
    EXPECT_STREQ(gtk_entry_get_text(offset), "");
    EXPECT_STREQ(gtk_entry_get_text(adjustment), "0.000");
    EXPECT_EQ(gtk_entry_get_width_chars(adjustment), 8);
    EXPECT_EQ(testsupport::tooltipOf(GTK_WIDGET(offset)), "Current Tool Z Offset");
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(adjustment)));
    EXPECT_FALSE(GTK_WIDGET_CAN_FOCUS(adjustment));
    for (GtkEntry* entry : {offset, adjustment}) {
        GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(entry));
        SCOPED_TRACE(gtk_widget_get_name(window));
        // Insensitivity is what both fields share; the radial one is also checked above as not
        // editable and unable to take the focus.
        EXPECT_FALSE(GTK_WIDGET_IS_SENSITIVE(entry));
        // A copy, because gtk_entry_get_text returns the entry's own storage, which may change
        // with the text.
        const std::string before = gtk_entry_get_text(entry);
        ASSERT_TRUE(testsupport::showAsBuilt(window));
        // GTK refuses the focus to an insensitive widget, so this request must come to nothing.
        gtk_widget_grab_focus(GTK_WIDGET(entry));
        EXPECT_NE(gtk_window_get_focus(GTK_WINDOW(window)), GTK_WIDGET(entry));
        // A digit would leave a trace if it got through: the blank Z field would read "7".
        ASSERT_TRUE(testsupport::sendKey(window, GDK_7));
        EXPECT_EQ(gtk_entry_get_text(entry), before);
    }
}

TEST_F(LiveAdjustLayoutGui, TheirScreenshotsAreSavedBesideTheirDumps) {
    for (const LiveDialog& live : kLiveDialogs) {
        // A failed save does not stop the loop, so the other dialog is still saved.
        EXPECT_TRUE(testsupport::saveDialogLayout(build(live.create))) << live.title;
    }
}
