// The status refresh on the real main window: the end of a run, repetitions, messages, the start and
// roll-page keys, the idle machine's checks, the displays during a run, the sliders and a program a
// run asked to load, read back from the live widgets and the recorded commands.
#include "app/refresh_timer.h"
#include "app/job_run_worker.h"
#include "app/message_window.h"
#include "app/refresh_timer_state.h"
#include "app/spindle_current.h"
#include "app/start_options.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "app/worker_threads.h"
#include "commands/drive_recovery_state.h"
#include "commands/job_execution_state.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/status_message.h"
#include "dialogs/dialog_registry.h"
#include "jobs/polyline.h"
#include "program/flow_control.h"
#include "remote/remote_motion.h"
#include "tests/app/program_on_screen.h"
#include "tests/app/refresh_timer_fixture.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using timertest::RefreshTimerTest;
using timertest::Watchdog;
using Calls = std::vector<std::string>;
using RefreshTimerGui = RefreshTimerTest;
using PrefsPublishRepetitionGui = RefreshTimerTest;

// Rulers count in points, 72 to the inch of 25.4 mm: 500 mm is about 1417.3 points.
constexpr double kPointsPerMm = 72 / 25.4;

int g_repeat_calls = 0;
void countRepeat(GtkAction*, gpointer) {
    ++g_repeat_calls;
}

// TRUE keeps the source alive, so whoever adds it has to remove it.
gboolean refreshFromLoop(gpointer) {
    onRefreshTimer(nullptr);
    return TRUE;
}

