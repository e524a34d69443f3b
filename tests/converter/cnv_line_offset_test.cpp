// Offsetting a converter line: closed lines of three or more points move to the right of their
// direction of travel, inward for a clockwise outline; others stay.
#include <gtest/gtest.h>

#include "converter/vcnv_polyline.h"
#include "tests/converter/polyline/vpolyline_testing.h"

namespace {

TEST(CnvOffsetLine, MovesClosedLinesToTheirRightAndLeavesOthers) {
    const PointVector clockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    struct Case {
        const char* name;
        PointVector points;
        PointVector expected;
    };
    const Case cases[] = {
        {"clockwise square: inward", clockwise, {{0.5, 0.5}, {0.5, 9.5}, {9.5, 9.5}, {9.5, 0.5}, {0.5, 0.5}}},
        {"open", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
        {"two points", {{0, 0}, {0, 10}}, {{0, 0}, {0, 10}}},
    };
    for (const Case& c : cases) {
        VCnvPolyline line(int(c.points.size()), c.points.data());
        line.offset(0.5);
        EXPECT_TRUE(samePoints(pointsOf(line), c.expected)) << c.name;
    }
}

}  // namespace
