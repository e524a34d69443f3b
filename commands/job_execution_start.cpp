// The start command's steps, in the order they run: the resume of a paused run, the guards, the
// repetitions, homing, the measurements before a run, the restart question, the shared working
// areas, the start key, the program reload, the limit checks, the work areas' wait, and the post of
// the job-run worker.
#include "app/controller_not_ready.h"
#include "app/gtk_iterations.h"
#include "app/head_area_registration.h"
#include "app/job_displays.h"
#include "app/job_run_worker.h"
#include "app/message_window.h"
#include "app/start_options.h"
#include "app/status_text.h"
#include "app/view_commands.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/drive_recovery_state.h"
#include "commands/homing_commands.h"
#include "commands/job_execution.h"
#include "commands/job_execution_area.h"
#include "commands/job_execution_state.h"
#include "commands/main_window_controls.h"
#include "commands/measure_cmd.h"
#include "commands/operator_prompts.h"
#include "commands/selection_commands.h"
#include "commands/server_job_commands.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "control/tool_changes.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "remote/ctrl_server.h"
#include "remote/remote_shared_area_client.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// The shared working areas' job share: at most this many looks, this far apart (ms).
constexpr int kJobShareLooks = 10;
constexpr int kJobShareLookMs = 200;
// One look at the table's work areas before the operator is told to wait (ms).
constexpr int kWorkAreaLookMs = 100;

JobRunPoster g_job_run_poster = postWindowWorker;

const char* startCatalogueText(const char* text) {
    return catalogueText(kTextDomain, text);
}

// A program pause that left the drives to themselves needs the emergency reset first. False when
// the stop is still there, after telling the operator why.
bool emergencyPauseCleared(QorControl& controller) {
    if (!controller.pauseDrivesOff || !controller.checkStop(true)) {
        return true;
    }
    showMessage("To Continue RESET Emergency and CLOSE this Window", false, true, false);
    if (controller.driver) {
        controller.driver->clearError();
    }
    if (!controller.checkStop(true)) {
        return true;
    }
    controllerNotReady(false, true);
    return false;
}

// The paused run goes on in its worker.
void resumePausedRun(QorControl& controller) {
    if (!emergencyPauseCleared(controller)) {
        return;
    }
    controller.paused = false;
    g_shown_pause_state = false;
    showDisableToolButton(false);
    setStatusText(nullptr);
}

void announceRepetitions(const QorControlPrefs& prefs) {
    if (prefs.job_repeat_max > 1 && !g_repetition_restart) {
        char text[160];
        std::snprintf(text, sizeof text, startCatalogueText("Preparing to execute job copies %d to %d."),
                      prefs.job_repeat_n, prefs.job_repeat_max);
        showMessage(text, true, true, false);
        if (!g_job_restart_handler) {
            g_job_restart_handler = on_start_activate;
        }
    }
    g_repetition_restart = false;
}

bool homingForcedBeforeEveryStart() {
    const char* value = std::getenv("QORCONTROL_DISABLE_HOMING");
    return value && std::atoi(value) == 2;
}

// Homing when asked for, or when the machine is not referenced; false when the controller cannot
// be used afterwards.
bool controllerReferenced() {
    if (homingForcedBeforeEveryStart()) {
        on_move_home_activate(nullptr, nullptr);
    }
    if (controllerNotReady(true, true)) {
        return false;
    }
    if (g_controller->mustHome || !g_controller->driver || !g_controller->driver->isReady()) {
        on_move_home_activate(nullptr, nullptr);
    }
    return !controllerNotReady(false, true) && g_controller && !g_controller->mustHome;
}

void measureToolBeforeRun(const QorControlPrefs& prefs) {
    if (prefs.tool_measuring_enabled && prefs.tool_measuring_before_start) {
        on_auto_measure_tool_length1_activate(nullptr, nullptr);
        if (prefs.prod_server_password_given) {
            on_reload_job_from_server_activate(nullptr, nullptr);
        }
    }
}

enum class RestartAnswer { FromStart, GoOn, Closed };

