// The controller's straight move of X, Y, Z (and C along it).
//
// Algorithm: the line is cut into k >= 5 equal pieces of about smoothCheckDist; its points carry the
// rapid start speed, the move's speed and the rapid stop speed, and the look-ahead and smoothing of
// speed_profile.cpp make them reachable; their braking is then held to the guard's fall. The samples
// then walk the line one output tick at a time, the speed between two points interpolated so that its
// square is linear in distance (constant acceleration between points). A last guard trims each
// sample's speed: it rises by at most what every moving axis may gain in one tick, and stays below the
// speed from which the axes can still brake to rest, tick by tick, before the target. The planned
// speeds stay the ceiling.
//
// Invariants: the final sample lands on the target; nothing moves for a refused or too short move; a
// stop ends the walk after the current sample, without the final one.
//
// Units: mm, mm/s, the C angle in radians.
#include "control/intensity_walk.h"
#include "control/line_plan.h"
#include "control/plc_host.h"
#include "control/speed_guard.h"
#include "control/status_message.h"
#include "geometry/point_math.h"
#include "geometry/tolerance.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>

using point_math::distance;

namespace {

constexpr int kLeastPoints = 5;
constexpr double kConservativeBelow = 5;  // mm: shorter lines use the conservative look-ahead
constexpr int kSecondSmoothingUpTo = 6;

bool conservative(const LinePlan& plan) {
    return plan.length < kConservativeBelow;
}

}  // namespace

void QorControl::moveLineXY(const point3d& p, double speed, bool orient, double angle) {
    const QorControlAxis& z = *axes[kAxisZ];
    moveLine3D({p.x, p.y, double(z.position) * z.stepDistance}, speed, orient, angle);
}

void QorControl::moveLine3D(const point3d& target, double speed, bool orient, double angle) {
    if (!isFinitePoint(target) || !std::isfinite(speed) || !(speed > 0) ||
        (orient && !std::isfinite(angle))) {
        fprintf(g_log_file, "Line move refused: target %g %g %g, speed %g, angle %g\n", target.x, target.y,
                target.z, speed, angle);
        return;
    }
    if (!splineInterpolator) {
        moveLineAsPath(target, speed, orient, angle);
        return;
    }
    LinePlan plan;
    if (!planLine(target, speed, orient, angle, plan)) {
        return;
    }
    if (!callPlcTrajectoryHook(plan.count(), plan.points.data(), nullptr, currentTool, toolEnabled,
                               isSecondHeadActive(), &toolOffset)) {
        stopRequested = true;
        g_status_message.set("Invalid trajectory 3DLS");
        return;
    }
    const double* angles = plan.orient ? plan.angles.data() : nullptr;
    applySpeedProfile(plan.count(), plan.points.data(), angles, plan.speeds.data(), conservative(plan));
    smoothSpeeds(plan.count(), plan.points.data(), plan.speeds.data());
    if (plan.count() <= kSecondSmoothingUpTo) {
        smoothSpeeds(plan.count(), plan.points.data(), plan.speeds.data());
    }
    holdBrakingToGuardRate(plan);
    handlePause(false);
    if (checkStop(false) || !outputLineSamples(plan)) {
        return;
    }
    outputSample3D(target, rapidsStopSpeed, false, plan.orient ? 1 : 0, angle);
    if (!driver->resetPending()) {
        driver->flushMotion(true);
    }
    positionChanged = true;
    if (isRecording()) {
        recordFollowingError();
    }
}

bool QorControl::planLine(const point3d& target, double x, bool orient, double angle, LinePlan& plan) {
    const QorControlAxis* xyz[3] = {axes[kAxisX], axes[kAxisY], axes[kAxisZ]};
    if (relativeSpeedRapids) {
        const double scale = relativeSpeedEnabled ? relativeSpeed.load() : 1.0;
        x = std::min(
            x, scale * std::sqrt(xyz[0]->maxSpeed * xyz[0]->maxSpeed + xyz[1]->maxSpeed * xyz[1]->maxSpeed +
                                 xyz[2]->maxSpeed * xyz[2]->maxSpeed));
    }
    const point3d start{double(xyz[0]->position) * xyz[0]->stepDistance,
                        double(xyz[1]->position) * xyz[1]->stepDistance,
                        double(xyz[2]->position) * xyz[2]->stepDistance};
    const double dv[3] = {target.x - start.x, target.y - start.y, target.z - start.z};
    plan.length = distance(target, start);
    if (plan.length <= kShortestLength ||
        std::all_of(dv, dv + 3, [&](const double& d) { return std::llabs(xyz[&d - dv]->toSteps(d)) <= 1; })) {
        return false;
    }
    for (int a = 0; a < 3; ++a) {
        plan.direction[a] = std::fabs(dv[a]) / plan.length;
        if ((a < 2 || xyz[a]->enabled) && plan.direction[a] * x > xyz[a]->maxSpeed) {
            x = xyz[a]->maxSpeed / plan.direction[a];
        }
    }
    const int k = std::max(kLeastPoints, int(plan.length / smoothCheckDist));
    QorControlAxis* c = axes[kAxisC];
    plan.orient = c && c->enabled && plan.length >= 2 * smoothCheckDist && orient;
    if (plan.orient) {
        const int direction = c->direction;
        c->setTarget(this, angle, cOffset);
        const double turn = c->pendingSteps * c->stepDistance;
        const double perPoint = turn * c->direction / (k - 1);
        c->direction = direction;
        c->pendingSteps = 0;
        const double cSpeed = turn / (plan.length / x);
        if (cSpeed > c->maxSpeed) {
            x *= c->maxSpeed / cSpeed;
        }
        plan.cPerLength = turn / plan.length;
        const double from = double(c->position) * c->stepDistance - cOffset;
        plan.angles.resize(size_t(k));
        for (int i = 0; i < k; ++i) {
            plan.angles[size_t(i)] = from + i * perPoint;
        }
    }
    plan.points.resize(size_t(k));
    plan.speeds.assign(size_t(k), x);
    for (int i = 0; i < k; ++i) {
        const double t = double(i) / (k - 1);
        plan.points[size_t(i)] = {start.x + dv[0] * t, start.y + dv[1] * t, start.z + dv[2] * t};
    }
    plan.points.back() = target;
    plan.speeds.front() = rapidsStartSpeed;
    plan.speeds.back() = rapidsStopSpeed;
    plan.accelerationCap = accelerationCap(conservative(plan));
    setLineGuard(x, plan);
    return true;
}

