// The about window opened from the real main window's menu action under Xvfb: its layout read back
// from the live tree, the version, the tools' hours from the usage times (raised by a controller's own
// where larger), and the three ways it closes, each only hiding it.
#include <gtest/gtest.h>

#include "app/widget_lookup.h"
#include "config/tool_usage.h"
#include "dialogs/dialog_registry.h"
#include "tests/dialogs/main_window_command_fixture.h"
#include "tests/dialogs/registered_names.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/program/recording_controller.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using testsupport::labelTextOf;
using testsupport::tableCellOf;
using testsupport::widgetName;

namespace {

// Usage times are kept in seconds while the window shows hours, so the tests state their larger
// values as multiples of this.
constexpr double kHour = 3600;

// Each row gives a widget's name, its type, the parent it must sit in and, where stated, its text.
// The texts of about_label and version_label are checked separately in the tests below. The type
// functions are stored and not called, so building this table does not touch the type system
// before GTK is started. A widget added to the window needs a row here, because the layout test
// also compares the number of named widgets.
const PlacedWidget kAboutWidgets[] = {
    {"vbox3", gtk_vbox_get_type, "about_dialog", ""},
    {"about_label", gtk_label_get_type, "vbox3", ""},
    {"pixmap3", gtk_image_get_type, "vbox3", ""},
    {"version_label", gtk_label_get_type, "vbox3", ""},
    {"disclaimer_label", gtk_label_get_type, "vbox3", "This program runs better on Linux."},
    {"frame86", gtk_frame_get_type, "vbox3", ""},
    {"label16620", gtk_label_get_type, "frame86", "Total Tool Usage Times:"},
    {"table93", gtk_table_get_type, "frame86", ""},
    {"label16621", gtk_label_get_type, "table93", "Tool 1:"},
    {"label16631", gtk_label_get_type, "table93", "Tool 2:"},
    {"label16632", gtk_label_get_type, "table93", "Tool 3:"},
    {"label16633", gtk_label_get_type, "table93", "Tool 4:"},
    {"label16634", gtk_label_get_type, "table93", "Tool 5:"},
    {"tool1_spinbutton", gtk_spin_button_get_type, "table93", ""},
    {"tool2_spinbutton", gtk_spin_button_get_type, "table93", ""},
    {"tool3_spinbutton", gtk_spin_button_get_type, "table93", ""},
    {"tool4_spinbutton", gtk_spin_button_get_type, "table93", ""},
    {"tool5_spinbutton", gtk_spin_button_get_type, "table93", ""},
    {"label16626", gtk_label_get_type, "table93", "hours."},
    {"label16635", gtk_label_get_type, "table93", "hours."},
    {"label16636", gtk_label_get_type, "table93", "hours."},
    {"label16637", gtk_label_get_type, "table93", "hours."},
    {"label16638", gtk_label_get_type, "table93", "hours."},
    {"hbuttonbox1", gtk_hbutton_box_get_type, "vbox3", ""},
    {"close", gtk_button_get_type, "hbuttonbox1", "Close"},
};

}  // namespace

// The usage times and the window pointer are globals that outlive a test. The fixture saves and
// clears the times, puts them back afterwards and destroys the window, so each test builds its own
// window and starts from zero hours.
class AboutDialogGui : public MainWindowCommandTest {
  protected:
    void SetUp() override {
        MainWindowCommandTest::SetUp();
        std::copy(std::begin(g_tool_usage_seconds), std::end(g_tool_usage_seconds), savedUsage_);
        std::fill(std::begin(g_tool_usage_seconds), std::end(g_tool_usage_seconds), 0.0);
    }
    void TearDown() override {
        // The window is only hidden when closed, so it has to be destroyed explicitly. Clearing
        // the pointer keeps the next test from taking a destroyed widget for an open window.
        if (g_about_dialog) {
            gtk_widget_destroy(g_about_dialog);
            g_about_dialog = nullptr;
        }
        std::copy(std::begin(savedUsage_), std::end(savedUsage_), g_tool_usage_seconds);
        MainWindowCommandTest::TearDown();
    }
    // The menu item's action, then the window on the screen.
    GtkWidget* openAbout() {
        activateItem("about");
        // The window is mapped through events, so the main loop has to run before it counts as
        // open. A timeout is recorded as a failure but does not stop the test, which is why
        // callers assert on the returned pointer before using it.
        EXPECT_TRUE(
            testsupport::pumpUntil([] { return g_about_dialog && GTK_WIDGET_MAPPED(g_about_dialog); }));
        return g_about_dialog;
    }
    // Reads the text of the entry and not the numeric value, so rounding to the displayed digits
    // and limiting to the range are part of what is compared.
    std::string shown(const char* name) {
        return gtk_entry_get_text(GTK_ENTRY(lookup_widget(g_about_dialog, name)));
    }
    std::vector<std::string> shownHours() {
        std::vector<std::string> hours;
        for (const char* name : {"tool1_spinbutton", "tool2_spinbutton", "tool3_spinbutton",
                                 "tool4_spinbutton", "tool5_spinbutton"}) {
            hours.push_back(shown(name));
        }
        return hours;
    }

