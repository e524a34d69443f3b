// The manual controls window read back from the live tree under Xvfb: its registered names, the form
// rows and radio groups as built, its connections, keypad Enter and Escape, and its screenshot.
#include <gtest/gtest.h>

#include "dialogs/manual_controls_dialog.h"
#include "tests/dialogs/gone_flag.h"
#include "tests/dialogs/operating_dialog_fixture.h"
#include "tests/support/dialogs/widget_readers.h"

#include <string>
#include <vector>

using testsupport::labelTextOf;
using testsupport::widgetName;

namespace {

using testsupport::childNames;
using testsupport::isActive;

}  // namespace

// Checks the manual controls window as its builder leaves it and as keys and clicks change it. The
// fixture's SetUp builds it into dialog_ with its handlers recorded instead of run, and keeps the
// warnings of that moment in buildWarnings_. Tests look widgets up by name, read their state,
// compare the window's signal connections with an ordered list and then trigger them, watching
// recorder_. TearDown destroys the window after each test, so a test may hide it but must leave it
// alive.
class ManualControlsLayoutGui : public OperatingDialogTest<create_manual_controls_dialog> {};

TEST_F(ManualControlsLayoutGui, Its50WidgetsAndTheTooltipsAreRegisteredUnderTheirOwnNames) {
    EXPECT_EQ(checkDialogLayout(manualControlsDialogLayout()), std::vector<std::string>{});
    // The catcher lived just through the builder's run in SetUp, so these warnings come from
    // building and from nothing later.
    EXPECT_EQ(buildWarnings_, std::vector<std::string>{});
    const std::vector<GtkWidget*> widgets = testsupport::namedWidgets(dialog_);
    EXPECT_EQ(widgets.size(), 50u);
    for (GtkWidget* widget : widgets) {
        // A name holds one widget, so if two widgets shared a name, the lookup for one of them
        // would return the other and fail here.
        EXPECT_EQ(named(widgetName(widget)), widget) << widgetName(widget);
    }
    EXPECT_TRUE(GTK_IS_TOOLTIPS(g_object_get_data(G_OBJECT(dialog_), "tooltips")));
    EXPECT_EQ(g_slist_length(gtk_accel_groups_from_object(G_OBJECT(dialog_))), 1u);

    // A plain window beside the main window, never modal.
    ASSERT_TRUE(GTK_IS_WINDOW(dialog_) && !GTK_IS_DIALOG(dialog_));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_)), "Manual Controls:");
    EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog_)));
    gint width, height;
    // This is the size asked for at first; GTK makes the window larger if its contents need more.
    gtk_window_get_default_size(GTK_WINDOW(dialog_), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_STREQ(gtk_window_get_icon_name(GTK_WINDOW(dialog_)), "gtk-execute");
    EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(dialog_)), GDK_WINDOW_TYPE_HINT_DIALOG);
    // The logic writes the unit names into these; there is no single "units" label here.
    for (int unit = 1; unit <= 6; ++unit) {
        EXPECT_TRUE(GTK_IS_LABEL(named("units" + std::to_string(unit) + "_label"))) << unit;
    }
    EXPECT_EQ(g_object_get_data(G_OBJECT(dialog_), "units"), nullptr);
}

TEST_F(ManualControlsLayoutGui, AsBuiltToolOneOffAndUpAreChosenAndTheSpeedIs100) {
    // One chosen button from each of the three radio groups: tool, tool state and head.
    for (const char* name : {"tool1_radiobutton", "tool_off_radiobutton", "head_up_radiobutton"}) {
        EXPECT_TRUE(isActive(named(name))) << name;
    }
    EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(named("speed_spinbutton"))), 100);
    for (const char* name :
         {"x_spinbutton", "y_spinbutton", "z_spinbutton", "a_spinbutton", "b_spinbutton", "c_spinbutton"}) {
        EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(named(name))), 0) << name;
        // Numeric mode makes the spin button refuse typed characters that cannot belong to a
        // number.
        EXPECT_TRUE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(named(name)))) << name;
    }
    // No tool comes last, in the tools' group.
    GtkWidget* tools = named("tool1_radiobutton")->parent;
    // The position on the screen is compared, not the number: tool0 stands after tool5.
    EXPECT_EQ(childNames(tools),
              (std::vector<std::string>{"tool1_radiobutton", "tool2_radiobutton", "tool3_radiobutton",
                                        "tool4_radiobutton", "tool5_radiobutton", "tool0_radiobutton"}));
    // GTK returns the whole group whichever member is asked, so one button is enough to count it:
    // 6 tools, 3 tool states, 2 head positions. A button left out of its group would make the
    // count smaller.
    EXPECT_EQ(g_slist_length(gtk_radio_button_get_group(GTK_RADIO_BUTTON(named("tool0_radiobutton")))), 6u);
    EXPECT_EQ(g_slist_length(gtk_radio_button_get_group(GTK_RADIO_BUTTON(named("tool_pulse_radiobutton")))),
              3u);
    EXPECT_EQ(g_slist_length(gtk_radio_button_get_group(GTK_RADIO_BUTTON(named("head_down_radiobutton")))),
              2u);
    // Choosing "no tool" must release tool 1, which happens only if the two are really in one
    // group.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(named("tool0_radiobutton")), TRUE);
    EXPECT_FALSE(isActive(named("tool1_radiobutton")));
    EXPECT_EQ(labelTextOf(named("x_label")), "X:");
    EXPECT_EQ(labelTextOf(named("units4_label")), "Deg");
    EXPECT_TRUE(GTK_WIDGET_HAS_DEFAULT(named("execute_button")));
    EXPECT_EQ(testsupport::tableCellOf(named("speed_spinbutton")).yPadding, 8u);
}

