// The material thickness from the points the probe measured: the one figure the commands store and
// show, how far the points stray from it, and the map of them the production server keeps. The probe
// routine itself is reached through one pointer, so tests can script what the probe finds.
#pragma once

#include "persistence/point3d.h"

#include <string>

class QorControl;

// What the points say, mm: one point is the thickness; several give their mean, and the spread is
// the largest distance of a point from it (0 for one point).
struct ThicknessFigures {
    double thickness = 0;
    double spread = 0;
};

// points[i].z holds the thickness measured at point i; count >= 1.
ThicknessFigures thicknessFigures(const point3d* points, int count);
// "M<jobId>:" and "<x>;<y>;<thickness>:" for each point in order, x and y truncated to whole
// millimetres, the thickness with two decimals.
std::string thicknessMapText(int jobId, const point3d* points, int count);

// The probe routine of the thickness worker: measureMaterialThickness unless a test installed
// another (same contract: the count measured, each z receiving its thickness).
using MaterialThicknessRoutine = int (*)(QorControl& controller, int count, point3d* points,
                                         double* tableOffset);
extern MaterialThicknessRoutine g_material_thickness_routine;
