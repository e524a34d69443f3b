// The 3D view's arithmetic: the wheel's zoom, the drawing step, the drag angles and the projection's
// volume, against figures worked out by hand.
#include <gtest/gtest.h>

#include "app/view_3d_math.h"

#include <cmath>

TEST(View3DMath, WheelNotchesScaleByATenthWithinTheLimits) {
    // A notch down multiplies the zoom by 1.1 and a notch up divides by it, held between 0.2 and
    // 200. So 190 would become 209 and stops at 200, and 0.21 would become 0.191 and stops at 0.2.
    const struct {
        double zoom;
        int notches;
        bool up;
        double expected;
    } cases[] = {
        {2, 10, false, 2 * std::pow(1.1, 10)},  // 5.187
        {190, 1, false, 200},
        {0.21, 1, true, 0.2},
        {2, 1, true, 2 / 1.1},
        {200, 3, false, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        double zoom = c.zoom;
        for (int i = 0; i < c.notches; ++i) {
            zoom = zoomAfterNotch(zoom, c.up);
        }
        EXPECT_NEAR(zoom, c.expected, 1e-9);
    }
    // Ten notches once more against a written-out figure, so that the test does not rest on the
    // formula alone; the wider tolerance allows for the rounding of 5.187.
    double zoom = 2;
    for (int i = 0; i < 10; ++i) {
        zoom = zoomAfterNotch(zoom, false);
    }
    EXPECT_NEAR(zoom, 5.187, 1e-3);
}

TEST(View3DMath, InterleaveIsAWholeStepOfAtLeastOne) {
    // Fractions are cut off, not rounded, so 7.9 gives 7. Values below 1 and NAN give 1, and a
    // value too large for an int gives INT_MAX.
    const struct {
        double value;
        int step;
    } cases[] = {{0, 1}, {-3, 1}, {NAN, 1}, {1, 1}, {7.9, 7}, {1e12, INT_MAX}};
    for (const auto& c : cases) {
        EXPECT_EQ(interleaveOf(c.value), c.step) << c.value;
    }
}

TEST(View3DMath, DragAnglesFollowTheAbsolutePosition) {
    // Each angle is 180 plus 360 times the pointer's share of the area, and the axes cross over: y
    // sets the angle about X and x the one about Y. At (100, 300) in 400 by 300 that gives 180 +
    // 360 = 540 and 180 + 90 = 270.
    const struct {
        double x, y;
        double angleX, angleY;
    } cases[] = {{200, 150, 360, 360}, {0, 0, 180, 180}, {100, 300, 540, 270}};
    for (const auto& c : cases) {
        const std::optional<DragAngles> angles = dragAngles(c.x, c.y, 400, 300);
        ASSERT_TRUE(angles);
        EXPECT_DOUBLE_EQ(angles->x, c.angleX);
        EXPECT_DOUBLE_EQ(angles->y, c.angleY);
    }
    // A width or height of zero or less gives no angles at all, since there is no share to work
    // out.
    EXPECT_FALSE(dragAngles(10, 10, 0, 300));
    EXPECT_FALSE(dragAngles(10, 10, 400, -1));
}

TEST(View3DMath, VolumeSpansTheDiagonalAndFallsBackOnTheLimits) {
    // The flat box has equal corners away from the origin: its coordinates are not all zero, but
    // its diagonal is, so the limits must take over as they do for the empty box.
    const ViewBox table{0, 0, 0, 3000, 2000, 200}, empty{}, flat{50, 50, 0, 50, 50, 0};
    const double d = std::sqrt(3000.0 * 3000 + 2000 * 2000 + 200 * 200);
    const struct {
        const char* name;
        ViewBox table, limits;
        int width, height;
        double diagonal, aspect;
        bool usable;
    } cases[] = {
        {"table", table, empty, 800, 400, d, 2, true},
        {"never reshaped", empty, table, 800, 400, d, 2, true},
        {"collapsed table", flat, table, 400, 800, d, 0.5, true},
        {"no height", table, empty, 800, 0, d, 1, true},
        {"neither", empty, empty, 800, 400, 0, 2, false},
        {"not a number", ViewBox{0, 0, 0, NAN, 1, 1}, empty, 800, 400, 0, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OrthoVolume v = view3dVolume(c.table, c.limits, c.width, c.height);
        EXPECT_EQ(isUsableVolume(v), c.usable);
        // The volume reaches one diagonal up and down, the diagonal times the aspect to each side
        // and two diagonals in depth. At 800 by 400 the aspect is 2; with no height it falls back
        // to 1.
        const double expected[] = {-c.diagonal * c.aspect, c.diagonal * c.aspect, -c.diagonal, c.diagonal,
                                   -2 * c.diagonal,        2 * c.diagonal};
        const double got[] = {v.left, v.right, v.bottom, v.top, v.nearZ, v.farZ};
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(got[i], expected[i], 1e-9) << i;
        }
    }
    EXPECT_NEAR(d, 3611.1, 0.05);
}

TEST(View3DMath, CentreTakesItsDepthFromTheJob) {
    const ViewBox view{0, 0, -100, 1000, 500, 0};
    const point3d plain = view3dCentre(view, std::nullopt);
    EXPECT_DOUBLE_EQ(plain.x, 500);
    EXPECT_DOUBLE_EQ(plain.y, 250);
    EXPECT_DOUBLE_EQ(plain.z, -50);
    // Only the depth comes from the job: Z from -20 to 40 has its middle at 10, while X stays at
    // the view's 500 although the job's own middle is 15.
    const point3d withJob = view3dCentre(view, ViewBox{10, 10, -20, 20, 20, 40});
    EXPECT_DOUBLE_EQ(withJob.x, 500);
    EXPECT_DOUBLE_EQ(withJob.z, 10);
}