// A finished job starts again from its beginning; a partly run one only when the operator says so.
RestartAnswer restartFromBeginning(Job& job) {
    if (job.state == kJobDone) {
        job.rewind();
        return RestartAnswer::FromStart;
    }
    if (job.state == kJobEmpty || job.state == kJobReady) {
        return RestartAnswer::FromStart;
    }
    switch (askQuestion(startCatalogueText("Restart job from the begin ?"))) {
        case 1:
            job.rewind();
            return RestartAnswer::FromStart;
        case 0:
            return RestartAnswer::GoOn;
        default:
            g_autostart_blocked = true;
            return RestartAnswer::Closed;
    }
}

bool jobShareWanted(const Job& job) {
    CtrlServer* server = g_command_server.load();
    return server && server->countSharedWorkingAreas() > 0 && !job.shared_job;
}

// A head on a shared table starts only when the master knows both areas; a requested job share
// gets a moment to be split off.
bool sharedAreasReady(const QorControlPrefs& prefs, const Job& job) {
    if (!prefs.shared_wa_enabled || !g_remote_shared_area_client) {
        return true;
    }
    if (!g_remote_shared_area_client->getNRegisteredSharedWorkingAreas()) {
        showRefusal("Cannot start until all shared workareas are defined");
        registerHeadOnSharedArea(true, false);
        return false;
    }
    for (int look = 0; look < kJobShareLooks && jobShareWanted(job); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kJobShareLookMs));
    }
    return true;
}

bool materialMeasuringDue(const QorControlPrefs& prefs, const Job& job) {
    return !g_material_measured && job.measurePointCount() > 0 && prefs.mat_thick_measuring_enabled &&
           prefs.enable_mode_3d;
}

// The machine's start key, when one is configured: false when the wait could not start or the
// controller is not ready afterwards (a stop during the wait).
bool startKeyPressed(const QorControlPrefs& prefs) {
    if (prefs.start_input <= 0 || !prefs.wait_for_start_input) {
        return true;
    }
    showMessage(startCatalogueText("Please press the start key."), true, false, false);
    setStatusText(startCatalogueText("Waiting"));
    const bool posted = handOffToWorker(waitStartKeyThread, nullptr, kStartKeyWait) != HandoffEnd::NotPosted;
    setStatusText(nullptr);
    hideMessage();
    return posted && !controllerNotReady(false, true);
}

void reloadProgram(const QorControlPrefs& prefs, Job& job) {
    if (!prefs.auto_reload_cnc_jobs || !job.cnc_program) {
        return;
    }
    PathPoint start = restingPathPoint();
    g_controller->getPosition(start);
    if (job.cnc_program->fileExists()) {
        job.cnc_program->reload(&start);
    }
    job.changed = true;
}

bool insideWorkingArea(const QorControlPrefs& prefs, const point3d& boxMin, const point3d& boxMax) {
    const std::string sides = outsideWorkingAreaSides(boxMin, boxMax, prefs.limit_min, prefs.limit_max,
                                                      prefs.tool_warea_allow_zout);
    if (sides.empty()) {
        return true;
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  startCatalogueText("Job Outside Working Area [%s]. Continue execution ?"), sides.c_str());
    return askQuestion(text) == 1;
}

bool insideToolAreas(const QorControlPrefs& prefs, Job& job) {
    if (prefs.tools_share_warea) {
        return true;
    }
    const int tool = job.checkMachineLimits(*g_controller);
    if (tool <= 0) {
        return true;
    }
    char text[120];
    std::snprintf(text, sizeof text, startCatalogueText("ERROR: Tool %d has lines outside working area!"),
                  tool);
    showMessage(text, false, true, false);
    return false;
}

// The table's work areas under the job must report ready. The operator's close of the waiting
// message ends the start, the program hiding it ends nothing; the message is shown once, so a close
// between two looks is never lost.
bool workAreasReady(const point3d& boxMin, const point3d& boxMax) {
    if (g_forced_start) {
        g_forced_start = false;
        return true;
    }
    const extents box{boxMin, boxMax};
    bool shown = false;
    while (!g_controller->waitWorkAreasReady(box, kWorkAreaLookMs)) {
        if (controllerNotReady(false, true) || (shown && messageClosedByOperator())) {
            return false;
        }
        runPendingIterations(1);
        if (!shown) {
            showMessage(startCatalogueText("Waiting for work area ready."), true, false, false);
            shown = true;
        }
        runPendingIterations(1);
        if (messageClosedByOperator()) {
            return false;
        }
    }
    if (shown) {
        hideMessage();
    }
    return true;
}

