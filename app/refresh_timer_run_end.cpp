// The end of a run as the refresh sees it: the next repetition, quitting after a command-line job,
// the measurements due, and the program a run asked to load.
#include "app/controller_not_ready.h"
#include "app/head_area_registration.h"
#include "app/job_displays.h"
#include "app/job_run_worker.h"
#include "app/message_window.h"
#include "app/pointer_state.h"
#include "app/refresh_timer_commands.h"
#include "app/refresh_timer_steps.h"
#include "app/start_options.h"
#include "app/status_button.h"
#include "app/status_text.h"
#include "app/worker_threads.h"
#include "commands/job_execution_state.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/plc_host.h"
#include "jobs/job.h"
#include "program/flow_control.h"

#include <atomic>
#include <memory>

namespace {

// Every page back to its beginning, ending on the first.
void rewindEveryPage(Job& job) {
    job.firstPage();
    for (int page = 0; page < job.pages.count; ++page) {
        job.rewind();
        job.nextPage();
    }
    job.firstPage();
}

// The run just made counts; the run that reaches job_repeat_max is the last copy, after which the
// counters start again. Whether that run was the last.
bool countRepetition(QorControlPrefs& prefs) {
    ++prefs.job_repeat_n;
    if (prefs.job_repeat_n < prefs.job_repeat_max) {
        return false;
    }
    prefs.job_repeat_n = 0;
    prefs.job_repeat_max = 0;
    return true;
}

// The repetitions are over (the counters already reset): the job waits on its first page.
void endRepetitions(QorControlPrefs& prefs) {
    g_job_restart_handler = nullptr;
    QorControlPrefs::save(&prefs, nullptr);
    updateStatusButton();
    const std::shared_ptr<Job> job = currentJob();
    if (job && job->pages.count > 1) {
        rewindEveryPage(*job);
    }
}

void startNextRepetition(QorControlPrefs& prefs) {
    QorControlPrefs::save(&prefs, nullptr);
    g_repetition_restart = true;
    const std::shared_ptr<Job> job = currentJob();
    if (job && job->state == kJobDone) {
        if (job->pages.count > 1) {
            g_selection.clear();
            rewindEveryPage(*job);
        }
        job->rewind();
    }
    g_job_restart_handler(nullptr, nullptr);
}

// A measurement the run asked for, when the machine is ready and the job is done: the command
// clears the request.
void measureAfterRun(const std::atomic<bool>& request, void (*measure)(), QorControl& controller) {
    if (!request) {
        return;
    }
    setStatusText(nullptr);
    if (currentPrefs()->plc_enabled) {
        runPlcCycle(&controller, !controller.running);
    }
    measure();
}

// The program a run's action asked for: a file, or a production-server job; started once loaded
// when the request says so and the new job is ready.
void loadPendingProgram() {
    const std::optional<ProgramLoadRequest> request = g_pending_program_load.take();
    if (!request) {
        return;
    }
    if (!request->filename.empty()) {
        g_timer_commands.loadJobFile(request->filename.c_str());
    } else {
        g_timer_commands.downloadNextJob(request->server_id, true);
    }
    if (request->start) {
        const std::shared_ptr<Job> job = currentJob();
        g_autostart = job && job->state == kJobReady;
    }
}

}  // namespace

bool refreshRepetition() {
    if (!g_repeat_request.exchange(false)) {
        return false;
    }
    g_autostart = false;
    // Counted in an edit, so an edit published from another thread meanwhile neither drops the count
    // nor is dropped.
    bool last = false;
    const std::shared_ptr<QorControlPrefs> prefs =
        editCurrentPrefs([&last](QorControlPrefs& edited) { last = countRepetition(edited); });
    if (!prefs) {
        return false;
    }
    if (last) {
        endRepetitions(*prefs);
        return false;
    }
    if (prefs->job_repeat_max > 0 && g_job_restart_handler) {
        startNextRepetition(*prefs);
        return true;
    }
    return false;
}

bool refreshRunEnded(QorControl& controller) {
    if (g_job_run_refused.exchange(false)) {
        tellMachineBusy(false);
    }
    showDisableToolButton(false);  // a pause's offer ends with the run
    const bool ready = !controllerNotReady(false, false);
    const std::shared_ptr<Job> job = currentJob();
    const bool done = job && job->state == kJobDone;
    if (ready) {
        registerHeadOnSharedArea(true, false);
        if (currentPrefs()->shared_wa_slave && done) {
            hideMessage();
        }
    }
    if (g_exit_after_run && done) {
        controller.disableDrivesOnDestroy = false;  // the drives stay on after a command-line job
        gtk_main_quit();
        return true;
    }
    if (ready && done) {
        measureAfterRun(g_measure_length_request, g_timer_commands.measureToolLength, controller);
        if (QorControl* now = g_controller) {
            measureAfterRun(g_measure_radius_request, g_timer_commands.measureToolRadius, *now);
        }
    }
    loadPendingProgram();
    return false;
}
