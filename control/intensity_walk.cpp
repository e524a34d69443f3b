// The walk of raster and scan lines: one output tick at a time along the line's points, the speed
// between two points interpolated so that its square is linear in distance, then trimmed by the
// straight move's per-tick guard, so no axis speeds up or brakes beyond its limits whatever the
// points' planned speeds. The guard plans with each axis's largest share of any segment, so a line
// with a run-in or run-out at another angle stays within every segment's limits. Every 16th tick,
// from the first, sleeps a millisecond so that other threads run while the drives' queue fills.
//
// Invariants: the walk ends before the last point, which the caller sends itself; a stop ends it
// after the current tick, with the driver's pending reset asked for and nothing flushed.
//
// Units: mm, mm/s.
#include "control/intensity_walk.h"
#include "control/line_plan.h"
#include "geometry/point_math.h"

#include <algorithm>
#include <cmath>

using point_math::distance;

namespace {

constexpr int kTicksPerPause = 16;
constexpr double kPauseMs = 1;

}  // namespace

void QorControl::setWalkGuard(double speed, LinePlan& plan) {
    plan.length = 0;
    std::fill(plan.direction, plan.direction + 3, 0.0);
    for (int i = 1; i < plan.count(); ++i) {
        const point3d& a = plan.points[size_t(i - 1)];
        const point3d& b = plan.points[size_t(i)];
        const double piece = distance(b, a);
        if (piece > 0) {
            const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
            for (int k = 0; k < 3; ++k) {
                plan.direction[k] = std::max(plan.direction[k], std::fabs(d[k]) / piece);
            }
        }
        plan.length += piece;
    }
    setLineGuard(speed, plan);
}

bool QorControl::walkIntensityLine(const LinePlan& plan, int mode, IntensityTicks& values) {
    const int k = plan.count();
    double piece = distance(plan.points[1], plan.points[0]);
    double into = 0;
    double travelled = 0;
    double previous = 0;
    int j = 1;
    for (int tick = 0;; ++tick) {
        const double planned = plan.speedAt(j, piece > 0 ? into / piece : 1);
        const double speed = plan.guard(planned, previous, plan.length - travelled);
        const double step = stepDistance(speed);
        into += step;
        travelled += step;
        previous = speed;
        while (into >= piece) {
            into -= piece;
            if (++j == k) {
                return true;
            }
            piece = distance(plan.points[size_t(j)], plan.points[size_t(j - 1)]);
        }
        const double value = values.next(j, into, step);
        const double t = into / piece;
        const point3d& a = plan.points[size_t(j - 1)];
        const point3d& b = plan.points[size_t(j)];
        outputSample3D({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}, speed, tick > 0,
                       mode, value);
        if (tick % kTicksPerPause == 0) {
            clock.sleep(kPauseMs);
        }
        if (checkStop(false)) {
            driver->resetPending();
            return false;
        }
    }
}
