// The location's steps in the order they run: guards, homing, the work areas, the camera's
// preparation, passes over the targets until none lies far from the image centre, the fit, and the
// optional start. Lengths in mm; the camera's field of view is image length x image height.
#include "commands/vision_target_location.h"

#include "app/controller_not_ready.h"
#include "app/gtk_iterations.h"
#include "app/message_window.h"
#include "app/work_area_view.h"
#include "app/worker_move_to.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/homing_commands.h"
#include "commands/job_execution.h"
#include "commands/job_execution_state.h"
#include "commands/target_points_file.h"
#include "commands/vision_target_fit.h"
#include "commands/vision_target_locator.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "jobs/polyline.h"
#include "jobs/vision_map.h"
#include "platform/program_log.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kVisionMaxTargets = 40;
// A camera that keeps finding marks far off (wrong scale or mirror) would otherwise move the
// machine for ever.
constexpr int kVisionMaxPasses = 10;
// An outline enclosing this much (mm²) or less is no target.
constexpr double kVisionMinTargetArea = 1.0;
constexpr int kVisionWorkAreaLookMs = 100;
// The camera's picture settles this long after its output came on (the job timer's seconds).
constexpr double kVisionSettleSeconds = 2.0;
constexpr double kVisionSettleLookMs = 10;
constexpr double kVisionAtHeightPauseMs = 200;
constexpr double kVisionToHeightSpeed = 10000;
constexpr int kVisionIterations = 10;
constexpr const char* kVisionPointsFile = "target_image.txt";

// One pass's targets in cut-list order: nominal centres and where the camera found them.
struct VisionPass {
    point3d nominal[kVisionMaxTargets];
    point3d offset[kVisionMaxTargets];
    int count = 0;
    bool recentring = false;  // a target lay more than a quarter of the field from the centre
};

void writeCameraOutput(QorControl& controller, bool on) {
    controller.driver->writeOutput(unsigned(currentPrefs()->target_location_output), on);
}

void visionCleanup(QorControl& controller) {
    writeCameraOutput(controller, false);
    controller.unlockWorkAreas();
    controller.vacuumOff();
}

// The clean-up is the hold's last step: the machine is let go before the operator reads why.
void visionCleanupAndRefuse(WindowHold& hold, const char* text) {
    hold.run(visionCleanup);
    hold.release();
    showRefusal(text);
}

// The controller stopped or lost its reference: controllerNotReady has told the operator why.
bool visionNotReady() {
    return controllerNotReady(false, true) || !g_controller || g_controller->mustHome;
}

// After a step of the hold, stopped tells whether the worker's stop test ended it. A stop (also one the
// window took while it waited for the step) ends the command: the clean-up runs and the machine is let go
// before the operator is told why, so the camera is off and no client is refused while the message waits.
bool visionStepKept(WindowHold& hold, bool stopped) {
    stopped = stopped || (g_controller && g_controller->stopFlagged());
    if (!stopped && !visionNotReady()) {
        return true;
    }
    hold.run(visionCleanup);
    hold.release();
    if (stopped) {
        visionNotReady();
    }
    return false;
}

bool locateRefused(const Job* job) {
    const std::shared_ptr<const QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    if (!prefs.target_location_enabled) {
        showRefusal("Optional Vision system not enabled/installed !");
        return true;
    }
    if (!g_controller) {
        showRefusal("Controller is running !");
        return true;
    }
    if (refusedWhileRunning()) {
        return true;
    }
    if (prefs.shared_wa_enabled) {
        showRefusal("Operation disabled with shared-workarea/multi-heads !");
        return true;
    }
    if (!job || job->state == kJobEmpty) {
        showRefusal("There is no current Job !");
        return true;
    }
    return false;
}

bool machineReferenced() {
    homeIfNeeded();
    return !visionNotReady();
}