void applySpeedSlider() {
    GtkWidget* slider = g_main_window ? lookup_widget(g_main_window, "speed_hscale") : nullptr;
    if (slider) {
        on_speed_hscale_value_changed(gtk_range_get_adjustment(GTK_RANGE(slider)), nullptr);
    }
}

// The tools, then the worker, which starts a drawing's spindle; a failed post leaves the tools enabled.
void postJobRun() {
    g_worker_started = false;
    if (g_follow_head) {
        on_follow_cutting_head_activate(nullptr, nullptr);
    }
    setStatusText(startCatalogueText("Executing"));
    applySpeedSlider();
    QorControl& controller = *g_controller;
    controller.toolOutputsInhibited = g_run_without_tools;
    g_job_run_refused = false;
    if (g_job_run_poster(runJobThread, nullptr, false, nullptr)) {
        setStatusText(nullptr);
        return;
    }
    controller.toolOutputsInhibited = false;
    showRefusal("Error: Cannot start controller thread.");
}

// Everything after the guards; returns on the first step that ends the start.
void startJob() {
    g_controller->clearRecording();
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    announceRepetitions(prefs);
    if (!controllerReferenced()) {
        return;
    }
    measureToolBeforeRun(prefs);
    const std::shared_ptr<Job> job = currentJob();  // a reload from the server may have replaced it
    if (!job || job->state == kJobEmpty) {
        return;
    }
    const RestartAnswer restart = restartFromBeginning(*job);
    if (restart == RestartAnswer::Closed || !sharedAreasReady(prefs, *job)) {
        return;
    }
    g_autostart_blocked = false;
    if (materialMeasuringDue(prefs, *job)) {
        on_auto_measure_material_thickness_activate(nullptr, nullptr);
        return;
    }
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    if (prefs.use_toolbox && toolbox) {
        applyTool(*toolbox, g_controller, toolbox->tool_in_use);
    }
    if (!startKeyPressed(prefs)) {
        return;
    }
    if (restart == RestartAnswer::FromStart) {
        reloadProgram(prefs, *job);
    }
    point3d boxMin, boxMax;
    job->boundingBox(boxMin, boxMax);
    if (insideWorkingArea(prefs, boxMin, boxMax) && insideToolAreas(prefs, *job) &&
        workAreasReady(boxMin, boxMax)) {
        postJobRun();
    }
}

// Another thread holds the machine for its work (a client's command that has taken it): the run's
// worker would be refused, and the start does not wait for it to tell the operator.
bool refusedWhileHeldForWork() {
    if (g_controller->workHolds.load() > 0) {
        showRefusal("Controller is running !");
        return true;
    }
    return false;
}

}  // namespace

void installJobRunPoster(JobRunPoster poster) {
    g_job_run_poster = poster ? poster : postWindowWorker;
}

void on_start_activate(GtkAction*, gpointer) {
    if (!g_controller) {
        return;
    }
    const std::shared_ptr<Job> job = currentJob();
    const bool paused = g_controller->paused;
    if (!paused && (!job || job->state == kJobEmpty)) {
        return;
    }
    on_unselect_activate(nullptr, nullptr);
    if (paused) {
        resumePausedRun(*g_controller);
        return;
    }
    if (refusedWhileRunning() || refusedWhileHeldForWork()) {
        return;
    }
    g_status_message.set(nullptr);
    if (g_start_in_progress) {
        return;
    }
    g_start_in_progress = true;
    startJob();
    g_start_in_progress = false;
}

void startCurrentJob() {
    on_start_activate(nullptr, nullptr);
}

void on_forced_start_activate(GtkAction*, gpointer) {
    g_forced_start = true;
    on_start_activate(nullptr, nullptr);
    g_forced_start = false;
}

void on_simulation_start_without_tools_activate(GtkAction*, gpointer) {
    if (!g_controller || !currentJob() || refusedWhileRunning()) {
        return;
    }
    g_run_without_tools = true;
    on_start_activate(nullptr, nullptr);
    g_run_without_tools = false;
}

void* waitStartKeyThread(void*) {
    // Waiting for the key moves nothing and keeps the priority it was started with.
    WorkerOptions options;
    options.drainQueue = false;
    options.raisePriority = false;
    runWorker(options, [](QorControl& controller) { controller.waitStartButton(); });
    return nullptr;
}
