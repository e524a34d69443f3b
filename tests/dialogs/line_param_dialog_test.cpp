// The line parameters dialog read back from the live tree under Xvfb: the nine rows, the spin buttons'
// bounds and wrapping as the arrows meet them, the compensation side's group, the responses, and a tool
// number typed out of range.
#include <gtest/gtest.h>

#include "dialogs/line_param_dialog.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/dialogs/registered_names.h"

#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::tableCellOf;

namespace {

// Checks the line parameters dialog against a table of its eight spin buttons and against literal
// positions, labels and responses. The same table supplies names for the registration test and
// bounds for the test of the starting state, so a changed field is edited there once. The
// remaining tests operate the widgets: arrows at the bounds, a typed number committed with Return,
// and a click in the radio group. Only the typing test shows the dialog itself, because keys need
// a focused field.
const struct {
    const char* name;
    // These are compared exactly with the adjustment's doubles, so the long lower bound of the
    // speeds cannot be shortened to 0.001.
    double value, lower, upper, step;
    // Decimals shown in the field; the stored value may be finer than the text.
    guint digits;
    bool numeric, wrap;
} kSpins[] = {
    {"tool_spinbutton", 1, 1, 5, 1, 0, true, true},
    {"speed_spinbutton", 10, 0.0010000000475, 200, 1, 2, true, true},
    {"depth_spinbutton", 0, 0, 10000, 1, 3, true, false},
    {"npass_spinbutton", 1, 0, 10, 1, 0, true, true},
    {"coordsys_spinbutton", 54, 54, 59, 1, 0, false, false},
    {"radius_spinbutton", 0, 0, 1000, 0.1, 4, true, false},
    {"entry_spinbutton", 10, 0.0010000000475, 200, 1, 2, true, true},
    {"pause_spinbutton", 0, 0, 1000000, 1, 0, true, true},
};

}  // namespace

class LineParamLayoutGui : public OperatingDialogTest<create_line_param_dialog> {
  protected:
    // Reads the committed value, which can differ from the text while a number is being typed.
    double valueOf(const char* spin) { return gtk_spin_button_get_value(GTK_SPIN_BUTTON(named(spin))); }

    bool isActive(const char* name) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named(name))); }
};

TEST_F(LineParamLayoutGui, NineRowsOfFieldsUnderTheTitle) {
    std::vector<std::string> names = {"line_param_dialog", "dialog_vbox12",      "dialog_action_area12",
                                      "left_radiobutton",  "center_radiobutton", "right_radiobutton",
                                      "units1_label",      "units2_label",       "cancelbutton7",
                                      "okbutton7"};
    // Adds the eight spin buttons to the ten names above, so 18 names are looked up.
    for (const auto& spin : kSpins) {
        names.push_back(spin.name);
    }
    EXPECT_EQ(unregisteredNames(dialog_, names), std::vector<std::string>{});
    // This dialog stores no tooltips object, so null is the expected answer.
    EXPECT_EQ(g_object_get_data(G_OBJECT(dialog_), "tooltips"), nullptr);
    EXPECT_EQ(g_slist_length(gtk_accel_groups_from_object(G_OBJECT(dialog_))), 0u);
    EXPECT_EQ(checkDialogLayout(lineParamDialogLayout()), std::vector<std::string>{});

    ASSERT_TRUE(GTK_IS_DIALOG(dialog_));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Line Parameters");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(dialog_)), GDK_WINDOW_TYPE_HINT_DIALOG);

    // The unit labels read their own names until the creator puts the length unit there.
    EXPECT_EQ(labelTextOf(named("units1_label")), "units1_label");
    EXPECT_EQ(labelTextOf(named("units2_label")), "units2_label");
    // Row 3 is the milling depth and row 7 the tool radius, the two rows that have a unit label
    // beside the field.
    EXPECT_EQ(tableCellOf(named("units1_label")).top, 3u);
    EXPECT_EQ(tableCellOf(named("units2_label")).top, 7u);
    // The radio buttons share a box, and that box is the child of the table. Its right edge of 3
    // is exclusive, so it covers columns 1 and 2.
    GtkWidget* sides = named("left_radiobutton")->parent;
    const testsupport::TableCell sideCell = tableCellOf(sides);
    EXPECT_EQ(sideCell.left, 1u);
    EXPECT_EQ(sideCell.right, 3u);
    EXPECT_EQ(sideCell.top, 6u);
    EXPECT_EQ(sideCell.xOptions, GTK_FILL);
    EXPECT_EQ(sideCell.yOptions, GTK_FILL);

    GtkWidget* form = sides->parent;
    guint rows, columns;
    g_object_get(form, "n-rows", &rows, "n-columns", &columns, nullptr);
    EXPECT_EQ(rows, 10u);
    EXPECT_EQ(columns, 3u);
    // Indexed by table row, with the title in row 0, so moving a row in the dialog means moving
    // its text here.
    const char* rowLabels[] = {"Line Parameters:",   "Tool:",        "Speed:",
                               "Milling depth:",     "N Passes:",    "Coordinate System:",
                               "Compensation Side:", "Tool Radius:", "Z Entry Speed:",
                               "Tool entry pause:"};
    GList* children = gtk_container_get_children(GTK_CONTAINER(form));
    int found = 0;
    for (GList* child = children; child; child = child->next) {
        GtkWidget* widget = GTK_WIDGET(child->data);
        const testsupport::TableCell cell = tableCellOf(widget);
        // Column 0 holds the title and the row names; the condition leaves out the unit labels,
        // which are labels too.
        if (GTK_IS_LABEL(widget) && cell.left == 0) {
            EXPECT_EQ(labelTextOf(widget), rowLabels[cell.top]);
            EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(widget)),
                      cell.top == 0 ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
            ++found;
        }
    }
    // GTK hands over a new list that the caller frees, while the widgets in it still belong to the
    // table.
    g_list_free(children);
    // One title and nine row names; the count also catches a missing label, which the loop would
    // simply not meet.
    EXPECT_EQ(found, 10);

    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("okbutton7")), GTK_RESPONSE_OK);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog_), named("cancelbutton7")),
              GTK_RESPONSE_CANCEL);
    // gtk_dialog_run returns these numbers, so a bare -5 or -6 in a caller means OK or Cancel.
    EXPECT_EQ(GTK_RESPONSE_OK, -5);
    EXPECT_EQ(GTK_RESPONSE_CANCEL, -6);
}

