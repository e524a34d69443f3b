/*
 * Prepares the surroundings in which a test can call the refresh directly, and removes them again.
 * The refresh works on program-wide globals, so these are reset both before and after a test, and
 * a controller and main window of the test's own stand in them meanwhile. Ticks run in the calling
 * thread, while a second thread waits for them to end and aborts the process if they do not. Jobs
 * are built complete before they become the current one.
 */
#include "tests/app/refresh_timer_fixture.h"

#include "app/controller_not_ready.h"
#include "app/job_run_worker.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "app/refresh_timer.h"
#include "app/refresh_timer_state.h"
#include "app/spindle_current.h"
#include "app/start_options.h"
#include "app/view_projection.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "app/worker_threads.h"
#include "commands/drive_recovery_state.h"
#include "commands/job_execution_state.h"
#include "control/status_message.h"
#include "dialogs/dialog_registry.h"
#include "jobs/polyline.h"
#include "program/flow_control.h"
#include "remote/remote_motion.h"
#include "tests/app/named_window.h"
#include "tests/support/gui/statusbar_text.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace timertest {

// Counted before the result is given, so failed reads count too.
bool TimerController::readDrivePositions() {
    ++driveReads;
    return driveReadsSucceed;
}

bool TimerController::checkStop(bool poll) {
    if (poll) {
        ++pollingStopChecks;
    }
    return RecordingController::checkStop(poll);
}

// The mutex guards finished, which both threads use; the thread itself is touched by the owner
// alone.
struct Watchdog::State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

Watchdog::Watchdog(int seconds) : state_(std::make_unique<State>()) {
    State* state = state_.get();
    // Started last, when the mutex, the condition and the flag it uses exist. It holds the pointer
    // to the state, which stays put on the heap.
    state->thread = std::thread([state, seconds] {
        std::unique_lock<std::mutex> lock(state->mutex);
        // The predicate is tested before the first sleep and at every wake-up, so an end that
        // comes before the wait is not missed and a spurious wake-up does not count as one.
        if (!state->done.wait_for(lock, std::chrono::seconds(seconds), [state] { return state->finished; })) {
            std::fprintf(stderr, "watchdog: the refresh did not come back within %d s\n", seconds);
            std::abort();
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->finished = true;
    }
    state_->done.notify_one();
    // The state must outlive the thread that reads it, hence the join before it is freed.
    state_->thread.join();
}

namespace {

// The refresh's own state and the marks it consumes, as the program starts with them.
void resetRefreshState() {
    g_refresh_ticks = 0;
    g_roll_page_input = -2;
    g_idle_ms = 0;
    g_shown_homing = false;
    g_shown_channel = 0;
    g_shown_intensity = g_shown_intensity_raw = g_shown_intensity2 = -1;
    g_shown_speed_override = 1;
    g_shown_pause_state = false;
    g_drives_keep_home_offsets = false;
    g_drive_recovery_tries = 0;
    g_poll_drive_positions = false;
    g_board_missing = false;
    g_worker_finished = false;
    // The run counter goes on from test to test; catching up with it keeps an earlier test's run
    // from looking like a new end.
    g_refresh_seen_runs = g_worker_runs;
    g_repeat_request = false;
    g_measure_length_request = false;
    g_measure_radius_request = false;
    g_autostart = false;
    g_exit_after_run = false;
    g_autostart_blocked = false;
    g_job_restart_handler = nullptr;
    g_repetition_restart = false;
    g_remote_motion = false;
    g_spindle_current = 0;
    g_status_message.set(nullptr);
    // Taking the request empties the slot; the result is dropped on purpose.
    g_pending_program_load.take();
}

}  // namespace

void RefreshTimerTest::SetUp() {
    GuiTest::SetUp();
    resetRefreshState();
    controller_ = std::make_unique<TimerController>();
    controller_->initialised = true;
    controller_->hardwareOk = true;
    controller_->mustHome = true;  // the tenth-tick hardware check stays out of tests that do not want it
    previousController_ = g_controller;
    g_controller = controller_.get();
    forgetWorkAreaRulers();  // those of another test's main window
    window_ = create_main_window();
    g_main_window = window_;
}

void RefreshTimerTest::TearDown() {
    if (g_message_dialog && GTK_WIDGET_VISIBLE(g_message_dialog)) {
        hideMessage();
    }
    g_remembered_message.clear();
    g_emergency_message_shown = false;
    setCurrentJob(nullptr);
    // The fixture's controller lives until the fixture is destroyed, so the global lets go of it
    // first.
    g_controller = previousController_;
    g_main_window = nullptr;
    gtk_widget_destroy(window_);
    resetRefreshState();
}

void RefreshTimerTest::tick(int count) {
    // One bound for all the ticks together, not for each.
    Watchdog watchdog(60);
    for (int i = 0; i < count; ++i) {
        onRefreshTimer(nullptr);
    }
}

std::shared_ptr<Job> RefreshTimerTest::makeCurrentJob(int state, int pages) {
    auto job = std::make_shared<Job>();
    for (int i = 0; i < pages; ++i) {
        auto* page = new JobPage;
        const point3d points[] = {{double(i), 0, 0}, {double(i), 10, 0}};
        auto* line = new Polyline(2, points);
        // Marked done so that a test can see a rewind clear it.
        line->done = true;
        page->polylines.append(line);
        job->pages.append(page);
    }
    // Without pages there is no last node to look up, and the list keeps its own current.
    if (pages > 0) {
        job->pages.current = job->pages.node_at(pages - 1);
    }
    job->state = state;
    setCurrentJob(job);
    return job;
}

std::string RefreshTimerTest::entryText(const char* name) const {
    return gtk_entry_get_text(GTK_ENTRY(lookup_widget(window_, name)));
}

std::string RefreshTimerTest::statusText() const {
    return testsupport::statusbarText(lookup_widget(window_, "statusbar"));
}

}  // namespace timertest
