// PathPoint: one point of a move as the controller and the program interpreter hand it on.
#pragma once

struct PathPoint {
    double x, y, z;  // mm
    double a, b, c;  // radians
    double f;        // feed, mm/s (the output filter carries the path speed here)
    double s;        // spindle speed or tool intensity
    int n;           // block number; the resume point keeps the resume kind here
};

// The point every record the controller builds starts from: X..C zero, F 10000, S 5000, N 0.
constexpr PathPoint restingPathPoint() {
    return PathPoint{0, 0, 0, 0, 0, 0, 10000, 5000, 0};
}
