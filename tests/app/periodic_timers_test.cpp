// The production-server poll and the spindle-current sampler on a recording controller: when the poll
// fetches a job, and when the sampler reads the current.
#include "app/prod_server_poll.h"
#include "app/spindle_current.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "tests/app/refresh_timer_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using ServerPollTimerGui = timertest::RefreshTimerTest;
using SpindleSampleTimerGui = timertest::RefreshTimerTest;

// Each case starts with no current job, changes one condition, calls the timer callback directly
// and compares the recorded commands. The callback returns TRUE even when it fetches nothing,
// which keeps a GLib timer going. Only the preference switched off at the end makes it return
// FALSE.
TEST_F(ServerPollTimerGui, FetchesOnlyForAnIdleMachineWithoutAJobToRun) {
    GtkWidget* message = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* const previousMessage = g_message_dialog;
    g_message_dialog = message;
    prefs_->enable_pool_server = true;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool fetch;
    } cases[] = {
        {"no job", [] { setCurrentJob(nullptr); }, true},
        {"empty job", [this] { makeCurrentJob(kJobEmpty); }, true},
        {"done job", [this] { makeCurrentJob(kJobDone); }, true},
        {"ready job", [this] { makeCurrentJob(kJobReady); }, false},
        {"message shown", [message] { gtk_widget_show(message); }, false},
        {"slave head",
         [this] {
             prefs_->shared_wa_enabled = true;
             prefs_->shared_wa_slave = true;
         },
         false},
        {"controller running", [this] { controller_->beginWork(controller_->running); }, false},
    };
    for (const Case& c : cases) {
        // Drops the job of the case before. Otherwise the ready job would still hold back the
        // fetch in the "message shown" case, which would then prove nothing about the message.
        setCurrentJob(nullptr);
        c.arrange();
        // Cleared after arranging, so that only commands from the timer callback itself are
        // compared.
        commands_.clear();
        EXPECT_TRUE(onServerJobPollTimer(nullptr)) << c.what;
        EXPECT_EQ(commands_.calls(), c.fetch ? Calls{"downloadNextJob -1 0"} : Calls{}) << c.what;
        EXPECT_FALSE(g_server_poll_active) << c.what;
        // One undo serves all cases, so it also hides a message that was not shown and ends work
        // that was not begun.
        gtk_widget_hide(message);
        prefs_->shared_wa_enabled = prefs_->shared_wa_slave = false;
        controller_->endWork(controller_->running);
    }
    prefs_->enable_pool_server = false;
    commands_.clear();
    EXPECT_FALSE(onServerJobPollTimer(nullptr)) << "switched off: the timer goes";
    EXPECT_TRUE(commands_.calls().empty());
    // The global gets its old value back before the window is destroyed, so it does not point to a
    // dead widget.
    g_message_dialog = previousMessage;
    gtk_widget_destroy(message);
}

// Seconds go in and milliseconds come out: 8 gives 8000. Zero and negative settings give 1000, so
// -5 cannot turn into a huge unsigned period.
TEST_F(ServerPollTimerGui, ThePeriodIsAtLeastASecond) {
    EXPECT_EQ(serverPollPeriodMs(8), 8000u);
    EXPECT_EQ(serverPollPeriodMs(0), 1000u);
    EXPECT_EQ(serverPollPeriodMs(-5), 1000u);
}

// A tick read the current when g_spindle_current changed from the mark the test left.
TEST_F(SpindleSampleTimerGui, ReadsWhileARunningToolsSpindleTurnsThinnedBySlowReadings) {
    // A mark that a reading must differ from, as a reading of exactly -1 would count as no
    // reading.
    constexpr double kUnread = -1;
    timertest::TimerController& controller = *controller_;
    controller.spindleRunning = true;  // the recording controller's spindle state
    controller.currentTool = 1;
    controller.toolEnabled = true;
    controller.beginWork(controller.running);
    auto sampledTicks = [&](double readSeconds) {
        std::vector<int> ticks;
        // The count of ticks outlives a call. From zero, slow readings fall on ticks 4 and 8; from
        // another start they would shift.
        g_sample_ticks = 0;
        for (int tick = 1; tick <= 8; ++tick) {
            controller.intensityChannels[0].readTime = readSeconds;
            controller.publishView();  // the test is the running thread: the sampler reads its view
            g_spindle_current = kUnread;
            onSampleTimer(nullptr);
            if (g_spindle_current != kUnread) {
                ticks.push_back(tick);
            }
        }
        return ticks;
    };
    // A reading of 0.06 s is taken on one tick in four, one of 0.01 s on every tick.
    EXPECT_EQ(sampledTicks(0.06), (std::vector<int>{4, 8}));
    EXPECT_EQ(sampledTicks(0.01), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    struct Case {
        const char* what;
        std::function<void()> arrange, undo;
    } quiet[] = {
        {"not running", [&] { controller.endWork(controller.running); },
         [&] { controller.beginWork(controller.running); }},
        {"tool off", [&] { controller.toolEnabled = false; }, [&] { controller.toolEnabled = true; }},
        {"spindle off", [&] { controller.spindleRunning = false; },
         [&] { controller.spindleRunning = true; }},
        {"no head tool", [&] { controller.currentTool = 0; }, [&] { controller.currentTool = 1; }},
    };
    // The fast 0.01 s reading was taken on every tick above, so an empty list here comes from the
    // arranged condition alone. Each undo restores the running state for the next case.
    for (const Case& c : quiet) {
        c.arrange();
        EXPECT_TRUE(sampledTicks(0.01).empty()) << c.what;
        c.undo();
    }
}

}  // namespace
