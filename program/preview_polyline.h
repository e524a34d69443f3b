// One path of a program's preview: the polyline the draw pass made of a path action, with the tool
// it is cut with and whether the run has passed it.
#pragma once

#include "persistence/point3d.h"

#include <vector>

struct PreviewPolyline {
    int tool = 0;
    std::vector<point3d> points;
    bool done = false;
};

using PreviewList = std::vector<PreviewPolyline>;
