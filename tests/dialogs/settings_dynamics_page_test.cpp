// Page 3 of the settings dialog, "Dynamics", read back from the live tree under Xvfb: the six frames,
// the X, Y and Z frames made from one template, which spin buttons call the speed handler, the curves'
// and edit buttons' handlers, the rulers, how arrows, typing and bounds treat the spin buttons, and
// screenshots.
#include <gtest/gtest.h>

#include "tests/dialogs/settings_page_fixture.h"

#include <set>
#include <string>
#include <vector>

using settings_page::spinButtonsIn;
using settings_page::titleAround;
using testsupport::widgetName;

namespace {

// Listed in the order framesOf() returns the frames, because the tests compare by index. Entries 1
// to 3 must stay X, Y, Z for the axis arithmetic below, and entries 4 and 5 must stay the two
// rotary frames.
const char* const kDynamicsFrameTitles[] = {
    "Velocity:",
    "X/U Axis:",
    "Y Axis:",
    "Z Axis:",
    "Tool orientation C Axis:",
    "Rotation A/B Axis (available with Vect. Blending Interpolator):",
};

// The page's connections in the order they are made: "changed" rows of the speed inputs, and each
// axis's curve and edit button among its own.
const std::vector<std::string> kConnections = {
    "home_speed_spinbutton changed",
    "start_speed_spinbutton changed",
    "stop_speed_spinbutton changed",
    "manual_speed_spinbutton changed",
    "home_rot_rel_speed_spinbutton changed",
    "rapids_start_speed_spinbutton changed",
    "rapids_stop_speed_spinbutton changed",
    "x_max_speed_rpm_spinbutton changed",
    "x_torque_freq_curve expose_event",
    "edit_x_ft_table_button clicked",
    "x_resonance_freq_spinbutton changed",
    "x_resonance_bandwidth_spinbutton changed",
    "y_max_speed_rpm_spinbutton changed",
    "y_torque_freq_curve expose_event",
    "edit_y_ft_table_button clicked",
    "y_resonance_freq_spinbutton changed",
    "y_resonance_bandwidth_spinbutton changed",
    "z_max_speed_rpm_spinbutton changed",
    "z_torque_freq_curve expose_event",
    "edit_z_ft_table_button clicked",
    "z_resonance_freq_spinbutton changed",
    "z_resonance_bandwidth_spinbutton changed",
};

}  // namespace

// Adds a way to ask which handlers one action called. The recorder keeps a growing list, so a test
// takes callsSoFar() before the action and passes it to handlersSince() afterwards.
class SettingsLayoutDynamicsGui : public SettingsPageTest {
  protected:
    std::size_t callsSoFar() { return recorder_.calls().size(); }
    // The handlers recorded since the count.
    std::vector<std::string> handlersSince(std::size_t count) {
        // Copies the handler names from index count to the end, oldest first. The result is empty
        // when nothing was called, and a handler called twice appears twice.
        std::vector<std::string> names;
        for (std::size_t i = count; i < recorder_.calls().size(); ++i) {
            names.push_back(recorder_.calls()[i].handler);
        }
        return names;
    }
};

TEST_F(SettingsLayoutDynamicsGui, SixFramesAndNoWidgetNamedAfterU) {
    const std::vector<GtkWidget*> frames = settings_page::framesOf(named("vbox5"));
    // Stops the test on a wrong count, since the loop below indexes the titles by frame number.
    ASSERT_EQ(frames.size(), std::size(kDynamicsFrameTitles));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(settings_page::frameTitle(frames[i]), kDynamicsFrameTitles[i]);
        EXPECT_FALSE(gtk_label_get_use_markup(GTK_LABEL(gtk_frame_get_label_widget(GTK_FRAME(frames[i])))));
    }
    for (GtkWidget* widget : testsupport::widgetAndDescendants(named("vbox5"))) {
        // rfind with position 0 returns 0 only for a name that begins with "u_". A name such as
        // "units27_label" gives npos and passes.
        EXPECT_NE(widgetName(widget).rfind("u_", 0), 0u) << widgetName(widget);
    }
    // The rotary frames have speeds and accelerations only.
    for (std::size_t i = 4; i < frames.size(); ++i) {
        for (GtkWidget* widget : testsupport::widgetAndDescendants(frames[i])) {
            // A spin button is itself a GtkEntry, so plain entries are told apart by the second
            // check. Check and toggle buttons count as buttons here too.
            EXPECT_FALSE(GTK_IS_DRAWING_AREA(widget) || GTK_IS_RULER(widget) || GTK_IS_BUTTON(widget) ||
                         (GTK_IS_ENTRY(widget) && !GTK_IS_SPIN_BUTTON(widget)))
                << widgetName(widget);
        }
    }
    for (const char* axis : {"x", "y", "z"}) {
        for (const std::string& name :
             {std::string(axis) + "_max_speed_entry", std::string(axis) + "_torque_freq_curve",
              "edit_" + std::string(axis) + "_ft_table_button"}) {
            // The axis letter picks the title: "x" gives 1 + 0, "X/U Axis:", and "z" gives 1 + 2,
            // "Z Axis:". This catches a widget of one axis placed in another axis's frame.
            EXPECT_EQ(titleAround(named(name)), kDynamicsFrameTitles[1 + (axis[0] - 'x')]) << name;
        }
    }
    EXPECT_EQ(titleAround(named("units27_label")), "Velocity:");
    EXPECT_EQ(titleAround(named("units28_label")), "Velocity:");
}

