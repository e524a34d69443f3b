// The vision settings dialog read back from the live tree under Xvfb: its names and texts byte for
// byte, the one connection, the responses, typing into its fields, the limits of the spin buttons of
// the vision, shared working area and 3D view dialogs, and its screenshot.
#include <gtest/gtest.h>

#include "dialogs/shared_workarea_dialog.h"
#include "dialogs/view_3d_dialog.h"
#include "dialogs/vision_settings_dialog.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/support/dialogs/widget_readers.h"

#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::tooltipOf;
using testsupport::widgetName;

namespace {

using testsupport::spinValue;

}  // namespace

class VisionDialogLayoutGui : public OperatingDialogTest<create_vision_settings_dialog> {};

TEST_F(VisionDialogLayoutGui, EveryWidgetIsRegisteredUnderItsOwnNameAndOnlyTheCloseRequestIsConnected) {
    // An empty list means that the layout description has no complaint; the checks below then read
    // the built widgets themselves.
    EXPECT_EQ(checkDialogLayout(visionSettingsDialogLayout()), std::vector<std::string>{});
    EXPECT_EQ(buildWarnings_, std::vector<std::string>{});
    const std::vector<GtkWidget*> widgets = testsupport::namedWidgets(dialog_);
    EXPECT_EQ(widgets.size(), 34u);
    for (GtkWidget* widget : widgets) {
        EXPECT_EQ(named(widgetName(widget)), widget) << widgetName(widget);
    }
    // The loop above accepts whatever names the tree has; this list pins the ones that must exist,
    // so a renamed field fails here even if the count stays at 34.
    for (const char* name :
         {"vision_settings_dialog", "dialog_vbox13", "dialog_action_area13", "enable_checkbutton",
          "autostart_checkbutton", "tool_spinbutton", "command_entry", "working_z_spinbutton",
          "x_offset_spinbutton", "y_offset_spinbutton", "scale_spinbutton", "length_spinbutton",
          "height_spinbutton", "output_spinbutton", "cancelbutton8", "okbutton8"}) {
        EXPECT_EQ(widgetName(named(name)), name);
    }
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog_), "tooltips")));
    EXPECT_EQ(gtk_accel_groups_from_object(G_OBJECT(dialog_)), nullptr);
    // The whole list is compared, so a handler added to OK or Cancel fails the test. Those two
    // buttons act through their dialog responses, checked below.
    EXPECT_EQ(connections(),
              (std::vector<testsupport::Connection>{{"vision_settings_dialog", "delete-event"}}));

    GtkDialog* dialog = GTK_DIALOG(dialog_);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Vision Settings:");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    EXPECT_FALSE(gtk_dialog_get_has_separator(dialog));
    EXPECT_EQ(gtk_dialog_get_response_for_widget(dialog, named("cancelbutton8")), GTK_RESPONSE_CANCEL);
    EXPECT_EQ(gtk_dialog_get_response_for_widget(dialog, named("okbutton8")), GTK_RESPONSE_OK);
    EXPECT_FALSE(GTK_WIDGET_HAS_DEFAULT(named("okbutton8")));
}