TEST_F(LineParamLayoutGui, SpinButtonsStartWithinTheirBounds) {
    for (const auto& s : kSpins) {
        SCOPED_TRACE(s.name);
        GtkSpinButton* spin = GTK_SPIN_BUTTON(named(s.name));
        GtkAdjustment* adjustment = gtk_spin_button_get_adjustment(spin);
        EXPECT_EQ(adjustment->value, s.value);
        EXPECT_EQ(adjustment->lower, s.lower);
        EXPECT_EQ(adjustment->upper, s.upper);
        EXPECT_EQ(adjustment->step_increment, s.step);
        EXPECT_EQ(adjustment->page_increment, 0);
        EXPECT_EQ(gtk_spin_button_get_digits(spin), s.digits);
        // GTK returns an integer flag, and the comparison with 0 turns it into a bool like the
        // table's.
        EXPECT_EQ(gtk_spin_button_get_numeric(spin) != 0, s.numeric);
        EXPECT_EQ(gtk_spin_button_get_wrap(spin) != 0, s.wrap);
        EXPECT_FALSE(gtk_spin_button_get_snap_to_ticks(spin));
    }
}

TEST_F(LineParamLayoutGui, TheArrowsWrapOrStopAtTheBounds) {
    // The cases that wrap start on the bound itself, because GTK stops at a bound before it wraps.
    // The number of passes goes from 10 to 0 and back from 0 to 10, while the coordinate system
    // stays at 59 or 54.
    const struct {
        const char* name;
        double from;
        GtkSpinType direction;
        double to;
    } cases[] = {
        {"tool_spinbutton", 5, GTK_SPIN_STEP_FORWARD, 1},
        {"tool_spinbutton", 1, GTK_SPIN_STEP_BACKWARD, 5},
        {"npass_spinbutton", 10, GTK_SPIN_STEP_FORWARD, 0},
        {"npass_spinbutton", 0, GTK_SPIN_STEP_BACKWARD, 10},
        {"coordsys_spinbutton", 59, GTK_SPIN_STEP_FORWARD, 59},
        {"coordsys_spinbutton", 54, GTK_SPIN_STEP_BACKWARD, 54},
        {"depth_spinbutton", 0, GTK_SPIN_STEP_BACKWARD, 0},
    };
    for (const auto& c : cases) {
        GtkSpinButton* spin = GTK_SPIN_BUTTON(named(c.name));
        gtk_spin_button_set_value(spin, c.from);
        // An increment of 0 makes GTK use the adjustment's own step, as a click on the arrow does.
        gtk_spin_button_spin(spin, c.direction, 0);
        EXPECT_EQ(gtk_spin_button_get_value(spin), c.to) << c.name << " from " << c.from;
    }

    // A speed never reaches 0: its smallest value shows as zero with two decimals.
    GtkSpinButton* speed = GTK_SPIN_BUTTON(named("speed_spinbutton"));
    gtk_spin_button_set_value(speed, 0);
    EXPECT_EQ(gtk_spin_button_get_value(speed), 0.0010000000475);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(speed)), "0.00");
    // Neither the arrows nor the values set above ran a project handler.
    EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(LineParamLayoutGui, ATypedToolNumberOutOfRangeIsClampedOnCommit) {
    show();
    GtkWidget* tool = named("tool_spinbutton");
    gtk_widget_grab_focus(tool);
    // The end position of -1 means the whole text. Without this the 9 would be added to the 1
    // already in the field.
    gtk_editable_delete_text(GTK_EDITABLE(tool), 0, -1);
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_9));
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_x));  // numeric: refused
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(tool)), "9");
    // Return commits the text: until then the field shows 9, and afterwards both value and text
    // are 5, the upper bound.
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Return));
    EXPECT_EQ(valueOf("tool_spinbutton"), 5);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(tool)), "5");
}

TEST_F(LineParamLayoutGui, ChoosingASideClearsTheOtherTwo) {
    // The left side is the choice as built, so the click on the right one has something to clear.
    EXPECT_TRUE(isActive("left_radiobutton"));
    EXPECT_FALSE(isActive("center_radiobutton"));
    EXPECT_FALSE(isActive("right_radiobutton"));
    gtk_button_clicked(GTK_BUTTON(named("right_radiobutton")));
    EXPECT_FALSE(isActive("left_radiobutton"));
    EXPECT_FALSE(isActive("center_radiobutton"));
    EXPECT_TRUE(isActive("right_radiobutton"));
    for (const char* side : {"left_radiobutton", "center_radiobutton", "right_radiobutton"}) {
        // With underlines in use, an underscore in the caption marks the mnemonic letter instead
        // of being shown.
        EXPECT_TRUE(gtk_button_get_use_underline(GTK_BUTTON(named(side))));
    }
}

TEST_F(LineParamLayoutGui, ItsScreenshotAndDumpAreSaved) {
    // Passes when saving succeeds; the saved picture and dump are not compared with anything here.
    EXPECT_TRUE(testsupport::saveDialogLayout(dialog_));
}
