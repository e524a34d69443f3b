// Inputs no caller should send: every call must end, with a result of sane size and no memory
// fault. The ctest time-out is the only bound on time.
#include "geometry/offset_polyline.h"

#include "tests/converter/random_geometry.h"

#include <gtest/gtest.h>

namespace {

// Each path is run both open and closed, whatever its name says, so the square that repeats its
// first point is also closed a second time.
TEST(OffsetPolyline, HostileInputsEnd) {
    RandomGeometry random(66);
    struct Case {
        const char* name;
        PointVector points;
        double d;
    };
    PointVector spikes, zigzag, spiral, repeats;
    for (int i = 0; i < 200; ++i) {
        spikes.push_back({double(i), i % 2 ? 50.0 : 0.0, 0});
        // The strokes rise by only 0.1 while the offset is 0.5, so shifted neighbours cross each
        // other all along the path.
        zigzag.push_back({i % 2 ? 0.0 : 30.0, i * 0.1, 0});
        const double angle = i * 0.3;
        // A turn takes about 21 points, which puts the windings some 4.2 apart, barely more than
        // twice the offset of 2.
        spiral.push_back({50 + 0.2 * i * std::cos(angle), 50 + 0.2 * i * std::sin(angle), 0});
        const point3d p = random.point();
        for (int k = 0; k < 5; ++k) {
            repeats.push_back(p);
        }
    }
    const Case cases[] = {
        {"10,000 random points", random.polyline(10000), 1},
        {"spikes", spikes, 1},
        {"self-crossing zig-zag", zigzag, -0.5},
        {"spiral", spiral, 2},
        {"runs of repeated points", repeats, 1},
        {"d ten times the input's size", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 10},
        {"d ten times the size, open", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, -10},
    };
    for (const Case& c : cases) {
        for (bool closed : {false, true}) {
            const PointList result = offsetPolyline(c.d, int(c.points.size()), c.points.data(), closed);
            // Even a contour that the offset swallows whole must leave a point, and the count may
            // not run past the buffer.
            EXPECT_GE(result.count, 1) << c.name;
            EXPECT_LE(result.count, int(result.points.size())) << c.name;
        }
    }
}

}  // namespace
