// A move of the machine to a point of the work area on a worker, with the GUI kept alive meanwhile:
// the vision target location's move and the manual controls' execute command.
#pragma once

// The move request (on the caller's stack): the target, angles in radians, and the speed (mm/s).
struct MoveRequest {
    double x = 0, y = 0, z = 0, a = 0, b = 0, c = 0;
    double speed = 0;
};

// Moves to (x, y) plus the vision target offsets at the target working Z, keeping A, B and C, at
// max_diameter_speed, and waits for the move. True when no stop condition stands afterwards; false
// when no worker could be started or a stop stands.
bool moveToAndWait(double x, double y);
// The worker of moveToAndWait (argument: a MoveRequest). A controller missing or running is given one
// second before the move is refused.
void* moveToThread(void* argument);
