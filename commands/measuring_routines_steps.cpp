/*
 * Carries out the single steps of a sensor probe and the approach move, on a controller that the
 * caller holds. A MeasureRun passes from step to step: the sensor settings are picked once by
 * kind, while the start and target positions may change along the way, so the order of calls
 * matters. Moves and sensor steps block, then ask the controller for a stop and report it as
 * false, which the calling routine turns into its own failure.
 */
#include "commands/measuring_routines_steps.h"

#include "commands/measuring_routines.h"
#include "commands/setup_program.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "geometry/angles.h"

#include <cmath>
#include <cstdlib>

namespace {

using MeasurePrefs = QorControlPrefs;

// How long a sensor may take to report ready after it was enabled, ms.
constexpr double kSensorReadyTimeoutMs = 10000;

// One sensor's group of preferences.
struct MeasureSensorKeys {
    // The table rows below fill these by position. The three inputs share one type, so two swapped
    // entries would still compile and make the probe listen to the wrong input.
    int MeasurePrefs::*enableOutput;
    double MeasurePrefs::*enableDelay;
    int MeasurePrefs::*readyInput;
    int MeasurePrefs::*finetuneInput;
    int MeasurePrefs::*approachInput;
    double MeasurePrefs::*speed;
};

// Tool length, tool radius, then the thickness probe (material points and the table top).
const MeasureSensorKeys kMeasureSensorKeys[] = {
    {&MeasurePrefs::tool_measuring_enable_output, &MeasurePrefs::tool_measuring_enable_delay,
     &MeasurePrefs::tool_measuring_ready_input, &MeasurePrefs::tool_measuring_finetune_input,
     &MeasurePrefs::tool_measuring_approach_input, &MeasurePrefs::tool_measuring_speed},
    {&MeasurePrefs::radius_measuring_enable_output, &MeasurePrefs::radius_measuring_enable_delay,
     &MeasurePrefs::radius_measuring_ready_input, &MeasurePrefs::radius_measuring_finetune_input,
     &MeasurePrefs::radius_measuring_approach_input, &MeasurePrefs::radius_measuring_speed},
    {&MeasurePrefs::mat_thick_measuring_enable_output, &MeasurePrefs::mat_thick_measuring_enable_delay,
     &MeasurePrefs::mat_thick_measuring_ready_input, &MeasurePrefs::mat_thick_measuring_finetune_input,
     &MeasurePrefs::mat_thick_measuring_approach_input, &MeasurePrefs::mat_thick_measuring_speed},
};

// Without a driver nothing is written. Callers rule out a negative output first, because the cast
// would turn -1 into 4294967295.
void writeSensorOutput(QorControl& controller, int output, bool on) {
    if (controller.driver) {
        controller.driver->writeOutput(unsigned(output), on);
    }
}

}  // namespace

MeasureSensor measureSensorOf(const QorControlPrefs& prefs, int kind) {
    // Kinds below kMeasureMaterialPoint take row kind - 1, so kind 1 reads the first row and kind
    // must be at least 1. The material point and the kinds above it share row 2.
    const MeasureSensorKeys& keys = kMeasureSensorKeys[kind < kMeasureMaterialPoint ? kind - 1 : 2];
    return {prefs.*keys.enableOutput,  prefs.*keys.enableDelay,   prefs.*keys.readyInput,
            prefs.*keys.finetuneInput, prefs.*keys.approachInput, prefs.*keys.speed};
}

PathPoint measureStartPoint(double x, double y, double z, double aDegrees, double bDegrees, double cDegrees) {
    PathPoint p;  // F 10000, S 5000, N 0
    p.x = x;
    p.y = y;
    p.z = z;
    // PathPoint holds its angles in radians: 90 degrees from the preferences becomes about 1.5708.
    p.a = radians(aDegrees);
    p.b = radians(bDegrees);
    p.c = radians(cDegrees);
    return p;
}

PathPoint currentPosition(QorControl& controller) {
    PathPoint p;
    controller.getPosition(p);
    return p;
}

bool measureStopped(QorControl& controller) {
    return controller.checkStop(false);
}

bool startMeasuring(QorControl& controller, const QorControlPrefs& prefs, bool enabled, bool measuresTool) {
    if (!enabled || measureStopped(controller)) {
        return false;
    }
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    // Tested before selectTool, so a refusal here leaves the head's tools as they were. With no
    // toolbox loaded the test is passed over.
    if (measuresTool && prefs.use_toolbox && toolbox && !ToolBoxTable::isEntryIndex(toolbox->tool_in_use)) {
        return false;
    }
    controller.selectTool(0, true);
    return !measureStopped(controller);
}

