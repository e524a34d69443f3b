// The probe routines on the measuring sensors that the preferences describe: tool length, tool radius
// and material thickness, and the approach by way of the safe height. They show no message: each
// moves the machine, switches its sensor's enable output, runs the set-up program where configured,
// and returns a number its caller judges and reports; -1 is every failure (measuring switched off, no
// warehouse tool in use, a stop, a sensor not ready within 10 s, a failed set-up program, a probe
// move that never touched). They run on the thread that holds the controller (a measuring worker, a
// program's run loop) and block in its calls; they never change the preferences or the warehouse.
#pragma once

#include "geometry/path_point.h"
#include "persistence/point3d.h"

class QorControl;

// An offset of the probe position in X and Y, mm.
struct ProbeOffset {
    double x = 0;
    double y = 0;
};

// The length of the tool in the head (mm), the tool-length sensor's start X and Y moved by offset
// when one is given.
double measureToolLength(QorControl& controller, const ProbeOffset* offset);
// The radius of the tool in the head (mm), by a sideways probe against the radius sensor.
double measureToolRadius(QorControl& controller);
// The material thickness at count points: x and y given, z receives the thickness. The count when
// every point was measured; 0 for a count below 1 (after the table top was found, when that is
// detected first). tableOffset, when given, receives the detected table Z minus the expected one.
int measureMaterialThickness(QorControl& controller, int count, point3d* points, double* tableOffset);
// Brings the head to target: up to the safe height (the home Z) first when it stands farther than 5
// (all six axes) and below it, then across at its height, then to the target. The caller asks
// checkStop afterwards.
void safeMoveTo(QorControl& controller, const PathPoint& target);

// Installs the tool measurements as the program's g_tool_measuring, so that a program's measuring
// action reaches them; they work on the controller g_controller holds then. Called once at start-up.
void installToolMeasuring();
