// The point every record the controller builds starts from.
#pragma once

#include "geometry/path_point.h"

// X..C zero, F 10000, S 5000, N 0: the record's own defaults.
constexpr PathPoint restingPathPoint() {
    return PathPoint{};
}
