// The main window's controls on the real window under Xvfb: the sliders as the operator moves them,
// the keypad shortcuts sent as key events (to the main window and the message window), the paced
// intensity updates, the layout and toolbar items, and the close request while a job runs.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/coordinate_display.h"
#include "app/layout_mode.h"
#include "app/main_toolbars.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "commands/main_window_controls.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/gui_session.h"

#include <gdk/gdkkeysyms.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using Clock = std::chrono::steady_clock;

// Notes when each intensity and spindle speed reached it.
class IntensityController : public testsupport::RecordingController {
  public:
    // Only records: the base class is not called, so these calls add nothing to its trace. The
    // value and its arrival time are pushed together, so the same index in both lists belongs to
    // one update.
    void setToolIntensity(double fraction) override {
        intensities.push_back(fraction);
        times.push_back(Clock::now());
    }
    void setSpindleSpeed(double fraction) override { speeds.push_back(fraction); }
    std::vector<double> intensities;
    std::vector<double> speeds;
    std::vector<Clock::time_point> times;
};

// Each test gets its own main window, built over controller_ instead of the harness's controller.
// The window, the layout mode and g_controller are globals that outlive a test, so TearDown puts
// each of them back.
class MainWindowControlsGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the window would be built on a session that failed to start.
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        g_controller = &controller_;
        currentPrefs()->enable_intensity = true;
        currentPrefs()->enable_intensity2 = true;
        g_main_window = create_main_window();
        createMainToolbars(g_main_window);
        connectMainWindowSliders(g_main_window);
        ASSERT_TRUE(testsupport::showAsBuilt(g_main_window));
    }
    void TearDown() override {
        hideMessage();
        // The layout test leaves mode 0 behind; the mode is reset while the window still exists.
        setLayoutMode(1);
        if (g_main_window) {
            gtk_widget_destroy(g_main_window);
            g_main_window = nullptr;
        }
        // Members are destroyed in reverse order, controller_ before harness_. Pointing back to
        // the harness's controller here keeps g_controller from dangling in between.
        g_controller = &harness_.controller();
    }
    static GtkRange* slider(const char* name) { return GTK_RANGE(lookup_widget(g_main_window, name)); }
    // The slider over 0 .. maximum at value, its handler not run.
    static void setUpSlider(const char* name, double maximum, double value) {
        GtkAdjustment* adjustment = gtk_range_get_adjustment(slider(name));
        // Matches by user data alone: handlers connected with null data are blocked, while GTK's
        // own, which carry the range as data, still run and keep the slider in step. Setting the
        // range can clamp the value and so signal a change too, hence the block covers both calls.
        g_signal_handlers_block_matched(adjustment, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, nullptr);
        gtk_range_set_range(slider(name), 0, maximum);
        gtk_range_set_value(slider(name), value);
        // Blocks are counted per handler, so this must match exactly the same set, or the sliders
        // would stay deaf for the rest of the test.
        g_signal_handlers_unblock_matched(adjustment, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, nullptr);
    }

    testsupport::CommandHarness harness_;
    IntensityController controller_;
};

TEST_F(MainWindowControlsGui, TheSpeedSliderSetsTheOverrideOnlyWhereItIsEnabled) {
    struct Case {
        bool enabled;
        double value;
        double speed;
    } cases[] = {{true, 100, 1.0}, {true, 150, 1.5}, {false, 150, 0.7}};
    for (const Case& c : cases) {
        controller_.relativeSpeedEnabled = c.enabled;
        controller_.relativeSpeed = 0.7;
        // Starts at 50, a value no case uses, because GTK signals nothing when a value is set to
        // what it already is.
        setUpSlider("speed_hscale", 200, 50);

        gtk_range_set_value(slider("speed_hscale"), c.value);

        EXPECT_DOUBLE_EQ(controller_.relativeSpeed, c.speed) << c.value << " enabled " << c.enabled;
    }
}

