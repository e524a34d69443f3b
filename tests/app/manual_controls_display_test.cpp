// The manual controls dialog's display: a small window standing for manual_controls_dialog under Xvfb,
// filled from a recording controller and read back from its live widgets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/manual_controls_display.h"
#include "app/manual_controls_display_table.h"
#include "app/work_area_frame_state.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "geometry/angles.h"
#include "geometry/path_point.h"
#include "tests/app/coordinate_display_fixture.h"

#include <string>
#include <vector>

namespace {

// The order matches the expected array of the first test, which pairs names and values by index:
// X, Y, Z, then A, B, C.
const char* const kMoveSpins[] = {"x_spinbutton", "y_spinbutton", "z_spinbutton",
                                  "a_spinbutton", "b_spinbutton", "c_spinbutton"};
const char* const kLabels[] = {"units1_label", "units2_label", "units3_label", "units4_label", "units5_label",
                               "units6_label", "z_label",      "a_label",      "b_label",      "c_label"};

// Radio buttons of one group, in order.
void addRadioGroup(apptest::NamedWidgets& widgets, const std::vector<const char*>& names) {
    // A null group starts a new radio group; GTK turns its first button on, so a check on a later
    // button shows that the display switched it.
    GSList* group = nullptr;
    for (const char* name : names) {
        GtkWidget* radio = gtk_radio_button_new_with_label(group, name);
        // The list is fetched again after each button, because joining a group puts the new button
        // at its head and the next one must join the whole list.
        group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
        widgets.push_back({name, radio});
    }
}

// Tests set the preferences and controller, call makeDialog, run the display function and read the
// widgets back. The three readers below look in dialog_, so makeDialog must come first.
class ManualControlsDisplayGui : public apptest::DisplayTest {
  protected:
    // The stand-in dialog with every widget the display fills, less the one named missing; speed_spinbutton
    // in m/min as the dialog's own.
    GtkWidget* makeDialog(const std::string& missing = "") {
        apptest::NamedWidgets widgets;
        for (const char* name : kLabels) {
            widgets.push_back({name, gtk_label_new("")});
        }
        for (const char* name : kMoveSpins) {
            // This compares text, since missing is a std::string; the default empty string leaves
            // no spin button out. Only the move spin buttons can be omitted this way.
            if (name != missing) {
                widgets.push_back({name, apptest::positionSpin()});
            }
        }
        // The range reaches far above the speeds typed in the tests, so a lower value read back
        // comes from the display's limits and not from the widget's own clamping.
        GtkWidget* speed = gtk_spin_button_new_with_range(0, 100000, 1);
        gtk_spin_button_set_digits(GTK_SPIN_BUTTON(speed), 3);
        widgets.push_back({"speed_spinbutton", speed});
        addRadioGroup(widgets, {"tool0_radiobutton", "tool1_radiobutton", "tool2_radiobutton",
                                "tool3_radiobutton", "tool4_radiobutton", "tool5_radiobutton"});
        addRadioGroup(widgets, {"head_up_radiobutton", "head_down_radiobutton"});
        addRadioGroup(widgets, {"tool_off_radiobutton", "tool_on_radiobutton", "tool_pulse_radiobutton"});
        widgets.push_back({"measure_point_button", gtk_button_new_with_label("Measure Point")});
        dialog_ = standIn(&g_manual_controls_dialog, "manual_controls_dialog", widgets);
        // Every widget starts visible, so one found invisible later was hidden by the code under
        // test.
        gtk_widget_show_all(dialog_);
        return dialog_;
    }
    bool visible(const char* name) { return GTK_WIDGET_VISIBLE(named(dialog_, name)); }
    bool active(const char* name) {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(named(dialog_, name)));
    }
    std::string label(const char* name) { return gtk_label_get_text(GTK_LABEL(named(dialog_, name))); }

    GtkWidget* dialog_ = nullptr;
};

