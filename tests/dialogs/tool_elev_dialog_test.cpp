// The tool elevation dialog read back from the live tree under Xvfb: the form of three heights under
// the tool number that cannot change, fields that take any text, and the heights' bounds.
#include <gtest/gtest.h>

#include "dialogs/tool_elev_dialog.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/dialogs/registered_names.h"

#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::tableCellOf;
using testsupport::tooltipOf;

namespace {

// One entry for each spin button of the form, walked by the first test. The name finds the widget
// and the rest is what must be read back from it.
const struct {
    const char* name;
    // Top attach in the form's table. Row 1 also marks the tool number, whose upper bound, steps,
    // digits and sensitivity differ from the heights'.
    int row;
    double lower;
    // Null for the tool number, which has no unit label, so the unit checks are skipped for it.
    const char* unit;
    const char* tooltip;
} kFields[] = {
    {"tool_spinbutton", 1, 1, nullptr, "Tool number"},
    {"approach_spinbutton", 2, -10000, "units1", "Tool approach coordinate (material top)"},
    {"clearance_spinbutton", 3, 0, "units2", "Clearance distance over material surface for rapid movements."},
    {"depth_spinbutton", 4, 0, "units3", "Material tickness or cut depth."},
};

}  // namespace

class ToolElevLayoutGui : public OperatingDialogTest<create_tool_elev_dialog> {
  protected:
    // Reads the adjustment's value, not the text in the entry, so typed text that has not been
    // taken over yet does not show here.
    double valueOf(const char* spin) { return gtk_spin_button_get_value(GTK_SPIN_BUTTON(named(spin))); }
};

TEST_F(ToolElevLayoutGui, TheFormShowsTheToolAndItsThreeHeightsInTheLengthUnit) {
    EXPECT_EQ(unregisteredNames(
                  dialog_, {"tool_elev_dialog", "dialog_vbox14", "dialog_action_area14", "tool_spinbutton",
                            "approach_spinbutton", "clearance_spinbutton", "depth_spinbutton", "units1",
                            "units2", "units3", "cancelbutton9", "okbutton9"}),
              std::vector<std::string>{});
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog_), "tooltips")));
    // This dialog has no accelerator group, so a shortcut added to it must change this count.
    EXPECT_EQ(g_slist_length(gtk_accel_groups_from_object(G_OBJECT(dialog_))), 0u);
    EXPECT_EQ(checkDialogLayout(toolElevDialogLayout()), std::vector<std::string>{});

    ASSERT_TRUE(GTK_IS_DIALOG(dialog_));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Automatic Tool Elevation control:");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    EXPECT_FALSE(gtk_dialog_get_has_separator(GTK_DIALOG(dialog_)));
    // The position policy is read as a property, since gtk_window_get_position gives screen
    // coordinates instead.
    GtkWindowPosition position;
    g_object_get(dialog_, "window-position", &position, nullptr);
    EXPECT_EQ(position, GTK_WIN_POS_NONE);  // where the window manager puts it

    // The table is reached as the parent of one of its fields, so the spin buttons must stay
    // direct children of it.
    GtkWidget* form = named("tool_spinbutton")->parent;
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(form)), 2u);
    EXPECT_EQ(gtk_table_get_default_row_spacing(GTK_TABLE(form)), 1u);
    EXPECT_EQ(gtk_table_get_default_col_spacing(GTK_TABLE(form)), 1u);
    for (const auto& field : kFields) {
        // Puts the field's name in each failure message, as the checks below are the same for the
        // four fields.
        SCOPED_TRACE(field.name);
        GtkSpinButton* spin = GTK_SPIN_BUTTON(named(field.name));
        GtkAdjustment* adjustment = gtk_spin_button_get_adjustment(spin);
        EXPECT_EQ(adjustment->value, 1);
        // Only the approach may go below zero, down to -10000; clearance and depth stop at 0 and
        // the tool number at 1.
        EXPECT_EQ(adjustment->lower, field.lower);
        EXPECT_EQ(adjustment->upper, field.row == 1 ? 5 : 10000);
        // The tool number moves in whole steps and shows no decimals; a height moves by 0.1 and
        // shows five.
        EXPECT_EQ(adjustment->step_increment, field.row == 1 ? 1 : 0.1);
        EXPECT_EQ(adjustment->page_increment, 1);
        EXPECT_EQ(gtk_spin_button_get_digits(spin), field.row == 1 ? 0u : 5u);
        EXPECT_FALSE(gtk_spin_button_get_numeric(spin));
        EXPECT_FALSE(gtk_spin_button_get_wrap(spin));
        EXPECT_FALSE(gtk_spin_button_get_snap_to_ticks(spin));
        // This is the widget's own flag, turned into a plain bool by the comparison with 0 so that
        // it can be compared with the row test.
        EXPECT_EQ(GTK_WIDGET_SENSITIVE(spin) != 0, field.row != 1);  // the tool only shows
        EXPECT_EQ(tooltipOf(GTK_WIDGET(spin)), field.tooltip);
        EXPECT_EQ(tableCellOf(GTK_WIDGET(spin)).top, guint(field.row));
        if (field.unit) {
            GtkWidget* unit = named(field.unit);
            EXPECT_EQ(labelTextOf(unit), "mm");
            // Left attach 2 is the third column, and the unit must start in the same row as its
            // field.
            EXPECT_EQ(tableCellOf(unit).left, 2u);
            EXPECT_EQ(tableCellOf(unit).top, guint(field.row));
            EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(unit)), GTK_JUSTIFY_LEFT);
        }
    }
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("cancelbutton9")),
              GTK_RESPONSE_CANCEL);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("okbutton9")), GTK_RESPONSE_OK);
}

TEST_F(ToolElevLayoutGui, HeightsTakeAnyTextAndKeepTheirBounds) {
    // Keys are sent to the dialog, so it has to be on the screen and the field focused before the
    // first one.
    show();
    GtkWidget* approach = named("approach_spinbutton");
    gtk_widget_grab_focus(approach);
    // The end position -1 means up to the end of the text. Without clearing it, the starting value
    // would stay around the typed letters.
    gtk_editable_delete_text(GTK_EDITABLE(approach), 0, -1);
    for (guint key : {GDK_a, GDK_b, GDK_1}) {
        ASSERT_TRUE(testsupport::sendKey(dialog_, key));
    }
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(approach)), "ab1");  // not numeric: letters stay

    // The lowest allowed value itself must be accepted, not rounded or moved up.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(approach), -10000);
    EXPECT_EQ(valueOf("approach_spinbutton"), -10000);
    for (const char* height : {"clearance_spinbutton", "depth_spinbutton"}) {
        GtkSpinButton* spin = GTK_SPIN_BUTTON(named(height));
        // The adjustment clamps what it is given to its bounds, so -1 becomes 0 instead of being
        // refused and leaving the starting 1.
        gtk_spin_button_set_value(spin, -1);
        EXPECT_EQ(valueOf(height), 0) << height;
        // A step back from 0 would reach -0.1 and is held at 0. If wrapping were on, the same step
        // would jump to the upper bound, 10000.
        gtk_spin_button_spin(spin, GTK_SPIN_STEP_BACKWARD, 0.1);
        EXPECT_EQ(valueOf(height), 0) << height;  // no wrap round to the top
    }
    EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(ToolElevLayoutGui, ItsScreenshotAndDumpAreSaved) {
    EXPECT_TRUE(testsupport::saveDialogLayout(dialog_));
}
