// The three probe routines, each a list of the shared steps (commands/measuring_routines_steps.h) in
// the order the machine needs them: tools off, the start position P and target T, the set-up runs
// around the probe, the sensor on, the probe move, back and up, the sensor off. A probe that never
// touched still moves back before its routine answers -1.
#include "commands/measuring_routines.h"

#include "commands/measuring_routines_steps.h"
#include "commands/setup_program.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"

#include <cmath>
#include <memory>

namespace {

// A tool-length start X or Y of exactly this stands for the head's current X or Y.
constexpr double kCurrentAxisMark = -1000000;
// The table-top probe aims this far beyond the expected table height, so a table a little off is
// still found.
constexpr double kTableSearchBeyond = 10;

point3d belowStart(const PathPoint& start, double z) {
    return {start.x, start.y, z};
}

bool outsideXYLimits(const QorControlPrefs& prefs, const PathPoint& p) {
    return p.x < prefs.limit_min.x || p.y < prefs.limit_min.y || p.x > prefs.limit_max.x ||
           p.y > prefs.limit_max.y;
}

PathPoint toolLengthStart(QorControl& controller, const QorControlPrefs& prefs, const ProbeOffset* offset) {
    PathPoint start = measureStartPoint(prefs.tool_measuring_start_x, prefs.tool_measuring_start_y,
                                        prefs.tool_measuring_start_z, prefs.tool_measuring_start_a,
                                        prefs.tool_measuring_start_b, prefs.tool_measuring_start_c);
    const PathPoint here = currentPosition(controller);
    if (prefs.tool_measuring_start_x == kCurrentAxisMark) {
        start.x = here.x;
    }
    if (prefs.tool_measuring_start_y == kCurrentAxisMark) {
        start.y = here.y;
    }
    if (offset) {
        start.x += offset->x;
        start.y += offset->y;
    }
    return start;
}

// The radius sensor is probed this much higher for the warehouse tool in use.
double radiusZOffsetOfToolInUse() {
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    if (!toolbox || !ToolBoxTable::isEntryIndex(toolbox->tool_in_use)) {
        return 0;
    }
    return toolbox->entries[toolbox->tool_in_use].measure_zoff;
}

// The tool routines' end: sensor on, probe, back to P and up to the safe height, sensor off, the
// after-probe set-up. False on a stop or a failed set-up.
bool probeAndRetract(MeasureRun& run, double retractSpeed, point3d& touch, bool& touched) {
    touch = {0, 0, 0};
    if (!switchSensorOn(run) || !probeTarget(run, touch, touched) || !retractFromProbe(run, retractSpeed)) {
        return false;
    }
    switchSensorOff(run);
    return runMeasureSetup(run, kSetupAfterProbe) != SetupOutcome::Failed;
}

PathPoint thicknessProbeStart(const QorControlPrefs& prefs, double x, double y, double z) {
    return measureStartPoint(x + prefs.mat_thick_measuring_sensor_xoff,
                             y + prefs.mat_thick_measuring_sensor_yoff, z, prefs.mat_thick_measuring_start_a,
                             prefs.mat_thick_measuring_start_b, prefs.mat_thick_measuring_start_c);
}

// Finds the bare table's Z (tableZ) and, when asked, its offset from the expected height.
bool detectTableTop(QorControl& controller, const QorControlPrefs& prefs, double& tableZ,
                    double* tableOffset) {
    const double expectedZ = prefs.mat_thick_measuring_sensor_z;
    MeasureRun run{controller,
                   prefs,
                   kMeasureTableTop,
                   measureSensorOf(prefs, kMeasureTableTop),
                   thicknessProbeStart(prefs, prefs.mat_thick_det_table_start_x,
                                       prefs.mat_thick_det_table_start_y, prefs.mat_thick_det_table_start_z),
                   {}};
    const bool probingUp = prefs.mat_thick_det_table_start_z < expectedZ;
    run.target = belowStart(run.start, expectedZ + (probingUp ? kTableSearchBeyond : -kTableSearchBeyond));
    if (runMeasurePreSetup(run) == SetupOutcome::Failed || !measureMoveTo(run, run.start, kFastestFeed) ||
        runMeasureSetup(run, kSetupBeforeProbe) == SetupOutcome::Failed || !switchSensorOn(run)) {
        return false;
    }
    point3d touch{0, 0, expectedZ};
    bool touched = false;
    if (!probeTarget(run, touch, touched) || !measureMoveTo(run, run.start, kFastestFeed)) {
        return false;
    }
    switchSensorOff(run);
    if (runMeasureSetup(run, kSetupAfterProbe) == SetupOutcome::Failed || !touched) {
        return false;
    }
    tableZ = touch.z;
    if (tableOffset) {
        *tableOffset = touch.z - expectedZ;
    }
    return true;
}

// One material point; the sensor is switched on at the first and stays on until the last or a
// failed probe. correction: what a set-up program moved the target by, carried over to the following
// points until the next set-up run.
bool measureMaterialPoint(MeasureRun& run, bool first, bool last, double tableZ, double& correction,
                          point3d& point) {
    if (runMeasurePreSetup(run) == SetupOutcome::Failed || !measureMoveTo(run, run.start, kFastestFeed)) {
        return false;
    }
    const SetupOutcome setup = runMeasureSetup(run, kSetupBeforeProbe);
    if (setup == SetupOutcome::Failed) {
        return false;
    }
    if (setup == SetupOutcome::Ran) {
        correction = std::fabs(run.start.z - run.target.z) -
                     std::fabs(run.start.z - run.prefs.mat_thick_measuring_sensor_z);
    }
    if (first && !switchSensorOn(run)) {
        return false;
    }
    point3d touch{0, 0, 0};
    bool touched = false;
    if (!probeTarget(run, touch, touched) || !measureMoveTo(run, run.start, kFastestFeed)) {
        return false;
    }
    if (!touched || last) {
        switchSensorOff(run);
    }
    if (runMeasureSetup(run, kSetupAfterProbe) == SetupOutcome::Failed || !touched) {
        return false;
    }
    point.z = std::fabs(touch.z - tableZ) + correction;
    return true;
}

}  // namespace