TEST_F(SettingsLayoutDynamicsGui, OnlyTheSixteenSpeedInputsCallTheSpeedHandler) {
    EXPECT_TRUE(recorder_.calls().empty());  // building set every value and called nothing
    std::set<std::string> calling;
    for (GtkWidget* widget : spinButtonsIn(named("vbox5"))) {
        GtkSpinButton* field = GTK_SPIN_BUTTON(widget);
        const GtkAdjustment* range = gtk_spin_button_get_adjustment(field);
        const std::size_t before = callsSoFar();
        // The new value has to differ from the present one, or the text stays the same and no
        // "changed" is emitted. A field already at its upper bound therefore goes to the lower
        // one, and any other goes to the upper: x_max_acc_spinbutton goes from 5 to 50.
        gtk_spin_button_set_value(field, range->value == range->upper ? range->lower : range->upper);
        const std::vector<std::string> handlers = handlersSince(before);
        if (!handlers.empty()) {
            // Comparing with a list of one also fails when a single change calls the handler
            // twice.
            EXPECT_EQ(handlers, std::vector<std::string>{"on_turn_dist_spinbutton_changed"})
                << widgetName(widget);
            calling.insert(widgetName(widget));
        }
    }
    std::set<std::string> speedInputs;
    for (const std::string& connection : kConnections) {
        // " changed" is 8 characters, so "home_speed_spinbutton changed" leaves its first 21, the
        // widget's name. " clicked" is just as long, which is why the text is compared and not
        // only the length.
        if (connection.size() > 8 && connection.compare(connection.size() - 8, 8, " changed") == 0) {
            speedInputs.insert(connection.substr(0, connection.size() - 8));
        }
    }
    // Seven in the Velocity part of the list plus three for each of the three axes.
    EXPECT_EQ(speedInputs.size(), 16u);
    // Equal sets check both directions: no listed input stays silent, and no other spin button of
    // the page calls the handler.
    EXPECT_EQ(calling, speedInputs);

    // The connection table holds them in that order.
    std::vector<std::string> onThisPage;
    // Held in a variable so that it outlives the loop over its rows.
    const DialogLayout layout = settingsDialogLayout();
    for (const SignalRow& row : layout.signals()) {
        GtkWidget* widget = named(row.widget);
        // Rows for widgets outside this page are skipped, and the rest keep the table's order. The
        // text is compared as the rows spell it, "expose_event" with an underscore, though GLib
        // takes either form when emitting.
        if (widget && gtk_widget_is_ancestor(widget, named("vbox5"))) {
            onThisPage.push_back(row.widget + std::string(" ") + row.signal);
        }
    }
    EXPECT_EQ(onThisPage, kConnections);
}

TEST_F(SettingsLayoutDynamicsGui, EachCurveIsDrawnAndEditedThroughItsHandlers) {
    const struct {
        const char* axis;
        double frequencyAt, torqueAt;
    } rulers[] = {{"x", 940.984, 2.65}, {"y", 102.606, 0.0497512}, {"z", 260.417, 18.8}};
    for (const auto& axis : rulers) {
        SCOPED_TRACE(axis.axis);
        const std::string prefix = axis.axis;
        // Only the type is filled in. The recorder stands in for the drawing handler, so the
        // zeroed window and area are not drawn to.
        GdkEventExpose expose{};
        expose.type = GDK_EXPOSE;
        gboolean handled = FALSE;
        std::size_t before = callsSoFar();
        // The signal returns a boolean, so the emission needs a place to store it after its
        // arguments.
        g_signal_emit_by_name(named(prefix + "_torque_freq_curve"), "expose-event", &expose, &handled);
        EXPECT_EQ(handlersSince(before), std::vector<std::string>{"on_torque_freq_curve_expose_event"});
        // Counted afresh, or the expose call above would show up among the click's handlers.
        before = callsSoFar();
        gtk_button_clicked(GTK_BUTTON(named("edit_" + prefix + "_ft_table_button")));
        EXPECT_EQ(handlersSince(before), std::vector<std::string>{"on_edit_ft_table_button_clicked"});

        gdouble lower, upper, position, maxSize;
        gtk_ruler_get_range(GTK_RULER(named(prefix + "_freq_torque_hruler")), &lower, &upper, &position,
                            &maxSize);
        EXPECT_EQ((std::vector<double>{lower, upper, position, maxSize}),
                  (std::vector<double>{0, 3000, axis.frequencyAt, 3000}));
        gtk_ruler_get_range(GTK_RULER(named(prefix + "_freq_torque_vruler")), &lower, &upper, &position,
                            &maxSize);
        // The vertical ruler runs from 10 down to 0, so its lower value is the larger one.
        EXPECT_EQ((std::vector<double>{lower, upper, position, maxSize}),
                  (std::vector<double>{10, 0, axis.torqueAt, 10}));
        GtkWidget* curve = named(prefix + "_torque_freq_curve");
        EXPECT_EQ(curve->parent, named(prefix + "_freq_torque_hruler")->parent);
    }
    gint width, height;
    // Reads the size that was requested, not the one allocated, so the result does not depend on
    // the window's size.
    gtk_widget_get_size_request(named("y_torque_freq_curve")->parent, &width, &height);
    EXPECT_EQ(width, 318);
    EXPECT_EQ(height, 218);
}