    // Index 0 stands for no tool and 1 to 5 for the tools. The length must cover the global array,
    // because the copy in SetUp writes as many elements as that array has.
    double savedUsage_[6] = {};
};

TEST_F(AboutDialogGui, EveryNamedWidgetSitsWhereTheLayoutPutsIt) {
    GtkWidget* dialog = openAbout();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(G_OBJECT_TYPE(dialog), GTK_TYPE_WINDOW);
    EXPECT_EQ(widgetName(dialog), "about_dialog");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "About QorControl:");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    gint width, height;
    gtk_window_get_default_size(GTK_WINDOW(dialog), &width, &height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(288, 200));
    EXPECT_TRUE(g_object_get_data(G_OBJECT(dialog), "tooltips"));
    // The lookups that follow use the same window, so closing must leave its widget tree intact.
    EXPECT_TRUE(closeOnlyHides(dialog));

    std::vector<std::string> names;
    for (const PlacedWidget& w : kAboutWidgets) {
        names.push_back(w.name);
        expectPlaced(dialog, w);
    }
    // The two checks work in opposite directions: the first finds a listed widget that cannot be
    // looked up by name, the second a named widget that the list does not mention.
    EXPECT_EQ(unregisteredNames(dialog, names), std::vector<std::string>{});
    EXPECT_EQ(testsupport::namedWidgets(dialog).size(), names.size() + 1);  // and the window itself

    const std::string description = labelTextOf(lookup_widget(dialog, "about_label"));
    // A reverse search limited to position 0 is a test for a prefix. The rest of the label is
    // judged only by its number of lines.
    EXPECT_EQ(description.rfind("QorControl \n\nCNC Motion Control Interpolator\nfor 2D/3D stepper and servo "
                                "systems.\n\n",
                                0),
              0u);
    // The prefix holds five line feeds, and two more separate the remaining three lines.
    EXPECT_EQ(std::count(description.begin(), description.end(), '\n'), 5 + 2);  // three lines of ours

    for (int tool = 1; tool <= 5; ++tool) {
        SCOPED_TRACE(tool);
        GtkWidget* spin = lookup_widget(dialog, ("tool" + std::to_string(tool) + "_spinbutton").c_str());
        GtkAdjustment* range = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(spin));
        // The order is lower bound, upper bound, single step and page step. The upper bound of 1e9
        // is what limits an oversized usage time in the next test.
        EXPECT_EQ(
            std::vector<double>({range->lower, range->upper, range->step_increment, range->page_increment}),
            std::vector<double>({0, 1e9, 1, 10}));
        EXPECT_EQ(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(spin)), 3u);
        EXPECT_TRUE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(spin)));
        EXPECT_FALSE(GTK_WIDGET_IS_SENSITIVE(spin));  // display only
        // Rows count from 0 and tools from 1, so tool 1 sits in row 0. Checking the cell ties each
        // number to the right tool, which the widget's name alone would not prove.
        EXPECT_EQ(tableCellOf(spin).top, guint(tool - 1));
        EXPECT_EQ(tableCellOf(spin).left, 1u);
    }
    GtkWidget* close = lookup_widget(dialog, "close");
    EXPECT_EQ(testsupport::tooltipOf(close), "Close this window.");
    // Focus and default both lie on the button, so the keyboard can close the window as soon as it
    // opens.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), close);
    EXPECT_TRUE(GTK_WIDGET_HAS_DEFAULT(close));
}

