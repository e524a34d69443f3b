// Where a polyline crosses another, and how far along the polyline that is.
#pragma once

#include "persistence/point3d.h"

#include <vector>

struct Crossing {
    int segment = 0;  // the segment's end vertex; 0 for the closing segment of a closed line
    point3d point;
    double distance = 0;  // along the polyline, X/Y
};

using CrossingList = std::vector<Crossing>;

// 1, -1 or 0 as a lies further along, nearer or as far as b.
int compareCrossingDistance(const Crossing& a, const Crossing& b);
