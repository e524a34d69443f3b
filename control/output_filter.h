// The state of the controller's moving-average output filter (the algorithm is in output_filter.cpp).
// Each controller holds its own, so a simulation controller timing a job never disturbs the
// filter of the controller that moves the machine.
#pragma once

#include "geometry/path_point.h"

#include <cstddef>
#include <vector>

struct OutputFilter {
    // Sums of X, Y, Z, A, B, C and F over the ring.
    static constexpr int kSums = 7;

    double window = -2;           // ms the ring was sized for; at most 2: none
    std::vector<PathPoint> ring;  // the last ring.size() inputs
    std::size_t index = 0;        // the next slot to overwrite
    double sums[kSums] = {};
    PathPoint output;  // the filtered position handed to outputSample6D
};