TEST_F(SettingsLayoutDynamicsGui, SpinButtonsStopAtTheirBoundsAndNoneWraps) {
    const struct {
        const char* name;
        double value;
    } starts[] = {
        {"z_max_acc_spinbutton", 5.2},         {"x_max_acc_spinbutton", 5},
        {"z_max_decel_spinbutton", 8},         {"x_resonance_freq_spinbutton", 500},
        {"y_resonance_freq_spinbutton", 3000}, {"z_resonance_freq_spinbutton", 3000},
        {"max_diameter_spinbutton", 80},
    };
    // Read before the key steps below overwrite some of these fields.
    for (const auto& start : starts) {
        EXPECT_EQ(valueOf(start.name), start.value) << start.name;
    }
    show();
    // Each row gives a field, its starting value, a key and the value expected after it. A field
    // at a bound stays there, as 50 does on Up, while 9999.9 still reaches 10000.
    expectKeySteps({
        {"home_rot_rel_speed_spinbutton", 0.1, GDK_Down, 0.1},
        {"home_rot_rel_speed_spinbutton", 5, GDK_Page_Up, 5},
        {"home_rot_rel_speed_spinbutton", 5, GDK_Page_Down, 5},
        {"max_diameter_speed_spinbutton", 30, GDK_Up, 30.1, "30.100"},  // rounded to its 3 digits
        {"z_max_acc_spinbutton", 0.1, GDK_Down, 0.1},
        {"z_max_decel_spinbutton", 0.1, GDK_Down, 0.1},
        {"x_max_acc_spinbutton", 0, GDK_Down, 0},
        {"y_max_decel_spinbutton", 0, GDK_Down, 0},
        {"x_max_acc_spinbutton", 50, GDK_Up, 50},
        {"c_max_acc_spinbutton", 9999.9, GDK_Up, 10000},
        {"c_max_decel_spinbutton", 10000, GDK_Up, 10000},
        {"home_speed_spinbutton", 10000, GDK_Up, 10000},
        {"x_max_speed_rpm_spinbutton", 1, GDK_Down, 1},
        {"y_resonance_bandwidth_spinbutton", 100, GDK_Up, 100},
        {"min_diameter_spinbutton", 0.01, GDK_Down, 0.01},
        {"manual_speed_spinbutton", 5, GDK_Page_Up, 15},
    });
    // Explains the two page steps above: with an increment of 0, Page Up and Page Down leave 5
    // unchanged although it is not at the lower bound.
    EXPECT_EQ(gtk_spin_button_get_adjustment(spin("home_rot_rel_speed_spinbutton"))->page_increment, 0);
    for (GtkWidget* widget : spinButtonsIn(named("vbox5"))) {
        // With wrapping on, Up at the upper bound would jump to the lower one. The key steps try
        // only some fields, so this covers every spin button on the page.
        EXPECT_FALSE(gtk_spin_button_get_wrap(GTK_SPIN_BUTTON(widget))) << widgetName(widget);
        EXPECT_TRUE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(widget))) << widgetName(widget);
    }
}

TEST_F(SettingsLayoutDynamicsGui, TheSpeedEntriesAndTheSpinButtonsRefuseWhatTheyCannotHold) {
    show();
    for (const char* axis : {"x", "y", "z"}) {
        const std::string entry = axis + std::string("_max_speed_entry");
        EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(named(entry))));
        focusAtEnd(entry);
        // Digits are typed, so a refusal comes from the entry being read-only and not from a
        // filter on letters. The keys go to whichever widget has the focus, hence the focusAtEnd()
        // before.
        type("12");
        EXPECT_STREQ(textOf(entry), "") << entry;
    }
    for (GtkWidget* widget : spinButtonsIn(named("vbox5"))) {
        expectLettersRefused(widgetName(widget));
    }
    // A typed number outside the range ends at the nearer bound: "99" becomes 50 and "0" becomes
    // 0.1.
    expectTypedValues({
        {"x_max_acc_spinbutton", "99", 50},
        {"z_max_decel_spinbutton", "0", 0.1},
        {"home_rot_rel_speed_spinbutton", "0", 0.1},
        {"c_max_speed_rpm_spinbutton", "0", 1},
        {"a_max_speed_rpm_spinbutton", "20000", 10000},
        {"y_resonance_bandwidth_spinbutton", "500", 100},
    });
}

TEST_F(SettingsLayoutDynamicsGui, ThePageIsSavedAsScreenshotsFromTopToBottom) {
    // The number of screenshots is left open, but at least one must be saved.
    EXPECT_GE(savePageScreens(3, "settings_dialog_dynamics"), 1);
}