TEST_F(VisionDialogLayoutGui, ItsRowsReadAsTheCatalogueHasThem) {
    // The table is found as the parent of a field known to lie in it.
    GtkWidget* form = named("enable_checkbutton")->parent;
    const char* const rows[] = {
        "Vision Settings:",
        "Automatic target location:",
        "Auto start:",
        "Target tool number:",
        "Capture/locate command:",
        "Camera working Z:",
        "Camera X Offset:",
        "Camera Y Offset:",
        "Camera Scale:",
        "Image Length:",
        "Image Heigtht:",
        "Enable Camera Output:",
    };
    // The array index is the table row, so inserting or moving a row shifts all the texts after
    // it. Row 0 holds the heading.
    for (guint row = 0; row < std::size(rows); ++row) {
        EXPECT_EQ(labelInCell(form, 0, row), rows[row]) << row;
    }
    // Working Z, the two offsets and the image length and height are lengths and carry a unit; its
    // two trailing spaces are part of the expected text.
    for (guint row : {5u, 6u, 7u, 9u, 10u}) {
        EXPECT_EQ(labelInCell(form, 2, row), "mm  ") << row;
    }
    // The scale in row 8 stands between rows with a unit but has none itself, like the tool number
    // and the output.
    for (guint row : {2u, 3u, 4u, 8u, 11u}) {
        EXPECT_EQ(labelInCell(form, 2, row), "") << row;
    }
    EXPECT_EQ(testsupport::captionOf(named("autostart_checkbutton")),
              "Automatic program start after successfull target location");
    EXPECT_EQ(tooltipOf(named("length_spinbutton")), "Calibrated image lenght");
    EXPECT_EQ(tooltipOf(named("tool_spinbutton")), "Select lines with this tool for targer location");
    // The check buttons and the tool number keep their own width; the other fields take the rest.
    for (const char* name : {"enable_checkbutton", "autostart_checkbutton", "tool_spinbutton"}) {
        EXPECT_EQ(testsupport::tableCellOf(named(name)).xOptions, GTK_FILL) << name;
    }
    // GTK_EXPAND is what makes the entry's column take the spare width; with GTK_FILL alone a
    // field only fills the cell it is given.
    EXPECT_EQ(testsupport::tableCellOf(named("command_entry")).xOptions, GTK_EXPAND | GTK_FILL);
}

// The limits of the settings dialogs' spin buttons: what a value set, or an arrow, leaves in each.
TEST_F(VisionDialogLayoutGui, EachSpinButtonOfTheSettingsDialogsKeepsItsRange) {
    // Two more windows are built beside the fixture's own, so that one table can cover the spin
    // buttons of all three.
    GtkWidget* shared = buildRecorded(create_shared_workarea_dialog, built_);
    GtkWidget* view = buildRecorded(create_view_3d_dialog, built_);
    enum Turn { kSet, kUp, kDown };
    // A case sets start, makes at most one step, and expects reads. The output and wa_id fields
    // wrap: 256 and a step up gives 0, and 0 and a step down gives 256. The others stop at the
    // limit, as share_percent does at 80. A kSet case tests clamping alone: 300 in the output
    // field becomes 256.
    const struct {
        GtkWidget* window;
        const char* field;
        double start;
        Turn turn;
        double reads;
    } cases[] = {
        {dialog_, "output_spinbutton", 256, kUp, 0},
        {dialog_, "output_spinbutton", 0, kDown, 256},
        {dialog_, "output_spinbutton", 300, kSet, 256},
        {dialog_, "scale_spinbutton", 0, kSet, 0.00999999977648},
        {dialog_, "scale_spinbutton", 0.00999999977648, kDown, 0.00999999977648},
        {dialog_, "scale_spinbutton", 1000, kSet, 100},
        {dialog_, "length_spinbutton", 0, kSet, 1},
        {dialog_, "length_spinbutton", 2000, kSet, 1000},
        {dialog_, "height_spinbutton", -5, kSet, 1},
        {dialog_, "height_spinbutton", 1000, kUp, 1000},
        {dialog_, "working_z_spinbutton", -10000, kSet, -10000},
        {dialog_, "working_z_spinbutton", -20000, kSet, -10000},
        {dialog_, "x_offset_spinbutton", -10000, kSet, -10000},
        {dialog_, "y_offset_spinbutton", -10000, kDown, -10000},
        {dialog_, "tool_spinbutton", 41, kSet, 40},
        {dialog_, "tool_spinbutton", 0, kDown, 0},
        {shared, "wa_id_spinbutton", 1, kUp, 0},
        {shared, "wa_id_spinbutton", 0, kDown, 1},
        {shared, "wa_id_spinbutton", 5, kSet, 1},
        {shared, "share_percent_spinbutton", 10, kSet, 20},
        {shared, "share_percent_spinbutton", 80, kUp, 80},
        {shared, "share_percent_spinbutton", 20, kDown, 20},
        {shared, "x_minus_ext_spinbutton", -1, kSet, 0},
        {shared, "y_plus_ext_spinbutton", 10001, kSet, 10000},
        {shared, "x_plus_ext_spinbutton", 0, kDown, 0},
        {shared, "y_minus_ext_spinbutton", 1.5, kSet, 1.5},
        {view, "interleave_spinbutton", 0, kSet, 1},
        {view, "interleave_spinbutton", 101, kSet, 100},
        {view, "interleave_spinbutton", 1, kDown, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.start));
        GtkSpinButton* spin = GTK_SPIN_BUTTON(lookup_widget(c.window, c.field));
        // Setting the value clamps it already, so a start outside the range never reaches the step
        // below. The kUp and kDown cases start at a limit, where wrapping and stopping differ.
        gtk_spin_button_set_value(spin, c.start);
        if (c.turn != kSet) {
            gtk_spin_button_spin(spin, c.turn == kUp ? GTK_SPIN_STEP_FORWARD : GTK_SPIN_STEP_BACKWARD, 1);
        }
        // The comparison is exact, which is why the scale cases spell out 0.00999999977648: the
        // lower limit lies just below 0.01, and 0.01 itself would not match.
        EXPECT_EQ(spinValue(GTK_WIDGET(spin)), c.reads);
    }
    // The stored limit and the text differ: with five digits, 0.00999999977648 is shown rounded as
    // 0.01000.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(named("scale_spinbutton")), 0);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(named("scale_spinbutton"))), "0.01000");
    // Three digits let these fields show fractions such as the 1.5 set above, while the percentage
    // shows whole numbers.
    for (const char* name : {"x_minus_ext_spinbutton", "x_plus_ext_spinbutton", "y_minus_ext_spinbutton",
                             "y_plus_ext_spinbutton"}) {
        EXPECT_EQ(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(lookup_widget(shared, name))), 3u) << name;
    }
    EXPECT_EQ(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(lookup_widget(shared, "share_percent_spinbutton"))),
              0u);
}