// The largest path speed change per tick that keeps every moving axis within its acceleration
// (rising) and deceleration (falling), under the plan's cap. An axis without a limit (0) constrains
// nothing, as on the spline path. The tick is taken at no less than the least speed, which the
// look-ahead lifts every point to: a feed too small for its tick to be a number would give it none.
void QorControl::setLineGuard(double x, LinePlan& plan) {
    const double at = std::max(x, minSpeed);
    const double tick = stepDistance(at) / at;
    plan.rise = HUGE_VAL;
    plan.fall = HUGE_VAL;
    auto limit = [&](const QorControlAxis& axis, double perLength) {
        const double up = plan.limitOf(axis, true), down = plan.limitOf(axis, false);
        if (perLength > 0 && up > 0) {
            plan.rise = std::min(plan.rise, up * tick / perLength);
        }
        if (perLength > 0 && down > 0) {
            plan.fall = std::min(plan.fall, down * tick / perLength);
        }
    };
    for (int a = 0; a < 3; ++a) {
        limit(*axes[a], plan.direction[a]);
    }
    if (plan.orient) {
        limit(*axes[kAxisC], plan.cPerLength);
    }
    plan.rise *= kGuardShare;
    plan.fall *= kGuardShare;
    plan.tick = tick;
}

bool QorControl::outputLineSamples(const LinePlan& plan) {
    const int k = plan.count();
    double piece = distance(plan.points[1], plan.points[0]);
    double s = 0;
    double travelled = 0;
    double previous = 0;
    int j = 1;
    bool first = true;
    const int mode = plan.orient ? 1 : 0;
    for (;;) {
        const double planned = plan.speedAt(j, s / piece);
        const double speed = plan.guard(planned, previous, plan.length - travelled);
        const double advance = stepDistance(speed);
        s += advance;
        travelled += advance;
        previous = speed;
        while (s >= piece) {
            s -= piece;
            if (++j == k) {
                return true;
            }
            piece = distance(plan.points[size_t(j)], plan.points[size_t(j - 1)]);
        }
        const double t = s / piece;
        const point3d& a = plan.points[size_t(j - 1)];
        const point3d& b = plan.points[size_t(j)];
        const double c = plan.orient ? plan.angles[size_t(j - 1)] +
                                           (plan.angles[size_t(j)] - plan.angles[size_t(j - 1)]) * t
                                     : 0;
        outputSample3D({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}, speed, !first,
                       mode, c);
        if (checkStop(driver->resetPending())) {
            return false;
        }
        first = false;
    }
}

void QorControl::moveLineAsPath(const point3d& target, double speed, bool orient, double angle) {
    PathPoint path[2];
    getPosition(path[0]);
    PathPoint& from = path[0];
    const PathPoint& applied = correctionApplied;
    from.x -= applied.x;
    from.y -= applied.y;
    from.z -= applied.z;
    from.a -= applied.a;
    from.b -= applied.b;
    from.c -= applied.c;
    from.f = speed;
    PathPoint& to = path[1];
    to.x = target.x - toolOffset.x;
    to.y = target.y - toolOffset.y;
    to.z = target.z - toolOffset.z;
    auto positionOf = [&](ControlAxisIndex i, double less) {
        const QorControlAxis* axis = axes[i];
        return axis && axis->enabled ? double(axis->position) * axis->stepDistance - less : 0;
    };
    to.a = positionOf(kAxisA, applied.a);
    to.b = positionOf(kAxisB, applied.b);
    to.c = orient ? normalizeCAngle(angle) : positionOf(kAxisC, cOffset + applied.c);
    to.f = speed;
    to.s = 5000;
    to.n = 0;
    movePath6D(2, path, false);
}