TEST_F(ManualControlsDisplayGui, MoveCoordinatesShowDisplayUnitsAndDegrees) {
    prefs_->length_units = 25.4;
    makeDialog();
    PathPoint p;
    p.x = 254;
    p.y = -25.4;
    p.z = 12.7;
    p.a = kPi / 2;
    p.b = -kPi / 4;
    p.c = kPi;
    setManualMoveCoordinates(p);
    // Lengths are divided by length_units, so 254 / 25.4 gives 10 and 12.7 / 25.4 gives 0.5;
    // angles go from radians to degrees, so -kPi / 4 gives -45.
    const double expected[] = {10, -1, 0.5, 90, -45, 180};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(spinValue(dialog_, kMoveSpins[i]), expected[i], 1e-9) << kMoveSpins[i];
    }
}

TEST_F(ManualControlsDisplayGui, MoveCoordinatesLeaveAHiddenDialogAlone) {
    // Hiding the dialog leaves its children intact, so the spin button can still be read: 100
    // written by mistake would show up in place of 0.
    gtk_widget_hide(makeDialog());
    PathPoint p;
    p.x = 100;
    setManualMoveCoordinates(p);
    EXPECT_EQ(spinValue(dialog_, "x_spinbutton"), 0);
}

TEST_F(ManualControlsDisplayGui, MoveCoordinatesWithoutASpinButtonEndTheProgram) {
    // The threadsafe style runs the test again in a fresh process for the exit check, instead of
    // going on in a bare fork of a process that has used GTK.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    makeDialog("b_spinbutton");
    EXPECT_EXIT(setManualMoveCoordinates(PathPoint{}), testing::ExitedWithCode(1),
                "Cannot find manual move coord widgets !");
}

TEST_F(ManualControlsDisplayGui, WithoutTheBAxisItsRowIsHiddenAndTheRestFilled) {
    // Only the B axis is off, so the hidden row can have no other axis setting as its cause.
    prefs_->enable_mode_3d = prefs_->enable_a_axis = prefs_->enable_orient = true;
    prefs_->enable_b_axis = false;
    prefs_->length_units = 25.4;
    makeDialog();
    PathPoint head;
    head.x = 50.8;
    head.z = -25.4;
    head.a = kPi / 4;
    head.b = kPi / 2;
    head.c = -kPi / 2;
    controller_->setMachinePosition(head);
    controller_->currentTool = 3;
    // Tool 0 has output 7 and that output is on, while tool 3 is the current one; both
    // head_down_radiobutton and tool3_radiobutton are expected active below.
    controller_->tools[0].active = true;
    controller_->tools[0].outputs[0] = 7;
    controller_->driver->writeOutput(7, true);
    controller_->toolEnabled = true;
    controller_->tools[3].tangential = true;
    controller_->tools[3].symmetric = false;
    updateManualControls();

    for (const char* name : {"b_label", "b_spinbutton", "units5_label"}) {
        EXPECT_FALSE(visible(name)) << name;
    }
    for (const char* name : {"z_label", "z_spinbutton", "units3_label", "a_spinbutton", "c_spinbutton"}) {
        EXPECT_TRUE(visible(name)) << name;
    }
    EXPECT_NEAR(spinValue(dialog_, "x_spinbutton"), 2, 1e-9);
    EXPECT_NEAR(spinValue(dialog_, "z_spinbutton"), -1, 1e-9);
    EXPECT_NEAR(spinValue(dialog_, "a_spinbutton"), 45, 1e-9);
    EXPECT_NEAR(spinValue(dialog_, "c_spinbutton"), -90, 1e-9);
    EXPECT_EQ(label("units1_label"), "in");
    EXPECT_EQ(label("units6_label"), "Deg");
    EXPECT_EQ(label("c_label"), "C:");
    EXPECT_TRUE(active("tool3_radiobutton"));
    EXPECT_TRUE(active("head_down_radiobutton"));
    EXPECT_TRUE(active("tool_on_radiobutton"));
    EXPECT_FALSE(visible("tool_pulse_radiobutton"));
    // The global keeps the unconverted position, 50.8, while x_spinbutton shows 50.8 / 25.4 = 2.
    EXPECT_EQ(g_head_position.x, 50.8);
    // These two marks match tool 3's settings: tangential gives oriented, and not symmetric gives
    // not both sides.
    EXPECT_TRUE(g_head_tool_oriented);
    EXPECT_FALSE(g_head_tool_both_sides);
}