TEST_F(VisionDialogLayoutGui, TheToolNumberTakesLettersButCommitsANumberWithinItsRange) {
    show();
    GtkWidget* tool = named("tool_spinbutton");
    // Not numeric means that the field lets letters through while typing; the number is only made
    // when the text is committed.
    EXPECT_FALSE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(tool)));
    // The commit reads the number at the start of the text and clamps it to 0 to 40: "12x" gives
    // 12, "ab" has no number and gives 0, "99" gives 40 and "-5" gives 0.
    const struct {
        const char* typed;
        double committed;
    } cases[] = {{"ab", 0}, {"12x", 12}, {"99", 40}, {"-5", 0}, {"7", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without clearing, the typed characters would join the text left by the case before.
        gtk_entry_set_text(GTK_ENTRY(tool), "");
        typeInto(tool, c.typed);
        // Checked before the update, since committing rewrites the text from the clamped value.
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(tool)), c.typed);
        // The update parses the text and stores the value; until then the adjustment still holds
        // the old one.
        gtk_spin_button_update(GTK_SPIN_BUTTON(tool));
        EXPECT_EQ(spinValue(tool), c.committed);
    }
    // A numeric field refuses the letters, and clamps what it took on commit.
    GtkWidget* length = named("length_spinbutton");
    gtk_entry_set_text(GTK_ENTRY(length), "");
    // The "e" is refused and the digits around it stay, leaving 50000, which the commit clamps to
    // 1000. Had the "e" been accepted, the text would read as 5 times ten to the power 0, that is
    // 5, so the two outcomes cannot be confused.
    typeInto(length, "5e0000");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(length)), "50000");
    gtk_spin_button_update(GTK_SPIN_BUTTON(length));
    EXPECT_EQ(spinValue(length), 1000);
}

TEST_F(VisionDialogLayoutGui, ItsLayoutIsSavedAsADumpBesideItsScreenshot) {
    ASSERT_TRUE(testsupport::saveDialogLayout(dialog_));
}