// Whether all lines carry the given mark; asked with false, it means that none is done. A job
// without lines passes either way, so callers need one with pages.
bool everyLineDone(Job& job, bool done) {
    for (int n = 0; n < job.pages.count; ++n) {
        const JobPage* page = JobPageList::data_of(job.pages.node_at(n));
        for (unsigned i = 0; i < page->polylines.count; ++i) {
            if (bool(page->polylines[i]->done) != done) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(RefreshTimerGui, ACommandLineJobQuitsTheMainLoopOnlyWhenItsRunEndsDone) {
    g_exit_after_run = true;
    // The failed run comes first and ticks outside any main loop: its end is consumed, but the
    // drives' flag stays set. The same flag is cleared by the run that ends done.
    makeCurrentJob(kJobError);
    endWorkerRun();
    tick();
    EXPECT_FALSE(g_worker_finished);
    EXPECT_TRUE(controller_->disableDrivesOnDestroy);

    makeCurrentJob(kJobDone);
    endWorkerRun();
    // The refresh has to run inside the loop it is to quit, so a source calls it every
    // millisecond.
    const guint source = g_timeout_add(1, refreshFromLoop, nullptr);
    {
        Watchdog watchdog(60);
        gtk_main();  // only the refresh quits it
    }
    // The callback never ends its own source; left in place it would go on ticking in a later
    // test's main loop.
    g_source_remove(source);
    EXPECT_FALSE(controller_->disableDrivesOnDestroy);
}

// Maximum 3 is three runs: the repetition after each of the first two, and the end after the third.
TEST_F(RefreshTimerGui, ThreeRepetitionsRestartTwiceThenRewindEveryPageAndSave) {
    // Traced through: the first run takes the count from 0 to 1 and calls the handler, the second
    // calls it again, and the third sets count and maximum to 0, drops the handler and leaves the
    // calls at 2.
    prefs_->job_repeat_max = 3;
    g_job_restart_handler = countRepeat;
    g_repeat_calls = 0;
    // USERPROFILE points at the test's own folder, so the saved preferences land there.
    const std::filesystem::path saved = std::filesystem::path(profile_.path()) / "qorcontrol.rc";
    for (int run = 1; run <= 3; ++run) {
        // A new job for each run, because a repetition clears the done marks that the next check
        // needs to see cleared again.
        const std::shared_ptr<Job> job = makeCurrentJob(kJobDone, 3);
        g_repeat_request = true;
        // Set beforehand to show that the tick takes it back, at a repetition as well as at the
        // end.
        g_autostart = true;
        tick();
        EXPECT_FALSE(g_autostart) << run;
        if (run == 1) {
            EXPECT_EQ(prefs_->job_repeat_n, 1);
            EXPECT_EQ(g_repeat_calls, 1);
            EXPECT_TRUE(g_repetition_restart);
            EXPECT_EQ(job->state, kJobReady);
            EXPECT_TRUE(everyLineDone(*job, false));
        }
        if (run < 3) {
            EXPECT_TRUE(commands_.calls().empty()) << "the repetition ends the tick";
        } else {
            EXPECT_EQ(prefs_->job_repeat_n, 0);
            EXPECT_EQ(prefs_->job_repeat_max, 0);
            EXPECT_EQ(g_repeat_calls, 2);
            EXPECT_EQ(g_job_restart_handler, nullptr);
            EXPECT_TRUE(std::filesystem::exists(saved));
            // The job was made with its last page current, so standing on the first proves the
            // rewind.
            EXPECT_EQ(job->pages.current, job->pages.first);
            EXPECT_TRUE(everyLineDone(*job, false));
        }
    }
}

// Another thread's edit takes its copy and publishes it at the refresh's turn: once the refresh's count
// waits behind that edit, or has been made without waiting. A count written into the published record
// is dropped by that publish, a counted edit waits for it and keeps both.
TEST_F(PrefsPublishRepetitionGui, ACountBesideAnotherThreadsEditKeepsBoth) {
    prefs_->job_repeat_max = 3;
    g_job_restart_handler = countRepeat;
    makeCurrentJob(kJobDone, 1);
    // Taken before the thread starts; any change from it means that an edit had to queue.
    const unsigned waitedBefore = prefsEditsThatWaited();
    // Atomic because the publisher polls it while this thread sets it. The plain turnCame is read
    // after the join, which orders the two.
    std::atomic<bool> ticked{false};
    bool turnCame = false;
    std::promise<void> copied;
    std::thread publisher([&] {
        editCurrentPrefs([&](QorControlPrefs& edited) {
            // Signals from inside the edit, when its copy is already taken; a tick before that
            // point would not overlap the edit at all.
            copied.set_value();
            // Holds the edit open until the refresh's count is seen waiting, or the tick has ended
            // without waiting. The second condition and the time limit keep the publisher from
            // being stuck when no wait occurs.
            turnCame = qortest::waitUntil(testsupport::kWatchdogSeconds,
                                          [&] { return prefsEditsThatWaited() != waitedBefore || ticked; });
            edited.manual_speed = 123;
        });
    });
    copied.get_future().wait();
    g_repeat_request = true;
    tick();
    ticked = true;
    // The publish happens at the end of the edit, so both values are read after the thread is
    // gone.
    publisher.join();
    EXPECT_TRUE(turnCame) << "the refresh's count neither waited nor ended";
    // With a lost update one of the two would be missing: the count of 1 if the older copy
    // overwrote it, the speed of 123 if the refresh did.
    EXPECT_EQ(prefs_->job_repeat_n, 1);
    EXPECT_EQ(prefs_->manual_speed, 123);
}

TEST_F(RefreshTimerGui, AStatusMessageIsShownOnceAndAnEmptyOneBringsTheRememberedBack) {
    struct Case {
        const char* what;
        const char* message;
        const char* remembered;
        bool shown;
        const char* text;
    } cases[] = {
        {"a text", "Cutting page 2", "", true, "Cutting page 2"},
        {"empty, remembered", "", "Check the vacuum", true, "Check the vacuum"},
        {"empty, nothing remembered", "", "", false, ""},
    };
    for (const Case& c : cases) {
        // An earlier message is on screen in each case, so the last case shows that an empty text
        // with nothing remembered hides the window, not merely that it stayed hidden.
        showMessage("Before", true, false, false);
        g_remembered_message = c.remembered;
        g_status_message.set(c.message);
        g_remote_motion = true;
        tick();
        EXPECT_FALSE(g_status_message.get()) << c.what;
        EXPECT_EQ(bool(GTK_WIDGET_VISIBLE(g_message_dialog)), c.shown) << c.what;
        if (c.shown) {
            EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label"))),
                         c.text);
        }
        // Hidden by hand before the second tick: had the message not been consumed, that tick
        // would bring the window back.
        hideMessage();
        g_remote_motion = true;
        tick();
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog)) << c.what << ": shown once";
    }
}

TEST_F(RefreshTimerGui, AutostartStartsTheJobOnce) {
    g_autostart = true;
    // Three ticks but one call, as the first tick uses up the mark.
    tick(3);
    EXPECT_EQ(commands_.calls(), Calls{"on_start_activate"});
}

