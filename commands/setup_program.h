// The measurement set-up program: a CNC program named in the preferences (measure_setup_script) that
// the measuring routines run before and after their probe moves. It learns what is measured and where
// through the variables #3000 to #3014, and may move the probe target in Z by changing #3010.
#pragma once

#include "geometry/path_point.h"
#include "persistence/point3d.h"

class QorControl;

// What is measured (#3000).
constexpr int kMeasureToolLength = 1;
constexpr int kMeasureToolRadius = 2;
constexpr int kMeasureMaterialPoint = 3;
constexpr int kMeasureTableTop = 4;
// When the program runs (#3001): the pre-setup run, before the probe move, after it.
constexpr int kSetupPreRun = -1;
constexpr int kSetupBeforeProbe = 1;
constexpr int kSetupAfterProbe = 0;

// Runs the set-up program on the controller, in the caller's thread (a measuring worker holding the
// controller). target: the probe's start position; position: the probe target, whose Z becomes the
// program's #3010 after the run. True when no program is configured or it ran to its end; false
// when it stopped, or when it cannot be read: then "Cannot run <path>" goes to the program log and
// the machine is stopped, so no measurement goes on with a wrong set-up.
bool runPreSetupProgram(QorControl& controller, int kind, int value, const PathPoint& target,
                        point3d& position);
