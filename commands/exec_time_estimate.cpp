// The execution-time estimate. The worker runs the job on the estimate's own simulation controller
// and holds its own reference to the job, so a job replaced meanwhile stays alive until the run
// ends; while the estimate runs, the commands that change the job refuse (refusedWhileRunning).
#include "commands/exec_time_estimate.h"

#include "app/message_window.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/job_execution_state.h"
#include "commands/operator_prompts.h"
#include "commands/worker_handoff.h"
#include "config/toolbox_current.h"
#include "control/controller_feed.h"
#include "control/status_message.h"
#include "control/tool_changes.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"

#include <sched.h>
#include <cstdio>
#include <string>

namespace {

constexpr double kMillisPerMinute = 60000;
constexpr double kMillisPerSecond = 1000;

struct SimulationRun {
    QorControl* controller;
    std::shared_ptr<Job> job;
};

std::unique_ptr<QorControl> makeSimulationController(const QorControlPrefs& prefs) {
    return std::make_unique<QorControlFeed>(prefs, true);
}

SimulationControllerFactory g_simulation_factory = makeSimulationController;

const char* estimateText(const char* text) {
    return catalogueText(kTextDomain, text);
}

// The estimate rewinds the job: a partly run job would lose its restart point, so the operator
// decides first. True when the estimate may run.
bool estimateMayRewind(const Job& job) {
    if (job.state == kJobEmpty || job.state == kJobReady || job.state == kJobDone) {
        return true;
    }
    return askQuestion(estimateText("Restart job from the begin ?")) == 1;
}

// The live job's tool and speed override, so the estimate runs as the job would.
std::unique_ptr<QorControl> simulationControllerFor(const QorControlPrefs& prefs) {
    std::unique_ptr<QorControl> simulation = g_simulation_factory(prefs);
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    if (prefs.use_toolbox && toolbox) {
        applyTool(*toolbox, simulation.get(), toolbox->tool_in_use);
    }
    const double speed =
        g_controller && g_controller->relativeSpeedEnabled ? g_controller->relativeSpeed.load() : 1.0;
    if (simulation->relativeSpeedEnabled) {
        simulation->relativeSpeed = speed;
    }
    return simulation;
}

std::string simulatedTimeText(double milliseconds) {
    const int minutes = int(milliseconds / kMillisPerMinute);
    const int seconds = int((milliseconds - minutes * kMillisPerMinute) / kMillisPerSecond);
    char text[120];
    std::snprintf(text, sizeof text, estimateText("Aprox. Execution time: %d min %d sec"), minutes, seconds);
    return text;
}

// Runs the estimate and answers its text; empty when the worker could not be posted. Its worker moves
// no machine, so it is not the window's work: the live machine stays idle for the Emergency and the
// refresh timer.
std::string runEstimate(QorControl& simulation, const std::shared_ptr<Job>& job) {
    SimulationRun run{&simulation, job};
    WorkerTicket ticket;
    if (!postHandoffWorker(simulationThread, &run, kSimulationWait, ticket, requestThread)) {
        return {};
    }
    showMessage(estimateText("Simulating program execution: please wait..."), true, false, false);
    if (waitForHandoff(ticket, kSimulationWait, &simulation) == HandoffEnd::Done) {
        return simulatedTimeText(simulation.getSimulatedTime());
    }
    // The operator closed the message: the run stops, and the controller lives until it has ended.
    simulation.emergencyStop();
    HandoffWait drain = kSimulationWait;
    drain.onMessageClosed = MessageClose::Ignored;
    waitForHandoff(ticket, drain, &simulation);
    return estimateText("Simulation stopped.");
}

}  // namespace

void installSimulationControllerFactory(SimulationControllerFactory factory) {
    g_simulation_factory = factory ? factory : makeSimulationController;
}

void on_calculate_exec_time_activate(GtkAction* action, gpointer) {
    const std::shared_ptr<Job> job = currentJob();
    if (g_controller && g_controller->running) {
        showRefusal("Controller is running !");
        return;
    }
    if (!job || job->state == kJobEmpty) {
        showRefusal("There is no current Job !");
        return;
    }
    if (g_simulation_in_progress || !estimateMayRewind(*job)) {
        return;
    }
    g_simulation_in_progress = true;
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    std::unique_ptr<QorControl> simulation = simulationControllerFor(*prefs);
    const std::string text = runEstimate(*simulation, job);
    simulation.reset();
    g_status_message.set(nullptr);
    if (!text.empty()) {
        action ? showMessage(text.c_str(), false, true, false) : hideMessage();
    }
    g_simulation_in_progress = false;
}

void* simulationThread(void* argument) {
    const SimulationRun run = *static_cast<SimulationRun*>(argument);
    QorControl& simulation = *run.controller;
    g_worker_finished.store(false, std::memory_order_release);
    simulation.setRunning(true);
    g_worker_started.store(true, std::memory_order_release);
    sched_yield();
    Job& job = *run.job;
    job.rewind();
    job.no_report = true;
    job.execute(&simulation);
    job.no_report = false;
    job.rewind();
    sched_yield();
    simulation.setRunning(false);
    endWorkerRun();
    return nullptr;
}