// The table's work areas under the job must report ready; the operator's close of the waiting
// message ends the command, the program hiding it ends nothing. The message is shown once, so a
// close between two looks is never lost.
bool workAreasReadyFor(Job& job) {
    extents box;
    job.boundingBox(box.min, box.max);
    bool shown = false;
    while (!g_controller->waitWorkAreasReady(box, kVisionWorkAreaLookMs)) {
        if (controllerNotReady(false, true)) {
            return false;
        }
        runPendingIterations(1);
        if (!shown) {
            showMessage(catalogueText(kTextDomain, "Waiting for work area ready."), true, false, false);
            shown = true;
        }
        runPendingIterations(1);
        if (messageClosedByOperator()) {
            return false;
        }
    }
    hideMessage();
    return true;
}

// Vacuum and locks for the job, the head up without a tool, the camera on; the job timer then counts
// from the camera's start. Then the camera goes to its working height at full speed, or pauses
// there when it stands at that height already.
void prepareCamera(QorControl& controller, const QorControlPrefs& prefs) {
    controller.updateVacuumAtCurrentPosition();
    controller.lockWorkAreas();
    controller.headUp();
    controller.selectTool(0, true);
    writeCameraOutput(controller, true);
    controller.resetJobTimer();
    PathPoint head;
    controller.getPosition(head);
    const double z = prefs.target_location_working_z;
    if (head.z == z) {
        controller.clock.sleep(kVisionAtHeightPauseMs);
    } else {
        controller.moveTo({head.x, head.y, z}, kVisionToHeightSpeed);
    }
}

bool cameraAtWorkingHeight(WindowHold& hold) {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    bool stopped = true;
    return hold.run([&prefs, &stopped](QorControl& controller) {
        prepareCamera(controller, *prefs);
        stopped = controller.checkStop(true);
    }) && visionStepKept(hold, stopped);
}

bool isVisionTarget(const Polyline& line) {
    return line.tool == currentPrefs()->target_location_tool && line.n_points > 2 &&
           std::fabs(line.signedArea()) > kVisionMinTargetArea;
}

void settleCamera() {
    runPendingIterations(kVisionIterations);
    while (g_controller->getElapsedTime(false) < kVisionSettleSeconds) {
        runPendingIterations(1);
        g_controller->clock.sleep(kVisionSettleLookMs);
    }
}

// A located value that is no number (a scale of 0, "nan") lies nowhere: it never passes.
bool withinField(const point3d& offset, double fraction) {
    const std::shared_ptr<const QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    return std::fabs(offset.x) <= prefs.target_location_image_length * fraction &&
           std::fabs(offset.y) <= prefs.target_location_image_height * fraction;
}

// Looks at one target and adds it to the pass; false when the command ends.
bool locateTarget(WindowHold& hold, const Polyline& line, VisionPass& pass) {
    const std::shared_ptr<const QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const double halfLength = prefs.target_location_image_length / 2;
    const double halfHeight = prefs.target_location_image_height / 2;
    point3d imageCentre{halfLength, halfHeight, 0};
    if (!writeTargetPointsFile(kVisionPointsFile, line, imageCentre, prefs.target_location_scale)) {
        visionCleanupAndRefuse(hold, "Cannot save target file");
        return false;
    }
    point3d low, high;
    line.boundingBox(low, high);
    if (high.x - low.x > halfLength || high.y - low.y > halfHeight) {
        visionCleanupAndRefuse(hold, "Target size too large");
        return false;
    }
    point3d& nominal = pass.nominal[pass.count];
    nominal = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    if (!visionStepKept(hold, !moveToAndWait(hold, nominal.x, nominal.y))) {
        return false;
    }
    settleCamera();
    point3d& offset = pass.offset[pass.count];
    if (!runVisionLocator(offset)) {
        visionCleanupAndRefuse(hold, "Error locating target !");
        return false;
    }
    if (!withinField(offset, 0.5)) {
        visionCleanupAndRefuse(hold, "Target location outside valid area !");
        return false;
    }
    pass.recentring = pass.recentring || !withinField(offset, 0.25);
    ++pass.count;
    return true;
}

// The first forty targets of the cut list as it stands; the polylines are the job's own, so what
// the fit changes reaches the job.
bool locatePass(WindowHold& hold, Job& job, VisionPass& pass) {
    std::vector<Polyline*> lines;
    for (unsigned i = 0; i < job.polylines.count; ++i) {
        lines.push_back(job.polylines[i]);
    }
    for (Polyline* line : lines) {
        if (!isVisionTarget(*line)) {
            continue;
        }
        if (!locateTarget(hold, *line, pass)) {
            return false;
        }
        if (pass.count == kVisionMaxTargets) {
            break;
        }
        runPendingIterations(kVisionIterations);
    }
    return true;
}