TEST_F(ManualControlsDisplayGui, ThePulseAndTheMeasureButtonFollowTheConfiguration) {
    struct Case {
        bool intensity;
        int intensity_axis;
        bool measuring;
        bool pulse_shown;
    };
    // The pulse needs intensity enabled and an axis that is not negative: axis 0 counts, -1 hides
    // it, and axis 2 does not help while intensity is off.
    const Case cases[] = {{true, 0, true, true}, {true, -1, false, false}, {false, 2, true, false}};
    for (const Case& c : cases) {
        prefs_->enable_intensity = c.intensity;
        prefs_->interp_intensity_axis = c.intensity_axis;
        prefs_->mat_thick_measuring_enabled = c.measuring;
        // Each case gets a new dialog with everything visible, so a button hidden by the case
        // before cannot pass for this one's result.
        makeDialog();
        updateManualControls();
        EXPECT_EQ(visible("tool_pulse_radiobutton"), c.pulse_shown) << c.intensity << c.intensity_axis;
        EXPECT_EQ(visible("measure_point_button"), c.measuring);
    }
}

TEST_F(ManualControlsDisplayGui, TheTypedSpeedStaysWithinTheManualSpeedAndTheToolLimit) {
    struct Case {
        double typed;  // m/min
        int tool;
        bool on;
        double shown;  // m/min
    };
    // manual_speed 5000 mm/s is 300 m/min; tool 2's limit 3000 mm/s is 180 m/min.
    const Case cases[] = {
        {300, 2, true, 180}, {300, 2, false, 300}, {60, 2, true, 60},
        {600, 0, true, 300}, {400, 1, true, 300},
    };
    prefs_->manual_speed = 5000;
    prefs_->tool_speed_limit[2] = 3000;
    // This is 360 m/min, above the manual speed's 300, so 400 typed with tool 1 on comes down to
    // 300: the lower of the two limits decides.
    prefs_->tool_speed_limit[1] = 6000;
    // Tool 2's limit counts only while the tool is on: 300 typed becomes 180 with it on and stays
    // 300 with it off, and 60 is under both limits and is kept.
    for (const Case& c : cases) {
        makeDialog();
        // The speed has to be typed before the update, which reads it from the spin button and
        // writes the limited value back.
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(named(dialog_, "speed_spinbutton")), c.typed);
        controller_->currentTool = c.tool;
        controller_->toolEnabled = c.on;
        updateManualControls();
        EXPECT_NEAR(spinValue(dialog_, "speed_spinbutton"), c.shown, 1e-9) << c.typed << " tool " << c.tool;
    }
}

TEST_F(ManualControlsDisplayGui, HidingARowTheTableLacksEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ManualControlsValues values;
    PathPoint head;
    std::vector<UIValue> table = manualControlsTable(values, head, QorControlPrefs());
    // Hiding works on the table alone, so no dialog is made here; the row's visible mark is read
    // back by name.
    hideManualControlsRow(table, "b_spinbutton");
    EXPECT_FALSE(table[size_t(findUIValue("b_spinbutton", table.data(), int(table.size())))].visible);
    EXPECT_EXIT(hideManualControlsRow(table, "w_spinbutton"), testing::ExitedWithCode(1),
                "UIValue 'w_spinbutton' not found");
}

}  // namespace