TEST_F(AboutDialogGui, ItShowsTheVersionAndEachToolsUsageInHours) {
    ASSERT_EQ(g_controller, nullptr);      // no controller: the usage times as they stand
    g_tool_usage_seconds[0] = 99 * kHour;  // tool 0 (none) has no row
    // 36 seconds are a hundredth of an hour and 5400 are one and a half. Tool 3 is left at zero,
    // which must appear as "0.000".
    g_tool_usage_seconds[1] = 36;
    g_tool_usage_seconds[2] = 5400;
    g_tool_usage_seconds[4] = 1e6 * kHour;
    g_tool_usage_seconds[5] = 2e9 * kHour;  // beyond what the row shows: its upper bound
    GtkWidget* dialog = openAbout();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(labelTextOf(lookup_widget(dialog, "version_label")), "qorcontrol version 8.0.4");
    EXPECT_EQ(shownHours(),
              (std::vector<std::string>{"0.010", "1.500", "0.000", "1000000.000", "1000000000.000"}));

    // Refreshed at the next opening only, in the same window.
    g_tool_usage_seconds[3] = 2 * kHour;
    // The window has to be hidden first, or the check for a mapped window would succeed at once
    // without showing that it was opened again. The same pointer coming back proves that the
    // existing window was filled anew.
    gtk_widget_hide(dialog);
    EXPECT_EQ(openAbout(), dialog);
    EXPECT_EQ(shown("tool3_spinbutton"), "2.000");
    ASSERT_TRUE(testsupport::showAndPaint(dialog));
    EXPECT_TRUE(testsupport::savePicture(dialog, testsupport::artifactPath("about_dialog.png")));
}

TEST_F(AboutDialogGui, AControllersLargerUsageTimeRaisesTheShownHours) {
    // The controller lives on the stack while the program reaches it through a global pointer, so
    // the pointer may be set only while this object exists.
    testsupport::RecordingController controller;
    QorControl* previous = g_controller;
    g_controller = &controller;
    g_tool_usage_seconds[2] = 5400;
    g_tool_usage_seconds[3] = 3 * kHour;
    controller.tools[2].usageTime = 9000;   // larger: taken
    controller.tools[3].usageTime = kHour;  // smaller: the usage time stays
    controller.tools[5].usageTime = 18;
    openAbout();
    // Put back before the first assertion that can leave the test, so an early return cannot leave
    // the global pointing to a destroyed object. The hours were already taken over when the window
    // opened.
    g_controller = previous;
    ASSERT_TRUE(g_about_dialog);
    // Tool 2 takes the controller's 9000 seconds, or 2.5 hours, over its own 1.5. Tool 3 keeps 3
    // hours against the controller's 1, and 18 seconds give 0.005 for tool 5.
    EXPECT_EQ(shownHours(), (std::vector<std::string>{"0.000", "2.500", "3.000", "0.000", "0.005"}));
    // The larger time is also stored in the global array, so opening the window changes the usage
    // time itself and not only what is shown.
    EXPECT_EQ(g_tool_usage_seconds[2], 9000);
    EXPECT_EQ(g_tool_usage_seconds[3], 3 * kHour);
}

TEST_F(AboutDialogGui, EscapeCloseAndTheWindowsCloseOnlyHideIt) {
    GtkWidget* first = openAbout();
    ASSERT_TRUE(first);
    // The registry holds the address of the pointer variable and not the widget, so the entry
    // keeps its meaning when the window is created or destroyed.
    EXPECT_EQ(g_dialog_registry[1], &g_about_dialog);
    const std::pair<const char*, std::function<void(GtkWidget*)>> closings[] = {
        {"Escape", [](GtkWidget* d) { EXPECT_TRUE(testsupport::sendKey(d, GDK_Escape)); }},
        {"Close", [](GtkWidget* d) { gtk_button_clicked(GTK_BUTTON(lookup_widget(d, "close"))); }},
        {"window close", [](GtkWidget* d) { testsupport::sendDelete(d); }},
    };
    for (const auto& [how, close] : closings) {
        SCOPED_TRACE(how);
        EXPECT_EQ(visibleDialogNames(), std::vector<std::string>{"about_dialog"});
        close(g_about_dialog);
        // The main loop runs until the window has been hidden, so the checks below see the
        // finished state.
        EXPECT_TRUE(testsupport::pumpUntil([] { return !GTK_WIDGET_VISIBLE(g_about_dialog); }));
        ASSERT_EQ(g_about_dialog, first);
        ASSERT_TRUE(GTK_IS_WINDOW(first));  // hidden, never destroyed
        EXPECT_EQ(visibleDialogNames(), std::vector<std::string>{});
        // Opening it again checks that the hidden window is still usable, and also gives the next
        // way of closing a visible window to start from.
        EXPECT_EQ(openAbout(), first);
        EXPECT_EQ(labelTextOf(lookup_widget(first, "version_label")), "qorcontrol version 8.0.4");
    }
}
