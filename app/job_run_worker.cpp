// The job-run worker's steps, in order: the protocol's start, the run, the recovery of a run that a
// pause turned into an interruption, the machine made safe, and after a job that finished normally
// the tools put away and the head parked or homed; then the end of the run with its requests.
#include "app/job_run_worker.h"

#include "app/job_end_park.h"
#include "app/start_options.h"
#include "app/thread_hooks.h"
#include "app/thread_priority.h"
#include "app/tool_sensor_check.h"
#include "app/worker_threads.h"
#include "commands/parking.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "control/path_point.h"
#include "control/tool_changes.h"
#include "geometry/angles.h"
#include "jobs/job.h"
#include "platform/clock.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

std::atomic<bool> g_measure_length_request{false};
std::atomic<bool> g_measure_radius_request{false};
std::atomic<bool> g_repeat_request{false};
std::atomic<bool> g_job_run_refused{false};

namespace {

// A Z adjustment further than this from zero (mm) is not carried into the next run.
constexpr double kKeptZAdjustment = 1;
// The pause around the queue drains before homing, so the drives settle (ms).
constexpr double kHomingSettleMs = 50;

void jobRunDrainQueue(QorControl& controller) {
    if (controller.driver) {
        controller.driver->waitQueueLevel(0);
    }
}

void resetZAdjustment(QorControl& controller) {
    controller.correctionTarget = restingPathPoint();
    controller.correctionApplied = restingPathPoint();
    controller.correctionPending = false;
}

// The outputs are written again, since the last run may have left them otherwise.
void resendToolOutputs(QorControl& controller, const QorControlPrefs& prefs) {
    if (prefs.enable_intensity) {
        controller.resendToolIntensity();
    }
    if (prefs.enable_intensity2) {
        controller.resendSpindleSpeed();
    }
}

// The operator interrupted a paused run: the job is left where it stopped, its tool, spindle and
// vacuum off, the controller free again without homing. True when that was the case.
bool recoveredFromPauseInterrupt(QorControl& controller, const Job& job) {
    if (!job.stop_requested || !controller.paused || controller.mustHome || !controller.interruptRequested) {
        return false;
    }
    // An emergency stop asked since the job was accepted is no interrupt: it stays asked.
    if (!controller.clearStopsBefore(controller.stopsOfWork())) {
        return false;
    }
    std::fputs("Recover from pause-interrupt\n", g_log_file);
    controller.interruptRequested = false;
    controller.paused = false;
    jobRunDrainQueue(controller);
    controller.disableTool(false);
    controller.spindleOff(false);
    controller.vacuumOff();
    controller.setRunning(false);
    return true;
}

// An operator's stop keeps the tool state for a resume: the tool is put away and the lit auxiliary
// outputs are remembered before they go off. Any other end switches the spindle off.
void makeMachineSafe(QorControl& controller, const Job& job) {
    if (controller.stopRequested) {
        controller.enableDrives(false);
    }
    if (!(job.is_drawing && job.state == kJobDone)) {
        if (job.stop_requested && !controller.checkStop(true)) {
            controller.selectTool(0, true);
            controller.holdAuxOutputs(false);
        } else {
            controller.spindleOff(false);
        }
    }
    controller.vacuumOff();
}

void putToolsAway(QorControl& controller, const QorControlPrefs& prefs) {
    if (controller.currentTool > 0) {
        if (controller.toolEnabled) {
            controller.disableTool(false);
        }
        controller.selectTool(0, true);
    }
    if (controller.checkHeadInput()) {
        controller.headUp();
    }
    if (prefs.auto_unload_on_finish && prefs.use_toolbox && prefs.tool_changing && currentToolbox() &&
        currentToolbox()->tool_in_use >= 0) {
        unloadTool(*currentToolbox(), &controller, -1);
    }
    if (std::fabs(controller.correctionApplied.z) > kKeptZAdjustment) {
        resetZAdjustment(controller);
    }
}

// The head rises to liftZ before it travels (only a machine in 3-D mode moves in Z on its own).
// False when a stop is pending afterwards.
bool liftHeadForTravel(QorControl& controller, const QorControlPrefs& prefs, PathPoint lift) {
    if (prefs.enable_mode_3d && !controller.checkStop(true)) {
        controller.moveToPoint(lift, kFastestFeed);
    }
    return !controller.checkStop(true);
}

PathPoint jobEndPosition(QorControl& controller) {
    PathPoint position = restingPathPoint();
    return controller.getPosition(position);
}

void parkBesideJob(QorControl& controller, const QorControlPrefs& prefs, Job& job) {
    PathPoint lift = jobEndPosition(controller);
    lift.z = prefs.home_pos.z;
    if (!liftHeadForTravel(controller, prefs, lift)) {
        return;
    }
    JobBox box;
    job.boundingBox(box.minimum, box.maximum);
    moveToParkPosition(dynamicParkPoint(prefs, lift, box));
}

void parkAtFixedPoint(QorControl& controller, const QorControlPrefs& prefs) {
    PathPoint lift = jobEndPosition(controller);
    lift.z = prefs.park_pos.z;
    if (std::strchr(prefs.homing_seq, 'B')) {
        lift.b = radians(prefs.b_home_angle);
    }
    if (liftHeadForTravel(controller, prefs, lift)) {
        moveToParkPosition(fixedParkPoint(prefs));
    }
}

void returnHome(QorControl& controller, const QorControlPrefs& prefs) {
    PathPoint lift = jobEndPosition(controller);
    lift.z = prefs.home_pos.z;
    if (!liftHeadForTravel(controller, prefs, lift)) {
        return;
    }
    controller.moveToPoint(homePoint(prefs), kFastestFeed);
    if (controller.checkStop(true)) {
        return;
    }
    for (int round = 0; round < 2; ++round) {
        jobRunDrainQueue(controller);
        controller.clock.sleep(kHomingSettleMs);
    }
    controller.homeAll();
    if (!controller.mustHome) {
        checkToolSensorInput();
    }
}

void leaveMachine(QorControl& controller, const QorControlPrefs& prefs, Job& job) {
    if (prefs.dynamic_park) {
        parkBesideJob(controller, prefs, job);
    } else if (prefs.auto_park) {
        parkAtFixedPoint(controller, prefs);
    } else if (g_do_homing) {
        returnHome(controller, prefs);
    }
}

bool holdsPosition(const Job& job) {
    return job.cnc_program && job.cnc_program->context.hold_mode;
}

bool measuresOnFinish(const Job& job) {
    return !job.cnc_program || job.cnc_program->measure_on_finish != 0;
}

void runAfterExecution(QorControl& controller, const QorControlPrefs& prefs, Job& job) {
    makeMachineSafe(controller, job);
    const bool hold = holdsPosition(job);
    if (controller.checkStop(true) || job.state == kJobError || job.stop_requested) {
        return;
    }
    putToolsAway(controller, prefs);
    if (!hold) {
        leaveMachine(controller, prefs, job);
    }
}

// The requests a finished run leaves for the refresh timer; none after a stop or an error. An
// operator's stop leaves a drawing neither done nor in error, and must not start a measuring cycle
// either, so the job's own stop request counts as a stop here.
void raiseEndRequests(QorControl& controller, const QorControlPrefs& prefs, const Job& job) {
    if (job.stop_requested || controller.checkStop(true)) {
        return;
    }
    const bool measure = job.state != kJobError && measuresOnFinish(job);
    if (measure && prefs.tool_measuring_enabled && prefs.tool_measuring_on_finish) {
        g_measure_length_request.store(true, std::memory_order_relaxed);
    }
    if (measure && prefs.radius_measuring_enabled && prefs.radius_measuring_on_finish) {
        g_measure_radius_request.store(true, std::memory_order_relaxed);
    }
    if (prefs.job_repeat_max > 1 && job.state == kJobDone) {
        g_repeat_request.store(true, std::memory_order_relaxed);
    }
}

void endJobRun(QorControl& controller, const QorControlPrefs& prefs, const Job* job) {
    jobRunDrainQueue(controller);
    controller.toolOutputsInhibited = false;
    resetZAdjustment(controller);
    controller.setRunning(false);
    if (job) {
        raiseEndRequests(controller, prefs, *job);
    }
    endWorkerRun();
}

// A drawing runs with the head tool's spindle on, started before anything else of the run moves.
void startDrawingSpindle(QorControl& controller, const Job* job) {
    if (job && !job->cnc_program && !controller.toolOutputsInhibited && controller.currentTool > 0) {
        controller.spindleOn();
    }
}

// The protocol's start. False when the run must not start: refused (both marks set) or stopped
// (marks left as they are).
bool startJobRun(QorControl* controller, const QorControlPrefs& prefs, const Job* job) {
    if (!controller || controller->running) {
        if (controller) {
            controller->toolOutputsInhibited = false;
        }
        g_job_run_refused.store(true, std::memory_order_release);
        refuseWorker();
        return false;
    }
    controller->pollAlarms(false, true);
    if (controller->checkStop(true)) {
        controller->toolOutputsInhibited = false;
        g_worker_runs.fetch_add(1, std::memory_order_acq_rel);
        return false;
    }
    g_machine_work_result.store(machineWorkHook(true), std::memory_order_release);
    raiseThreadPriority(false);
    controller->setRunning(true);
    startDrawingSpindle(*controller, job);
    resendToolOutputs(*controller, prefs);
    g_worker_started.store(true, std::memory_order_release);
    return true;
}

}  // namespace

void* runJobThread(void*) {
    g_worker_finished.store(false, std::memory_order_release);
    ControllerUse use(ControllerHold::kWork);
    backdateToWindowPost(use);
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const std::shared_ptr<Job> job = currentJob();
    if (!startJobRun(use.get(), prefs, job.get())) {
        return nullptr;
    }
    QorControl& controller = *use.get();
    if (job) {
        controller.lockWorkAreas();
        job->execute(&controller);
        controller.unlockWorkAreas();
        controller.spindleOff(true);
        if (recoveredFromPauseInterrupt(controller, *job)) {
            endWorkerRun();
            return nullptr;
        }
        runAfterExecution(controller, prefs, *job);
    }
    endJobRun(controller, prefs, job.get());
    return nullptr;
}
