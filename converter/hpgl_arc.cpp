#include "converter/hpgl_arc.h"

#include <cmath>

#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"

namespace {

constexpr double kStep = 0.05;           // rad, for radii up to kWideRadius
constexpr double kWideStep = 0.025;      // rad, beyond kWideRadius
constexpr double kWideRadius = 25;       // mm
constexpr double kHugeRadius = 100;      // mm: beyond it the wide step is divided by 5
constexpr double kMinSteps = 8;          // an arc of fewer steps gets this many...
constexpr double kMinStepDivisor = 8.1;  // ...of a size that makes the last one 1.1 steps long

// The unit axis and the coordinate that lies along it.
struct AxisFrame {
    point3d axis;
    double point3d::*along;
};

// Indexed by CnvArcAxis.
const AxisFrame kFrames[] = {
    {{0, 0, 1}, &point3d::z},
    {{0, 1, 0}, &point3d::y},
    {{1, 0, 0}, &point3d::x},
};

point3d cross(const point3d& a, const point3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The angular step and the step count. The count only paces the coordinate along the axis; how
// many points the arc gets follows from the step. The count is kept as a double so that a huge
// sweep cannot overflow it.
struct ArcSteps {
    double step;
    double count;
};

ArcSteps arcSteps(double radius, double sweep) {
    ArcSteps steps{kStep, std::trunc(std::fabs(sweep) / kStep + 1)};
    if (radius > kWideRadius) {
        steps = {kWideStep, steps.count * 2};
        if (radius > kHugeRadius) {
            steps = {steps.step / 5, steps.count * 5};
        }
    }
    if (steps.count < kMinSteps) {
        steps = {std::fabs(sweep) / kMinStepDivisor, kMinSteps};
    }
    return steps;
}

}  // namespace

void cnvAddArcPoints(CnvPointRun& run, const point3d& centre, double sweep, const point3d& target,
                     CnvArcAxis axis) {
    if (run.empty()) {
        return;
    }
    const point3d start = run.last();
    const point3d r = point_math::difference(start, centre);
    const double radius = std::hypot(r.x, r.y);
    if (radius < kCnvTolerance) {
        return;
    }
    const AxisFrame& frame = kFrames[int(axis)];
    const point3d w = cross(frame.axis, r);
    const double fromAlong = start.*frame.along;
    const double toAlong = target.*frame.along;
    // r turned by angle about the axis, with the coordinate along the axis set apart.
    auto pointAt = [&](double angle, double along) {
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        point3d point{centre.x + r.x * c + w.x * s, centre.y + r.y * c + w.y * s,
                      centre.z + r.z * c + w.z * s};
        point.*frame.along = along;
        return point;
    };

    const ArcSteps steps = arcSteps(radius, sweep);
    // A step of 0 (a zero or vanishing sweep) would never advance: such an arc has no intermediate
    // points. Once the run is full no further point could be kept, so a huge sweep stops there.
    if (steps.step > 0) {
        const double step = sweep > 0 ? steps.step : -steps.step;
        const double lastAngle = sweep - step / 2;
        int stored = 0;
        for (double angle = step; !run.full() && (sweep > 0 ? angle <= lastAngle : angle >= lastAngle);
             angle += step) {
            ++stored;
            run.add(pointAt(angle, fromAlong + stored * (toAlong - fromAlong) / steps.count));
        }
    }
    run.add(pointAt(sweep, toAlong));
}