double measureToolLength(QorControl& controller, const ProbeOffset* offset) {
    const std::shared_ptr<QorControlPrefs> held = currentPrefs();
    const QorControlPrefs& prefs = *held;
    if (!startMeasuring(controller, prefs, prefs.tool_measuring_enabled, true)) {
        return -1;
    }
    MeasureRun run{controller,
                   prefs,
                   kMeasureToolLength,
                   measureSensorOf(prefs, kMeasureToolLength),
                   toolLengthStart(controller, prefs, offset),
                   {}};
    run.target = belowStart(run.start, prefs.tool_measuring_sensor_z);
    const bool outside = outsideXYLimits(prefs, run.start);
    const SetupOutcome preSetup = runMeasurePreSetup(run);
    if (preSetup == SetupOutcome::Failed) {
        return -1;
    }
    if (preSetup == SetupOutcome::Ran && outside) {
        // The pre-setup program has brought the head to where it can measure.
        run.start = currentPosition(controller);
        run.target = belowStart(run.start, prefs.tool_measuring_sensor_z);
    }
    safeMoveTo(controller, run.start);
    if (measureStopped(controller)) {
        return -1;
    }
    const SetupOutcome setup = runMeasureSetup(run, kSetupBeforeProbe);
    if (setup == SetupOutcome::Failed) {
        return -1;
    }
    if (setup == SetupOutcome::Ran) {
        // Probed from where the set-up program left the head, down to the Z it left in the target.
        run.start = currentPosition(controller);
        run.target.x = run.start.x;
        run.target.y = run.start.y;
    }
    point3d touch;
    bool touched = false;
    if (!probeAndRetract(run, prefs.manual_speed * 0.5, touch, touched) || !touched) {
        return -1;
    }
    return std::fabs(touch.z - run.target.z);
}

double measureToolRadius(QorControl& controller) {
    const std::shared_ptr<QorControlPrefs> held = currentPrefs();
    const QorControlPrefs& prefs = *held;
    if (!startMeasuring(controller, prefs, prefs.radius_measuring_enabled, true)) {
        return -1;
    }
    MeasureRun run{controller,
                   prefs,
                   kMeasureToolRadius,
                   measureSensorOf(prefs, kMeasureToolRadius),
                   measureStartPoint(prefs.radius_measuring_start_x, prefs.radius_measuring_start_y,
                                     prefs.radius_measuring_start_z + radiusZOffsetOfToolInUse(),
                                     prefs.radius_measuring_start_a, prefs.radius_measuring_start_b,
                                     prefs.radius_measuring_start_c),
                   {}};
    run.target = {prefs.radius_measuring_sensor_x, prefs.radius_measuring_sensor_y, run.start.z};
    const SetupOutcome preSetup = runMeasurePreSetup(run);
    if (preSetup == SetupOutcome::Failed) {
        return -1;
    }
    if (preSetup == SetupOutcome::Ran) {
        run.start.z = run.target.z = currentPosition(controller).z;
    }
    if (runMeasureSetup(run, kSetupBeforeProbe) == SetupOutcome::Failed) {
        return -1;
    }
    safeMoveTo(controller, run.start);
    if (measureStopped(controller)) {
        return -1;
    }
    point3d touch;
    bool touched = false;
    if (!probeAndRetract(run, kFastestFeed, touch, touched) || !touched) {
        return -1;
    }
    return std::hypot(run.target.x - touch.x, run.target.y - touch.y);
}

int measureMaterialThickness(QorControl& controller, int count, point3d* points, double* tableOffset) {
    const std::shared_ptr<QorControlPrefs> held = currentPrefs();
    const QorControlPrefs& prefs = *held;
    if (!startMeasuring(controller, prefs, prefs.mat_thick_measuring_enabled, false)) {
        return -1;
    }
    double tableZ = prefs.mat_thick_measuring_sensor_z;
    if (prefs.mat_thick_detect_table && !detectTableTop(controller, prefs, tableZ, tableOffset)) {
        return -1;
    }
    if (count < 1) {
        return 0;
    }
    const MeasureSensor sensor = measureSensorOf(prefs, kMeasureMaterialPoint);
    double correction = 0;
    for (int i = 0; i < count; ++i) {
        MeasureRun run{
            controller,
            prefs,
            kMeasureMaterialPoint,
            sensor,
            thicknessProbeStart(prefs, points[i].x, points[i].y, prefs.mat_thick_measuring_start_z),
            {}};
        run.target = belowStart(run.start, prefs.mat_thick_measuring_sensor_z);
        if (!measureMaterialPoint(run, i == 0, i == count - 1, tableZ, correction, points[i])) {
            return -1;
        }
    }
    return count;
}
