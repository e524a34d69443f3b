// Comparing whole lists of lines by their points.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/converter/cnv_pass_testing.h"
#include "tests/converter/point_testing.h"

using LinePoints = std::vector<PointVector>;

// The points of every line of a list, in list order.
inline LinePoints pointsOfLines(const col_list<VCnvPolyline>& list) {
    LinePoints lines;
    for (VCnvPolyline* line : linesOf(list)) {
        lines.push_back(pointsOf(*line));
    }
    return lines;
}

// Lines are paired by index, so the same lines in another order count as different. The first pair
// that differs ends the comparison, and its index goes in front of the text samePoints gave.
inline testing::AssertionResult sameLines(const LinePoints& actual, const LinePoints& expected,
                                          double tolerance = 1e-9) {
    // The loop below indexes expected by the size of actual, so unequal counts must return before
    // it.
    if (actual.size() != expected.size()) {
        return testing::AssertionFailure() << actual.size() << " lines, wanted " << expected.size();
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        const testing::AssertionResult same = samePoints(actual[i], expected[i], tolerance);
        if (!same) {
            return testing::AssertionFailure() << "line " << i << ": " << same.message();
        }
    }
    return testing::AssertionSuccess();
}