void transformAll(PolylineArray& lines, const Matrix4& matrix) {
    for (unsigned i = 0; i < lines.count; ++i) {
        lines[i]->transform(matrix);
    }
}

// Four to forty targets: the cut lines (not the material contours) through the correction map.
bool correctByMap(Job& job, const VisionPass& pass) {
    if (pass.count == 5) {
        showRefusal("Invalid Number of Targets");
        return false;
    }
    VisionCorrectionMap map(pass.count, pass.nominal, pass.offset);
    if (map.quads().empty()) {
        showRefusal("Invalid Target Grid");
        return false;
    }
    for (unsigned i = 0; i < job.polylines.count; ++i) {
        Polyline& line = *job.polylines[i];
        map.correctPoints(line.n_points, line.points.data());
    }
    return true;
}

VisionFit fitByMatrix(VisionPass& pass) {
    if (pass.count == 1) {
        return fitOneTarget(pass.offset[0]);
    }
    if (pass.count == 2) {
        return fitTwoTargets(pass.nominal, pass.offset, pass.recentring);
    }
    return fitThreeTargets(pass.nominal, pass.offset);
}

// A refused fit changes nothing; the corrections of earlier passes stay.
bool fitJob(Job& job, VisionPass& pass) {
    if (pass.count > 3) {
        return correctByMap(job, pass);
    }
    const VisionFit fit = fitByMatrix(pass);
    if (!fit.fitted) {
        if (fit.translateRefusal) {
            showRefusal(fit.refusal);
        } else {
            showMessage(fit.refusal, false, true, false);
        }
        return false;
    }
    std::fputs(fit.logLine.c_str(), g_log_file);
    transformAll(job.polylines, fit.matrix);
    transformAll(job.contours, fit.matrix);
    return true;
}

// A pass that needs no other leaves the camera off, and the locks and vacuum on only for the job
// that autostart runs next.
void cameraOffAfterLastPass(QorControl& controller) {
    writeCameraOutput(controller, false);
    if (!currentPrefs()->target_location_autostart) {
        controller.unlockWorkAreas();
        controller.vacuumOff();
    }
}

bool locateUntilCentred(WindowHold& hold, Job& job) {
    for (int passes = 0; passes < kVisionMaxPasses; ++passes) {
        VisionPass pass;
        if (!locatePass(hold, job, pass)) {
            return false;
        }
        if (!pass.recentring) {
            hold.run(cameraOffAfterLastPass);
            hold.release();
        }
        if (pass.count == 0) {
            showRefusal("Current Job has no targets - Please check the target's tool number.");
            return false;
        }
        if (!fitJob(job, pass)) {
            return false;
        }
        if (g_drawing_area) {
            gtk_widget_queue_draw(g_drawing_area);
        }
        if (!pass.recentring) {
            return true;
        }
    }
    visionCleanupAndRefuse(hold, "Error locating target !");
    return false;
}

// The camera's work holds the machine from the set-up's first move to the last look's clean-up, with the
// machine-running output on as for each target's move: no remote command moves the head between a
// target's move and its look, and the window's Emergency stops the step in hand.
bool locateWithCamera(Job& job) {
    WorkerOptions options;
    options.busyRetryMs = kMoveBusyRetryMs;
    WindowHold hold(options);
    return cameraAtWorkingHeight(hold) && locateUntilCentred(hold, job);
}

}  // namespace

void on_locate_targets_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = currentJob();
    if (locateRefused(job.get()) || !machineReferenced() || !workAreasReadyFor(*job)) {
        return;
    }
    if (!locateWithCamera(*job)) {
        return;
    }
    job->markChanged();
    const std::shared_ptr<const QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    if (prefs.target_location_autostart) {
        if (prefs.job_repeat_max > 1) {
            g_job_restart_handler = on_locate_targets_activate;
        }
        on_start_activate(nullptr, nullptr);
    }
}
