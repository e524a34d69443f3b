// A move of the machine to a point of the work area on a worker, with the GUI kept alive meanwhile:
// the vision target location's move and the manual controls' execute command.
#pragma once

#include "geometry/path_point.h"

class QorControl;
class WindowHold;

// Moves to (x, y) plus the vision target offsets at the target working Z, keeping A, B and C, at
// max_diameter_speed, as a step of the worker that holds the machine for the window, and waits for the
// move. True when no stop condition stands afterwards; false when nothing is held or a stop stands.
bool moveToAndWait(WindowHold& hold, double x, double y);
// The move itself, on the thread that works the machine: to point's X Y Z A B C at its F (mm/s).
void moveToTarget(QorControl& controller, const PathPoint& point);
// What a hold whose machine is found running gives it before it is refused (ms).
constexpr int kMoveBusyRetryMs = 1000;
