#include "commands/seek_mode.h"

#include "app/controller_not_ready.h"
#include "app/manual_controls_display.h"
#include "app/message_window.h"
#include "app/status_text.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/manual_move.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/plc_host.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"

#include <chrono>
#include <thread>

namespace {

constexpr int kSeekIdleSleepMs = 5;

JobRunPoster g_seek_poster = postWindowWorker;

bool seekRefused(const QorControlPrefs& prefs) {
    if (refusedWhileRunning()) {
        return true;
    }
    if (prefs.shared_wa_enabled) {
        showRefusal("Operation disabled with shared-workarea/multi-heads !");
        return true;
    }
    if (hasPlcTrajectoryHook()) {
        showRefusal("Operation disabled by motion validator procedure !");
        return true;
    }
    return controllerNotReady(false, true) || !manualMoveReferenced(false);
}

bool seekDialogShown() {
    return g_manual_controls_dialog && GTK_WIDGET_VISIBLE(g_manual_controls_dialog);
}

// Keeps the GUI alive (pointer events reach the work area) until the worker has given the controller
// back. Closing the manual controls ends the seek loop; the end request is repeated while the dialog
// stays closed, since the loop clears it as it starts.
void followPointerUntilEnd(const WorkerTicket& ticket) {
    while (!workerStartedAndIdle(ticket)) {
        if (!seekDialogShown() && g_controller && isWorkerStarted()) {
            g_controller->manualStopRequested = true;
        }
        if (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSeekIdleSleepMs));
        }
    }
}

void leaveSeekMode() {
    // A request repeated as the seek loop ended would stop the next manual motion at its start.
    if (g_controller) {
        g_controller->manualStopRequested = false;
    }
    if (g_controller && g_controller->running) {
        on_emergency_stop_activate(nullptr, nullptr);
    }
    setStatusText(nullptr);
    hideMessage();
    if (controllerNotReady(false, true) && g_manual_controls_dialog) {
        gtk_widget_hide(g_manual_controls_dialog);
    }
    updateManualControls();
}

}  // namespace

void on_seek_target_button_clicked(GtkButton*, gpointer) {
    if (!g_controller || seekRefused(*currentPrefs())) {
        return;
    }
    setStatusText(catalogueText(kTextDomain, "Seek Mode"));
    g_worker_started.store(false, std::memory_order_release);
    WorkerTicket ticket;
    if (!g_seek_poster(seekTargetThread, nullptr, false, &ticket.runsBefore)) {
        setStatusText(nullptr);
        showRefusal(kThreadFailureText);
        return;
    }
    followPointerUntilEnd(ticket);
    leaveSeekMode();
}

void* seekTargetThread(void*) {
    runWorker(WorkerOptions{}, [](QorControl& controller) { controller.manualMotion(); });
    return nullptr;
}

void installSeekPoster(JobRunPoster poster) {
    g_seek_poster = poster ? poster : postWindowWorker;
}
