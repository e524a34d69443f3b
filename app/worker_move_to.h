// A move of the machine to a point of the work area on a worker, with the GUI kept alive meanwhile:
// the vision target location's move and the manual controls' execute command.
#pragma once

#include "geometry/path_point.h"

class QorControl;

// Moves to (x, y) plus the vision target offsets at the target working Z, keeping A, B and C, at
// max_diameter_speed, and waits for the move. A controller found running is given one second before
// the move is refused (the operator told). True when no stop condition stands afterwards; false
// when no worker could be started, the move was refused or a stop stands.
bool moveToAndWait(double x, double y);
// The move itself, on the thread that works the machine: to point's X Y Z A B C at its F (mm/s).
void moveToTarget(QorControl& controller, const PathPoint& point);
// What a move that finds the machine running gives it before it is refused (ms).
constexpr int kMoveBusyRetryMs = 1000;
