// Pause, interrupt and stop of the running job, and the top dialog's execution buttons. These run
// while the job-run worker runs: they only write the controller's and the job's marks, which the
// worker polls.
#include "app/job_displays.h"
#include "app/message_window.h"
#include "app/work_area_view.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/job_execution.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "remote/remote_motion.h"
#include "remote/remote_shared_area_client.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The stop button waits for standstill at most this many times this long (ms).
constexpr int kStandstillLooks = 10;
constexpr int kStandstillLookMs = 1000;

void showStopText(const char* text) {
    showMessage(catalogueText(kTextDomain, text), true, true, false);
}

// The run ends at its next interruption point: the job's stop request and a program's abort.
void requestJobInterrupt(Job& job) {
    job.stop_requested = true;
    if (job.cnc_program) {
        job.cnc_program->stop_request = true;
    }
}

// A paused controller standing still is told to end the run from its pause; the worker then ends
// it in order. True when told.
bool interruptFromPause(QorControl& controller) {
    if (!controller.paused || controller.mustHome) {
        return false;
    }
    controller.stopRequested = true;
    controller.interruptRequested = true;
    return true;
}

void waitForStandstill(const QorControl& controller) {
    for (int look = 0; look < kStandstillLooks && controller.currentSpeed != 0; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStandstillLookMs));
    }
}

bool jobIsExecuting(const std::shared_ptr<Job>& job) {
    return job && job->state == kJobExecuting;
}

// With no work on the machine, the drives, the tools and the spindles go off from here, as a stop on
// referenced drives leaves them, under a work hold of this thread's own so that no worker takes the
// machine meanwhile. False when some work has it: a worker the window posted (holding the machine or
// not yet), a worker or a remote command holding it (marked running or not yet), or a work marked on
// this thread.
bool switchedOffIdleMachine() {
    if (g_remote_works_running > 0 || windowWorkerPending()) {
        return false;
    }
    const ControllerUse use(ControllerHold::kWork);
    if (!use || use->workMarked()) {
        return false;
    }
    use->enableDrives(false);
    use->switchToolsOff();
    use->spindleOff(false);
    return true;
}

}  // namespace

void on_pause_activate(GtkAction*, gpointer) {
    if (!g_controller || !g_controller->running || g_controller->paused) {
        return;
    }
    g_controller->paused = true;
    if (g_controller->toolEnabled) {
        showDisableToolButton(true);
    }
}

void on_disable_tool_button_clicked(GtkButton* button, gpointer) {
    if (g_controller && g_controller->paused && g_controller->running && g_controller->toolEnabled) {
        g_controller->toolOffRequested = true;
    }
    gtk_widget_hide(GTK_WIDGET(button));
}

void on_stop_button_clicked(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = currentJob();
    if (!g_controller || !g_controller->running || !jobIsExecuting(job)) {
        on_emergency_stop_activate(nullptr, nullptr);
        return;
    }
    QorControl& controller = *g_controller;
    requestJobInterrupt(*job);
    controller.paused = true;
    waitForStandstill(controller);
    interruptFromPause(controller);
    showStopText("Execution Interrupted");
}

void on_interrupt_execution_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = currentJob();
    if (!g_controller || !g_controller->running || !job) {
        return;
    }
    QorControl& controller = *g_controller;
    requestJobInterrupt(*job);
    const char* text = "About to interrupt Execution";
    if (controller.paused && controller.currentSpeed == 0) {
        interruptFromPause(controller);
        text = "Execution Interrupted";
    }
    showStopText(text);
}

// Work on another thread, a remote wait's too, is stopped by that thread at its next stop test:
// switching the drives off from here would touch the machine beside it and leave the wait running.
void on_emergency_stop_activate(GtkAction*, gpointer) {
    if (!g_controller || switchedOffIdleMachine()) {
        return;
    }
    g_controller->emergencyStop();
    // A slave head's job is the master's: the master stops it too.
    if (currentPrefs()->shared_wa_slave && g_remote_shared_area_client && jobIsExecuting(currentJob())) {
        g_remote_shared_area_client->stopJob();
    }
}

void on_button2_clicked(GtkButton*, gpointer) {
    if (!g_controller) {
        return;
    }
    if (g_controller->paused) {
        g_controller->paused = false;
        showDisableToolButton(false);
        return;
    }
    if (refusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<Job> job = currentJob();
    if (job && job->state > kJobReady) {
        job->rewind();
    }
    startCurrentJob();
}

void on_button3_clicked(GtkButton*, gpointer) {
    on_emergency_stop_activate(nullptr, nullptr);
}

void on_button4_clicked(GtkButton*, gpointer) {
    on_pause_activate(nullptr, nullptr);
}

void on_status_button_clicked(GtkButton*, gpointer) {}