SetupOutcome runMeasureSetup(MeasureRun& run, int phase) {
    if (!run.prefs.enable_measure_setup_script) {
        return SetupOutcome::Skipped;
    }
    // Start and target are handed over from the run itself, and the routines read them again
    // afterwards, since a set-up program may have moved the target.
    return runPreSetupProgram(run.controller, run.kind, phase, run.start, run.target) ? SetupOutcome::Ran
                                                                                      : SetupOutcome::Failed;
}

SetupOutcome runMeasurePreSetup(MeasureRun& run) {
    // Only the presence of the variable counts; its value is not read.
    if (!std::getenv("QORCONTROL_PRE_SETUP")) {
        return SetupOutcome::Skipped;
    }
    runPreSetupProgram(run.controller, run.kind, kSetupPreRun, run.start, run.target);
    return measureStopped(run.controller) ? SetupOutcome::Failed : SetupOutcome::Ran;
}

bool switchSensorOn(MeasureRun& run) {
    const MeasureSensor& sensor = run.sensor;
    // A sensor without an enable output counts as on at once: no dwell, and its ready input is not
    // waited for.
    if (sensor.enableOutput < 0) {
        return true;
    }
    writeSensorOutput(run.controller, sensor.enableOutput, true);
    if (measureStopped(run.controller)) {
        return false;
    }
    // The dwell comes before the ready input is looked at, so both times add up: a delay of 500 ms
    // allows up to 10.5 s in all.
    run.controller.delay(sensor.enableDelayMs);
    if (sensor.readyInput >= 0 &&
        !run.controller.waitDigitalInput(sensor.readyInput, true, kSensorReadyTimeoutMs)) {
        writeSensorOutput(run.controller, sensor.enableOutput, false);
        return false;
    }
    return !measureStopped(run.controller);
}

void switchSensorOff(MeasureRun& run) {
    if (run.sensor.enableOutput >= 0) {
        writeSensorOutput(run.controller, run.sensor.enableOutput, false);
        run.controller.delay(run.sensor.enableDelayMs);
    }
}

bool probeTarget(MeasureRun& run, point3d& touch, bool& touched) {
    // A missed touch and a stop are reported apart. A move that reaches the target untouched still
    // returns true with touched false, so the caller can bring the head back before it gives up.
    touched = run.controller.driveMoveTo(&run.target, &touch, run.sensor.speed, run.sensor.finetuneInput,
                                         run.sensor.approachInput);
    return !measureStopped(run.controller);
}

bool measureMoveTo(MeasureRun& run, const PathPoint& p, double speed) {
    run.controller.moveToPoint(p, speed);
    return !measureStopped(run.controller);
}

bool retractFromProbe(MeasureRun& run, double speed) {
    if (!measureMoveTo(run, run.start, speed)) {
        return false;
    }
    // The head is back at P by now, so changing Z alone makes the second move a straight lift. The
    // run's start keeps the home Z from here on, and the after-probe set-up program receives that
    // raised position.
    run.start.z = run.prefs.home_pos.z;
    return measureMoveTo(run, run.start, speed);
}

void safeMoveTo(QorControl& controller, const PathPoint& target) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    const double homeZ = prefs->home_pos.z;
    // The Z limit farther from the home Z marks the low side, toward the material; on equal distances
    // it is limit_max.z.
    const bool lowSideAtHigherZ =
        std::fabs(homeZ - prefs->limit_max.z) >= std::fabs(homeZ - prefs->limit_min.z);
    const PathPoint here = currentPosition(controller);
    double squares = 0;
    // Lengths and radians go into one sum, so a turn of 90 degrees alone counts as about 1.57 and
    // stays under the limit of 5.
    for (double PathPoint::*axis : kSixAxes) {
        squares += (target.*axis - here.*axis) * (target.*axis - here.*axis);
    }
    // A target this close is approached directly at the current height.
    constexpr double kDirectApproachDistance = 5;
    // With home Z 0 and limits -200 and 10, the low side is at smaller Z, so a head at -50 is
    // below the safe height and one at 5 is not.
    const bool belowSafeHeight = lowSideAtHigherZ ? here.z > homeZ : here.z < homeZ;
    if (std::sqrt(squares) >= kDirectApproachDistance && belowSafeHeight) {
        PathPoint up = here;
        up.z = homeZ;
        controller.moveToPoint(up, kFastestFeed);
        if (controller.checkStop(true)) {
            return;
        }
    }
    // The position is read again because the lift may have changed the height. X, Y and the three
    // angles reach their final values in this move, which leaves only Z for the last one.
    PathPoint across = target;
    across.z = currentPosition(controller).z;
    controller.moveToPoint(across, kFastestFeed);
    if (controller.checkStop(true)) {
        return;
    }
    controller.moveToPoint(target, kFastestFeed);
    controller.checkStop(true);
}