TEST_F(RefreshTimerGui, TheStartKeyStartsTheJobOrContinuesTheTopDialog) {
    // A plain window takes the dialog's place, since the refresh's choice depends on whether the
    // top dialog is visible; the former pointer is put back before this window is destroyed.
    GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* const previousTop = g_top_dialog;
    g_top_dialog = top;
    prefs_->autostart_input = 3;
    // The input stays on through all cases, so what differs between them is the job's state, the
    // repeat setting and the dialog.
    controller_->recordingDriver().setInput(3, true);
    struct Case {
        const char* what;
        int state;
        bool repeatPrograms;
        bool topShown;
        Calls calls;
    } cases[] = {
        {"done job", kJobDone, false, false, {}},
        {"done job, repeats allowed", kJobDone, true, false, {"startCurrentJob"}},
        {"ready job, top dialog shown", kJobReady, false, true, {"on_button2_clicked"}},
        {"empty job", kJobEmpty, true, false, {}},
    };
    for (const Case& c : cases) {
        makeCurrentJob(c.state);
        prefs_->autostart_repeat_programs = c.repeatPrograms;
        c.topShown ? gtk_widget_show(top) : gtk_widget_hide(top);
        commands_.clear();
        tick();
        EXPECT_EQ(commands_.calls(), c.calls) << c.what;
    }
    g_top_dialog = previousTop;
    gtk_widget_destroy(top);
}

TEST_F(RefreshTimerGui, TheRollPageKeyIsReadOnlyForAWholeInputNumber) {
    controller_->recordingDriver().setInput(7, true);
    struct Case {
        std::optional<std::string> variable;
        bool read;
    } cases[] = {{std::nullopt, false}, {"abc", false}, {"7x", false}, {"7", true}};
    for (const Case& c : cases) {
        testsupport::ScopedEnv input("QORCONTROL_ROLL_PAGE_INPUT", c.variable);
        // The parsed number is kept between ticks; without this reset the later cases would still
        // use the first one's answer.
        g_roll_page_input = -2;
        controller_->clearTrace();
        commands_.clear();
        tick();
        // The trace was cleared just before the tick, so an entry in it means that the input was
        // asked for.
        const bool read = !controller_->trace().empty();
        EXPECT_EQ(read, c.read) << c.variable.value_or("unset");
        EXPECT_EQ(commands_.calls(), c.read ? Calls{"on_feed_roll_page_activate"} : Calls{})
            << c.variable.value_or("unset");
        if (read) {
            EXPECT_EQ(controller_->trace().front(), "waitDigitalInput 7 1 5");
        }
    }
}

TEST_F(RefreshTimerGui, AnIdleMachineIsCheckedEveryTenthTickAndItsDrivesSwitchOffWhenIdleTooLong) {
    controller_->mustHome = false;
    // Stops one tick short of the third check, to pin it to tick 30 exactly.
    tick(29);
    EXPECT_EQ(controller_->pollingStopChecks, 2);  // ticks 10 and 20
    tick();
    EXPECT_EQ(controller_->pollingStopChecks, 3);

    // Homing required again keeps the tenth-tick check out of this part, and the idle time starts
    // from 0 after the thirty ticks above.
    controller_->mustHome = true;
    prefs_->auto_disable_timeout = 300;
    g_idle_ms = 0;
    for (int idleTick = 1; idleTick <= 3; ++idleTick) {
        // Cleared before each tick, so the count is that tick's own: nothing on the first two, one
        // call on the third, when the limit of 300 is reached.
        controller_->recordingDriver().clearLog();
        tick();
        EXPECT_EQ(controller_->recordingDriver().callsOf(testsupport::DriverCall::EnableDrives).size(),
                  idleTick == 3 ? 1u : 0u)
            << idleTick;
    }
}

// A remote command waiting on its own thread has the machine: the idle checks, which run the stop
// test, and the drives' switching off wait for its end.
TEST_F(RefreshTimerGui, BesideARemoteWaitTheIdleChecksAndTheDrivesOffWait) {
    // Both actions are made due: without the remote work, thirty ticks would bring three stop
    // checks and the drives' switching off. The zeros below therefore come from the counter alone.
    controller_->mustHome = false;
    prefs_->auto_disable_timeout = 300;
    g_idle_ms = 0;
    controller_->recordingDriver().clearLog();
    ++g_remote_works_running;
    tick(30);
    --g_remote_works_running;
    EXPECT_EQ(controller_->pollingStopChecks, 0);
    EXPECT_TRUE(controller_->recordingDriver().callsOf(testsupport::DriverCall::EnableDrives).empty());
}

