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
constexpr double kRateTolerance = 1e-9;

// The planar unit direction of the piece from a to b.
void directionOf(const point3d& a, const point3d& b, double u[2]) {
    const double size = std::hypot(b.x - a.x, b.y - a.y);
    u[0] = size > 0 ? (b.x - a.x) / size : 0;
    u[1] = size > 0 ? (b.y - a.y) / size : 0;
}

// The highest speed at which the bend at point i stays within every axis's limit. Passing the bend
// turns an axis's velocity by speed x (its share after - its share before), within one tick while a
// tick is shorter than the pieces, and over a tick's length of bends once it is longer; the walk
// guard's change of speed comes on top where it pushes the same way as the turn.
double bendSpeed(const QorControl& c, const LinePlan& plan, int i, bool speedingUp) {
    const point3d& before = plan.points[size_t(i - 1)];
    const point3d& at = plan.points[size_t(i)];
    const point3d& after = plan.points[size_t(i + 1)];
    double u1[2], u2[2];
    directionOf(before, at, u1);
    directionOf(at, after, u2);
    const double piece =
        std::min(std::hypot(at.x - before.x, at.y - before.y), std::hypot(after.x - at.x, after.y - at.y));
    double highest = HUGE_VAL;
    for (int k = 0; k < 2; ++k) {
        const double turn = std::fabs(u2[k] - u1[k]);
        if (!(turn > 0)) {
            continue;
        }
        const QorControlAxis& axis = *c.axes[k];
        const bool grows = std::fabs(u2[k]) > std::fabs(u1[k]);
        const double share = std::max(std::fabs(u1[k]), std::fabs(u2[k]));
        double room;
        if (speedingUp) {
            room = grows ? plan.limitOf(axis, true) * plan.tick - plan.rise * share
                         : plan.limitOf(axis, false) * plan.tick;
        } else {
            room = grows ? plan.limitOf(axis, true) * plan.tick
                         : plan.limitOf(axis, false) * plan.tick - plan.fall * share;
        }
        room = std::max(0.0, room);
        highest = std::min({highest, room / turn, std::sqrt(room * piece / (plan.tick * turn))});
    }
    return highest;
}

}  // namespace

void limitBendSpeeds(const QorControl& c, LinePlan& plan, int first, int last, bool speedingUp) {
    std::vector<double> ceiling;
    for (int i = first; i <= last; ++i) {
        ceiling.push_back(bendSpeed(c, plan, i, speedingUp));
    }
    // A tick near a bend runs between the speeds of the bend's neighbours.
    const int count = int(ceiling.size());
    for (int j = 0; j < count; ++j) {
        const double lowest = std::min({ceiling[size_t(j)], ceiling[size_t(std::max(0, j - 1))],
                                        ceiling[size_t(std::min(count - 1, j + 1))]});
        double& speed = plan.speeds[size_t(first + j)];
        speed = std::min(speed, lowest);
    }
}

namespace {

// The fastest speed at point `to` when point `from`, the run's next towards its resting end, has its
// speed: v squared changes by twice the change's rate (change / T) times the distance. Braking, a walk
// that takes the planned speed at each tick's start falls by v - sqrt(v^2 - 2 change v) a tick, more
// than fall at change = fall; fall - fall^2 / 2v falls by exactly fall from v, and by less from faster
// speeds. A tick can fall by more than fall only from above fall, and within a piece only from above
// its slower end + fall, so the change is taken at the slower point's speed but no less than fall, and
// on the line's last piece, which no tick leaves for a slower one, at its end's speed + fall.
double reachable(const LinePlan& plan, int from, int to, bool speedingUp) {
    const double v = plan.speeds[size_t(from)];
    double change = plan.rise;
    if (!speedingUp) {
        const double slowest = from == plan.count() - 1 ? v + plan.fall : std::max(v, plan.fall);
        change = plan.fall - plan.fall * plan.fall / (2 * slowest);
    }
    return std::sqrt(v * v +
                     2 * change / plan.tick * distance(plan.points[size_t(from)], plan.points[size_t(to)]));
}

// Holds first..last to the rate, from the point before (after, braking) the run on.
void holdRun(LinePlan& plan, int first, int last, bool speedingUp) {
    const int step = speedingUp ? 1 : -1;
    const int end = speedingUp ? last + 1 : first - 1;
    for (int i = speedingUp ? first : last; i != end; i += step) {
        plan.speeds[size_t(i)] = std::min(plan.speeds[size_t(i)], reachable(plan, i - step, i, speedingUp));
    }
}

}  // namespace

bool holdToGuardRate(LinePlan& plan, int first, int last, bool speedingUp) {
    holdRun(plan, first, last, speedingUp);
    const int end = speedingUp ? last + 1 : first - 1;
    const int step = speedingUp ? 1 : -1;
    return plan.speeds[size_t(end)] <= reachable(plan, end - step, end, speedingUp) * (1 + kRateTolerance);
}

void holdBrakingToGuardRate(LinePlan& plan) {
    // The start point too: the walk starts from rest, but a feed below the start speed brakes from it.
    holdRun(plan, 0, plan.count() - 2, false);
}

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
