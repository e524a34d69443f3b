// The main window beside a remote command that waits on its own thread, on a machine whose driver
// notes which threads touch it meanwhile: the window's Emergency ends the wait as a remote stop does,
// and the intensity sliders hand their values to the waiting thread instead of writing it from the GTK
// thread. The real window under Xvfb, the command server on loopback, the Null Driver in real time.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/widget_lookup.h"
#include "control/controller.h"
#include "tests/commands/watched_window_fixture.h"
#include "tests/remote/stopped_waits.h"
#include "tests/remote/watched_machine.h"
#include "tests/support/watchdog.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::Touch;
using testsupport::TouchRecord;

class StopsAndFaultsGui : public windowtest::WatchedWindowTest {};

// F4 while a client waits: its command ends at once with the reply another client's emergencyStop
// gives it, and the machine then reports the emergency. Taken for idle, the window would switch the
// drives off beside the wait, and the wait would run its full time and report no emergency.
TEST_F(StopsAndFaultsGui, EmergencyEndsARemoteWaitAsARemoteStopDoes) {
    for (const ctrltest::StoppedWait& c : ctrltest::kStoppedWaits) {
        ctrltest::WatchedMachine machine;
        auto waiting = machine.login();
        auto other = machine.login();
        ASSERT_TRUE(machine.beginWait(*waiting, c.command)) << c.command;
        gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, "emergency_stop")));
        const testsupport::Stopwatch watch;
        EXPECT_EQ(waiting->line(), c.reply) << c.command;
        EXPECT_LT(watch.seconds(), 1) << c.command;
        EXPECT_EQ(other->ask("getEmergency"), "ERROR: Emergency") << c.command;
    }
}

// Either slider moved while a remote delay holds the machine: the delay's thread writes the value at
// its next hand-over, and the GTK thread touches nothing.
TEST_F(StopsAndFaultsGui, TheIntensitySlidersBesideRemoteWorkHandTheirValuesToTheWorkingThread) {
    struct Case {
        const char* slider;
        const char* intensity;
    };
    const Case cases[] = {
        {"intensity_hscale", "OK: Intensity=25.000 Aux= 0.000"},
        {"intensity2_hscale", "OK: Intensity= 0.000 Aux=25.000"},
    };
    for (const Case& c : cases) {
        ctrltest::WatchedMachine machine;
        GtkRange* slider = GTK_RANGE(lookup_widget(g_main_window, c.slider));
        gtk_range_set_range(slider, 0, 100);
        gtk_range_set_value(slider, 0);
        auto waiting = machine.login();
        ASSERT_TRUE(machine.beginWait(*waiting, "delay 600")) << c.slider;
        gtk_range_set_value(slider, 25);
        EXPECT_EQ(waiting->line(), "OK: Delay\r\n") << c.slider;
        EXPECT_EQ(waiting->ask("getToolIntensity"), c.intensity) << c.slider;
        const std::vector<TouchRecord> touches = machine.driver().touches();
        EXPECT_EQ(testsupport::touchesBy(touches, std::this_thread::get_id()), std::vector<TouchRecord>{})
            << c.slider;
        const std::vector<TouchRecord> delays =
            testsupport::touchesOfOthers(touches, std::this_thread::get_id());
        EXPECT_TRUE(std::any_of(delays.begin(), delays.end(),
                                [](const TouchRecord& touch) { return touch.what == Touch::kAnalogWrite; }))
            << c.slider << ": the delay's thread wrote the value";
    }
}

}  // namespace
