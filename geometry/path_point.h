// A six-axis target: what the program interpreter, the job execution and the command server hand
// to the controller. It sits here, below both, because the controller and the kinematics pass it.
#pragma once

#include "persistence/point3d.h"

#include <cmath>

// The feed that stands for the fastest move the machine makes, mm/s.
constexpr double kFastestFeed = 10000;

struct PathPoint {
    double x = 0;  // mm
    double y = 0;
    double z = 0;
    double a = 0;  // rotary axes: radians inside program and job data
    double b = 0;
    double c = 0;
    double f = kFastestFeed;  // feed, mm/s
    double s = 5000;          // spindle speed or tool intensity
    int n = 0;                // block number
};

// The six axes in their order, for code that treats them alike.
constexpr double PathPoint::*kSixAxes[6] = {&PathPoint::x, &PathPoint::y, &PathPoint::z,
                                            &PathPoint::a, &PathPoint::b, &PathPoint::c};

inline point3d xyz(const PathPoint& p) {
    return {p.x, p.y, p.z};
}

// The distance between two points in X, Y and Z, their rotary axes aside.
inline double xyzDistance(const PathPoint& p, const PathPoint& q) {
    const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