TEST_F(ManualControlsLayoutGui, ItsSixConnectionsCallTheirHandlers) {
    // Vectors are compared entry by entry, so the order of connecting counts as well as the names.
    EXPECT_EQ(connections(), (std::vector<testsupport::Connection>{
                                 {"manual_controls_dialog", "delete-event"},
                                 {"execute_button", "clicked"},
                                 {"seek_target_button", "clicked"},
                                 {"measure_point_button", "clicked"},
                                 {"switch_to_jog_button", "clicked"},
                                 {"close_button", "clicked"},
                             }));
    // Close is tied to GTK's own hide, with the window as its data, so that the click hides the
    // window and not the button. It gives no recorded call and is therefore checked by function
    // pointer and left out of the clicks below.
    EXPECT_NE(
        testsupport::handlerCalling(named("close_button"), "clicked", G_CALLBACK(gtk_widget_hide), dialog_),
        0u);
    EXPECT_TRUE(recorder_.calls().empty());
    const struct {
        const char* button;
        const char* handler;
    } clicks[] = {
        {"execute_button", "on_execute_button_clicked"},
        {"seek_target_button", "on_seek_target_button_clicked"},
        {"measure_point_button", "on_measure_point_button_clicked"},
        {"switch_to_jog_button", "on_switch_to_jog_button_clicked"},
    };
    for (const auto& click : clicks) {
        gtk_button_clicked(GTK_BUTTON(named(click.button)));
        // Reading back() needs at least one call, so an empty record stops the test here.
        ASSERT_FALSE(recorder_.calls().empty());
        EXPECT_EQ(recorder_.calls().back().handler, click.handler) << click.button;
    }
    // Four clicks and four calls in all: no button may call its handler twice or a second handler
    // besides.
    EXPECT_EQ(recorder_.calls().size(), std::size(clicks));
}

TEST_F(ManualControlsLayoutGui, KeypadEnterExecutesFromATargetFieldAndEscapeHidesTheWindowWhichSurvives) {
    show();
    // The key is pressed from inside a field, because there the spin button gets it first and must
    // not keep it for itself.
    gtk_widget_grab_focus(named("y_spinbutton"));
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_KP_Enter));
    ASSERT_EQ(recorder_.calls().size(), 1u);
    EXPECT_EQ(recorder_.calls()[0].handler, "on_execute_button_clicked");

    bool gone = false;
    // The weak reference sets the flag when the window is disposed of, so its survival can be
    // checked without touching an object that may be gone.
    g_object_weak_ref(G_OBJECT(dialog_), noteGone, &gone);
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Escape));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
    // Escape has hidden the window already; it is shown again so that the close request has
    // something to hide.
    show();
    testsupport::sendDelete(dialog_);
    // GTK destroys a window whose delete event nobody answers, so this depends on the connected
    // handler answering it.
    EXPECT_FALSE(gone);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog_));
    // The notice points at a local variable and TearDown destroys the window after the test has
    // returned, so it must be withdrawn here.
    g_object_weak_unref(G_OBJECT(dialog_), noteGone, &gone);
    EXPECT_EQ(recorder_.calls().size(), 1u);  // Close and the close request only hide
}

TEST_F(ManualControlsLayoutGui, ItsLayoutIsSavedAsADumpBesideItsScreenshot) {
    ASSERT_TRUE(testsupport::saveDialogLayout(dialog_));
}
