// A six-axis target: what the program interpreter, the job execution and the command server hand
// to the controller. It sits here, below both, because the controller and the kinematics pass it.
#pragma once

struct PathPoint {
    double x = 0;  // mm
    double y = 0;
    double z = 0;
    double a = 0;  // rotary axes: radians inside program and job data
    double b = 0;
    double c = 0;
    double f = 10000;  // feed, mm/s; 10000 stands for the fastest move
    double s = 5000;   // spindle speed or tool intensity
    int n = 0;         // block number
};
