// A cut line made from its points, for the tests of a job's cut list.
#pragma once

#include "jobs/polyline.h"

#include <vector>

// A new line of the tool and cut phase; the caller (or the job it goes into) owns it.
inline Polyline* newLine(const std::vector<point3d>& points, int tool = 1, int phase = 1) {
    Polyline* polyline = new Polyline(int(points.size()), points.data());
    polyline->tool = tool;
    polyline->cut_phase = phase;
    return polyline;
}