TEST_F(RefreshTimerGui, DrivePositionsAreNoLongerReadAfterTenFailedReads) {
    prefs_->driver_type = 4;
    g_drive_recovery_pending = true;  // as the disable-drives command leaves it: one mark with the refresh's
    EXPECT_TRUE(g_poll_drive_positions);
    // Fifteen ticks, but the reads stop at the tenth failure.
    tick(15);
    EXPECT_EQ(controller_->driveReads, 10);
    g_drive_recovery_tries = 0;  // as homing or re-enabling the drives do
    tick();
    EXPECT_EQ(controller_->driveReads, 11);
    // Successful reads are not limited: 11 so far and one for each of the 15 ticks make 26.
    controller_->driveReadsSucceed = true;
    tick(15);
    EXPECT_EQ(controller_->driveReads, 26);
}

TEST_F(RefreshTimerGui, ARunShowsTimeSpeedAndToolAndIsSavedAsAScreenshot) {
    prefs_->use_toolbox = true;
    auto toolbox = std::make_shared<ToolBoxTable>();
    toolbox->tool_in_use = 1;
    toolbox->holder_tool[1] = 1;
    const std::shared_ptr<ToolBoxTable> previousToolbox = currentToolbox();
    setCurrentToolbox(toolbox);
    const std::shared_ptr<Job> job = makeCurrentJob(kJobExecuting, 2);
    // The job was made with its last page current; a run begins on the first.
    job->firstPage();
    job->run_time.begin(*controller_);
    controller_->beginWork(controller_->running);
    controller_->pausedTicks = 0;
    // The start is set back by 125.5 s worth of ticks. As the virtual clock stands still, the
    // entry shows exactly 2:05.50 however long the tick takes.
    controller_->jobStartTicks = clock_.current() - int64_t(125.5 * g_tsc_ticks_per_second);
    controller_->currentSpeed = 100;
    controller_->currentTool = 1;
    controller_->toolEnabled = true;
    controller_->publishView();  // as the working thread does at each sample
    g_spindle_current = 2.5;
    tick();
    EXPECT_EQ(entryText("elapsed_time_entry"), "   2:05.50");
    EXPECT_EQ(entryText("instant_speed_entry"), "06.000");
    EXPECT_EQ(entryText("tool_entry"), "01(7) On  2.5A");
    ASSERT_TRUE(testsupport::showAndPaint(window_));
    EXPECT_TRUE(testsupport::savePicture(window_, testsupport::artifactPath("refresh_busy.png")));

    // The controller's running work is not ended here, so the empty time entry comes from the
    // job's state.
    makeCurrentJob(kJobReady);
    controller_->currentTool = 0;
    controller_->publishView();
    tick();
    EXPECT_EQ(entryText("elapsed_time_entry"), "");
    EXPECT_EQ(entryText("tool_entry"), "No Tool");
    setCurrentToolbox(previousToolbox);
}

TEST_F(RefreshTimerGui, TheViewFollowsAHeadOutsideItAndTheRulersMarkIt) {
    const ViewBox previousTable = g_table_extents, previousView = g_view_box;
    g_table_extents = {0, 0, -100, 1000, 1000, 0};
    g_view_box = {0, 0, -100, 200, 200, 0};
    // Outside the view on both axes, so both are centred: 500 and 400, each with 100 to either
    // side. Z keeps its range.
    PathPoint head;
    head.x = 500;
    head.y = 400;
    controller_->setMachinePosition(head);
    controller_->beginWork(controller_->running);
    tick();
    EXPECT_DOUBLE_EQ(g_view_box.minX, 400);
    EXPECT_DOUBLE_EQ(g_view_box.maxX, 600);
    EXPECT_DOUBLE_EQ(g_view_box.minY, 300);
    EXPECT_DOUBLE_EQ(g_view_box.maxY, 500);
    EXPECT_DOUBLE_EQ(g_view_box.minZ, -100);
    double lower = 0, upper = 0, position = 0, size = 0;
    gtk_ruler_get_range(GTK_RULER(lookup_widget(window_, "main_hruler")), &lower, &upper, &position, &size);
    EXPECT_DOUBLE_EQ(lower, 400 * kPointsPerMm);
    EXPECT_DOUBLE_EQ(upper, 600 * kPointsPerMm);
    EXPECT_DOUBLE_EQ(position, 500 * kPointsPerMm);
    // The ruler's size is a tenth of the view's width, 20 mm here.
    EXPECT_DOUBLE_EQ(size, 200 * kPointsPerMm / 10);
    gtk_ruler_get_range(GTK_RULER(lookup_widget(window_, "main_vruler")), &lower, &upper, &position, &size);
    // The vertical ruler runs the other way: its lower end holds the view's largest Y.
    EXPECT_DOUBLE_EQ(lower, 500 * kPointsPerMm);
    EXPECT_DOUBLE_EQ(upper, 300 * kPointsPerMm);
    EXPECT_DOUBLE_EQ(position, 400 * kPointsPerMm);

    head.x = -5;  // off the table: the view stays
    controller_->setMachinePosition(head);
    tick();
    EXPECT_DOUBLE_EQ(g_view_box.minX, 400);
    g_table_extents = previousTable;
    g_view_box = previousView;
}

