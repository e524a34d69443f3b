/*
 * Feeds short hand-built paths to CncProgram::reducePath and checks which of their points are
 * left. Each table row gives a tolerance, the lathe axis, the points and the indexes of those that
 * must stay. The loop sets the lathe axis in the preferences, reduces a copy of the points in
 * place and compares the rest with the untouched row. Rows come in pairs around a threshold, so a
 * changed limit shows up on one side of it.
 */
#include "tests/program/cnc_testing.h"
#include "tests/program/path_point_testing.h"

#include <cmath>
#include <vector>

namespace {

class CncReducePath : public CncProgramTest {};

// NAN marks an unset axis and never equals itself, so a plain == would fail on the kept NAN start
// point.
bool same(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : a == b;
}

PathPoint withFeed(PathPoint p, double f) {
    p.f = f;
    return p;
}

TEST_F(CncReducePath, KeepsWhatTheMotionNeeds) {
    // The rotary axes of a point are in radians, while the limits under test are named in degrees:
    // 3.1 * rad is just past 3 degrees.
    const double rad = M_PI / 180;
    const struct {
        const char* name;
        // Also sets how long a straight step may be and still be dropped: 50 * 0.05 = 2.5 mm lets
        // the 1 mm steps merge, 50 * 0.01 = 0.5 mm keeps them.
        double tolerance;
        int lathe_axis;
        std::vector<PathPoint> points;
        std::vector<int> kept;  // indexes
    } cases[] = {
        {"collinear 1 mm", 0.05, ' ', {point(0, 0, 0), point(1, 0, 0), point(2, 0, 0)}, {0, 2}},
        {"collinear, 1 mm above 50 tolerances",
         0.01,
         ' ',
         {point(0, 0, 0), point(1, 0, 0), point(2, 0, 0)},
         {0, 1, 2}},
        {"0.01 mm on", 0.05, ' ', {point(0, 0, 0), point(0.01, 0, 0), point(1, 1, 0)}, {0, 2}},
        {"0.01 mm on, fine", 0.01, ' ', {point(0, 0, 0), point(0.01, 0, 0), point(1, 1, 0)}, {0, 1, 2}},
        {"zigzag",
         0.05,
         ' ',
         {point(0, 0, 0), point(1, 1, 0), point(2, 0, 0), point(3, 1, 0), point(4, 0, 0)},
         {0, 1, 2, 3, 4}},
        {"zigzag, fine",
         0.01,
         ' ',
         {point(0, 0, 0), point(1, 1, 0), point(2, 0, 0), point(3, 1, 0), point(4, 0, 0)},
         {0, 1, 2, 3, 4}},
        // A point is measured from the last one kept, so two short steps make one that turns.
        {"short steps add up",
         0.05,
         ' ',
         {point(0, 0, 0), point(0.01, 0, 0), point(0.02, 0, 0), point(0.02, 1, 0)},
         {0, 2, 3}},
        {"A within 3 degrees",
         0.05,
         ' ',
         {point(0, 0, 0), point(1, 0, 0, 2.9 * rad), point(2, 0, 0)},
         {0, 2}},
        {"A beyond 3 degrees",
         0.05,
         ' ',
         {point(0, 0, 0), point(1, 0, 0, 3.1 * rad), point(2, 0, 0)},
         {0, 1, 2}},
        {"C beyond 3 degrees",
         0.05,
         ' ',
         {point(0, 0, 0), point(1, 0, 0, 0, 0, -3.1 * rad), point(2, 0, 0)},
         {0, 1, 2}},
        {"lathe A: the tolerance in degrees",
         0.05,
         'A',
         {point(0, 0, 0), point(1, 0, 0, 0.06 * rad), point(2, 0, 0)},
         {0, 1, 2}},
        {"lathe B leaves A at 3 degrees",
         0.05,
         'B',
         {point(0, 0, 0), point(1, 0, 0, 0.06 * rad), point(2, 0, 0)},
         {0, 2}},
        {"unset axis", 0.05, ' ', {point(0, 0, 0), point(1, 0, NAN), point(2, 0, 0)}, {0, 1, 2}},
        {"after an unset start",
         0.05,
         ' ',
         {point(NAN, NAN, 0), point(1, 0, 0), point(2, 0, 0), point(3, 0, 0)},
         {0, 1, 3}},
        {"feed change",
         0.05,
         ' ',
         {point(0, 0, 0), withFeed(point(1, 0, 0), 20), withFeed(point(2, 0, 0), 20)},
         {0, 1, 2}},
        {"two points", 0.05, ' ', {point(0, 0, 0), point(0, 0, 0)}, {0, 1}},
    };
    for (const auto& c : cases) {
        prefs->lathe_axis = c.lathe_axis;
        // reducePath overwrites both the array and the count, so it gets a copy and the row stays
        // usable as the reference.
        std::vector<PathPoint> points = c.points;
        int count = int(points.size());
        CncProgram::reducePath(&count, points.data(), c.tolerance);
        // Has to abort the test: with more points left than expected, the loop below would index
        // past the end of kept.
        ASSERT_EQ(count, int(c.kept.size())) << c.name;
        for (int i = 0; i < count; ++i) {
            const PathPoint& want = c.points[size_t(c.kept[size_t(i)])];
            // X and Y are enough to tell the points of a row apart; Z, the rotary axes and the
            // feed are not compared.
            EXPECT_TRUE(same(points[size_t(i)].x, want.x) && same(points[size_t(i)].y, want.y))
                << c.name << " " << i;
        }
    }
}

}  // namespace