// Changes faster than the pacing are slowed down, none dropped.
TEST_F(MainWindowControlsGui, IntensityUpdatesArriveAtLeastFortyMillisecondsApart) {
    currentPrefs()->intensity_range = 200;
    setUpSlider("intensity_hscale", 200, 0);

    // No main loop runs between these moves or before the checks, so each update has to arrive
    // within the slider call itself. With a range of 200, 20 becomes 20/200 = 0.1.
    for (double value : {20.0, 40.0, 60.0, 80.0}) {
        gtk_range_set_value(slider("intensity_hscale"), value);
    }

    EXPECT_EQ(controller_.intensities, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    // Starts at the second update, since a gap needs two; four updates give three gaps, at least
    // 120 ms in all.
    for (size_t i = 1; i < controller_.times.size(); ++i) {
        EXPECT_GE(controller_.times[i] - controller_.times[i - 1], std::chrono::milliseconds(40)) << i;
    }
}

// A full scale of 0 would divide by zero: the update is skipped, the slider still moves.
TEST_F(MainWindowControlsGui, AFullScaleOfZeroChangesNothing) {
    currentPrefs()->intensity_range = 0;
    currentPrefs()->sp2_intensity_range = 0;
    currentPrefs()->intensity_range2 = 0;
    for (int channel : {0, 1}) {
        controller_.intensityChannel = channel;
        // The slider's own span stays 0 to 100 whatever the preferences say, so it has room to
        // move to 30.
        setUpSlider("intensity_hscale", 100, 10);
        setUpSlider("intensity2_hscale", 100, 10);
        gtk_range_set_value(slider("intensity_hscale"), 30);
        gtk_range_set_value(slider("intensity2_hscale"), 30);
        // The key counts as handled even though its step comes to 0 with a range of 0, so the
        // slider stays at 30.
        EXPECT_TRUE(testsupport::sendKey(g_main_window, GDK_KP_Add, GDK_MOD1_MASK));
        EXPECT_EQ(gtk_range_get_value(slider("intensity_hscale")), 30);
    }
    EXPECT_TRUE(controller_.intensities.empty());
    EXPECT_TRUE(controller_.speeds.empty());
}

TEST_F(MainWindowControlsGui, TheKeypadKeysMoveTheSlidersByTheirSteps) {
    struct Case {
        const char* name;
        guint key;
        guint modifiers;
        int range;
        bool toMessageWindow;
        double speedChange;
        // The expected step is a whole hundredth of the intensity range with the fraction dropped:
        // 250 gives 2, 99 gives 0. The speed slider's step is 1.
        double intensityChange;
    } cases[] = {
        {"Alt+KP_Add, range 99", GDK_KP_Add, GDK_MOD1_MASK, 99, false, 0, 0},
        {"Alt+KP_Add, range 250", GDK_KP_Add, GDK_MOD1_MASK, 250, false, 0, 2},
        {"Alt+KP_Subtract, range 250", GDK_KP_Subtract, GDK_MOD1_MASK, 250, false, 0, -2},
        {"Ctrl+KP_Subtract", GDK_KP_Subtract, GDK_CONTROL_MASK, 100, false, -1, 0},
        {"Ctrl+KP_Add in the message window", GDK_KP_Add, GDK_CONTROL_MASK, 100, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        currentPrefs()->intensity_range = c.range;
        // Both sliders start again for each case, away from their ends, so that clamping cannot
        // hide a step in either direction.
        setUpSlider("speed_hscale", 200, 100);
        setUpSlider("intensity_hscale", c.range, 50);
        GtkWidget* target = g_main_window;
        // The message window is a separate toplevel, yet the key sent to it must move the main
        // window's slider.
        if (c.toMessageWindow) {
            showMessage("Working", true, false, false);
            target = g_message_dialog;
        }

        EXPECT_TRUE(testsupport::sendKey(target, c.key, c.modifiers));

        // Both sliders are checked in each case, so a key that also moved the other one would
        // fail.
        EXPECT_EQ(gtk_range_get_value(slider("speed_hscale")), 100 + c.speedChange);
        EXPECT_EQ(gtk_range_get_value(slider("intensity_hscale")), 50 + c.intensityChange);
        hideMessage();
    }
}

TEST_F(MainWindowControlsGui, TheLayoutToolbarAndCoordinateSwitches) {
    gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, "view_buttons_as_text")));
    EXPECT_EQ(gtk_toolbar_get_style(GTK_TOOLBAR(lookup_widget(g_main_window, "commands_toolbar"))),
              GTK_TOOLBAR_TEXT);
    gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, "view_buttons_as_icons")));
    EXPECT_EQ(gtk_toolbar_get_style(GTK_TOOLBAR(lookup_widget(g_main_window, "commands_toolbar"))),
              GTK_TOOLBAR_ICONS);
    gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, "miniminal_view")));
    EXPECT_EQ(g_layout_mode, 0);

    // GTK emits "toggled" only on a real change, so this relies on the button starting out off.
    // Switching it off again also leaves the global flag false for later tests.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(lookup_widget(g_main_window, "relcoord_togglebutton")),
                                 TRUE);
    EXPECT_TRUE(g_show_relative_coords);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(lookup_widget(g_main_window, "relcoord_togglebutton")),
                                 FALSE);
    EXPECT_FALSE(g_show_relative_coords);
}

// While a job runs the close request is refused and the window stays; idle, it ends the main loop
// and the window is still not destroyed by GTK.
TEST_F(MainWindowControlsGui, ClosingTheWindowWhileRunningIsRefused) {
    controller_.beginWork(controller_.running);
    {
        // The robot is in place before the close request, so the refusal's prompt finds its
        // answer, and it is gone before the idle part, which expects no prompt.
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        testsupport::sendDelete(g_main_window);
        EXPECT_EQ(robot.transcript(),
                  std::vector<std::string>{"message_dialog \"Controller is running !\" [stop] -> ok"});
    }
    // GTK destroys a window whose delete event nobody handles, so a surviving window shows that
    // the event was taken.
    EXPECT_TRUE(GTK_IS_WIDGET(g_main_window) && GTK_WIDGET_VISIBLE(g_main_window));

    // Has to come before gtk_main: a refused request would not end the loop, and the test would
    // hang.
    controller_.endWork(controller_.running);
    // Sent from an idle callback because there must be a running loop for the request to end.
    // Returning FALSE removes the callback, so the request goes out once.
    g_idle_add(
        +[](gpointer) -> gboolean {
            testsupport::sendDelete(g_main_window);
            return FALSE;
        },
        nullptr);
    gtk_main();  // returns once the close request has ended it
    EXPECT_TRUE(GTK_IS_WIDGET(g_main_window) && GTK_WIDGET_VISIBLE(g_main_window));
}

}  // namespace