TEST_F(RefreshTimerGui, TheStatusBarShowsPauseHomingAndTheActiveAlarm) {
    controller_->beginWork(controller_->running);
    controller_->paused = true;
    tick();
    EXPECT_EQ(statusText(), "Paused");
    controller_->paused = false;
    // Begun while the running work is still on: homing is what the bar names then. It is ended
    // below before the alarm texts are checked.
    controller_->beginWork(controller_->homing);
    tick();
    EXPECT_EQ(statusText(), "Moving Home");
    controller_->endWork(controller_->homing);
    std::snprintf(prefs_->alarm_caption[2], sizeof prefs_->alarm_caption[2], "Door");
    struct Case {
        bool error, pause;
        const char* text;
    } cases[] = {{true, false, "Error: Alarm 'Door' active."},
                 {false, true, "Wait: Alarm 'Door' active."},
                 {false, false, "Warning: Alarm 'Door' active."}};
    // The index selects the caption and both flags, so all three are set at 2.
    controller_->alarmIndex = 2;
    for (const Case& c : cases) {
        prefs_->alarm_generate_error[2] = c.error;
        prefs_->alarm_generate_pause[2] = c.pause;
        tick();
        EXPECT_EQ(statusText(), c.text);
    }
}

// The adjustment signals a change of value, so this counts moves of the slider, not ticks.
void countSliderWrite(GtkAdjustment*, gpointer writes) {
    ++*static_cast<int*>(writes);
}

TEST_F(RefreshTimerGui, TheIntensitySliderMovesOnlyPastItsThreshold) {
    prefs_->enable_intensity = true;
    prefs_->intensity_range = 100;
    IntensityChannel& channel = controller_->intensityChannels[0];
    channel.minIntensity = 0;
    channel.maxIntensity = 1000;
    GtkWidget* slider = lookup_widget(window_, "intensity_hscale");
    gtk_range_set_range(GTK_RANGE(slider), 0, 100);
    int writes = 0;
    g_signal_connect(gtk_range_get_adjustment(GTK_RANGE(slider)), "value-changed",
                     G_CALLBACK(countSliderWrite), &writes);
    struct Case {
        int raw;
        int writes;
        double value;
    } cases[] = {{500, 1, 50}, {504, 1, 50}, {506, 2, 50.6}};
    for (const Case& c : cases) {
        channel.lastValue = c.raw;
        tick();
        EXPECT_EQ(writes, c.writes) << c.raw;
        EXPECT_DOUBLE_EQ(gtk_range_get_value(GTK_RANGE(slider)), c.value) << c.raw;
    }
}

TEST_F(RefreshTimerGui, AProgramARunAskedForIsLoadedAndStartedWhenReady) {
    struct Case {
        ProgramLoadRequest request;
        const char* call;
        bool autostart;
    } cases[] = {
        {{"next.cnc", -1, true}, "loadJobFile next.cnc", true},
        {{"", 42, true}, "downloadNextJob 42 1", true},
        {{"other.cnc", -1, false}, "loadJobFile other.cnc", false},
    };
    commands_.loadsReadyJobs(true);
    for (const Case& c : cases) {
        makeCurrentJob(kJobDone);
        commands_.clear();
        g_pending_program_load.set(c.request);
        endWorkerRun();
        tick();
        EXPECT_EQ(commands_.calls(), Calls{c.call});
        EXPECT_EQ(bool(g_autostart), c.autostart) << c.call;
        EXPECT_FALSE(g_pending_program_load.pending());
        // Taken back by hand, or the mark of the second case would still stand in the third, which
        // expects none.
        g_autostart = false;
    }
    // The next worker cleared the finished mark before the tick: the run counter still shows the end.
    commands_.clear();
    g_pending_program_load.set({"late.cnc", -1, false});
    // Raises the counter and the mark together; the mark is then cleared so that the counter is
    // all the tick has to go by.
    endWorkerRun();
    g_worker_finished = false;
    tick();
    EXPECT_EQ(commands_.calls(), Calls{"loadJobFile late.cnc"});
}

}  // namespace
