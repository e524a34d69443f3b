// The steps the probe routines share (commands/measuring_routines.h): the sensor's enable output, the
// probe move, the set-up program runs and the stop checks. A step that answers false has met a stop
// or a failure, and its routine returns -1 at once.
#pragma once

#include "geometry/path_point.h"
#include "persistence/point3d.h"

class QorControl;
class QorControlPrefs;

// A routine's sensor, as its group of preferences gives it. Numbers below 0: none.
struct MeasureSensor {
    int enableOutput;
    double enableDelayMs;  // the dwell after switching the enable output
    int readyInput;
    int finetuneInput;  // the touch input
    int approachInput;  // the optional pre-switch input
    double speed;       // of the probe move, handed to the controller as it stands
};

// One routine's run: the controller, the preferences taken at its start, what it measures (the
// set-up program's kind), its sensor, the probe's start position P and the probe target T.
struct MeasureRun {
    QorControl& controller;
    const QorControlPrefs& prefs;
    int kind;
    MeasureSensor sensor;
    PathPoint start;
    point3d target;
};

// The sensor of a kind of measurement (a table-top detection uses the thickness probe's).
MeasureSensor measureSensorOf(const QorControlPrefs& prefs, int kind);
// A start position from the preferences: angles in degrees, F 10000, S 5000, N 0.
PathPoint measureStartPoint(double x, double y, double z, double aDegrees, double bDegrees, double cDegrees);
PathPoint currentPosition(QorControl& controller);

// The stop check without the full driver poll: true when the routine must end.
bool measureStopped(QorControl& controller);
// The opening of every routine: its measuring enabled, no stop, a warehouse tool in use when the
// warehouse is and the routine measures a tool, then no head tool active (the measured tool must be
// the mounted one). False: the routine answers -1.
bool startMeasuring(QorControl& controller, const QorControlPrefs& prefs, bool enabled, bool measuresTool);

enum class SetupOutcome { Skipped, Ran, Failed };
// The set-up program for phase (before or after the probe) when enable_measure_setup_script is set;
// Failed when it did not run to its end.
SetupOutcome runMeasureSetup(MeasureRun& run, int phase);
// The pre-setup run when QORCONTROL_PRE_SETUP is set, whatever it answers; Failed on a stop after it.
SetupOutcome runMeasurePreSetup(MeasureRun& run);

// The enable output on, its dwell, and the ready input within 10 s (the output off again when it
// does not come); false on a stop or a sensor not ready.
bool switchSensorOn(MeasureRun& run);
void switchSensorOff(MeasureRun& run);
// The probe move from where the head stands toward T until the touch input switches; touched tells
// whether it did and touch where. False on a stop.
bool probeTarget(MeasureRun& run, point3d& touch, bool& touched);
// A move to p at speed; false on a stop.
bool measureMoveTo(MeasureRun& run, const PathPoint& p, double speed);
// Back to P, then up to the safe height (the home Z) above it, both at speed; false on a stop.
bool retractFromProbe(MeasureRun& run, double speed);
