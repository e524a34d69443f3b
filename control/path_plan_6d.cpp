// The six-axis planner's segments: the speed and whole ticks of each, the corners between them, and
// the planned velocities, corners' standstill included, that size the filter window.
//
// A segment runs at its feed (times the operator's override where it applies), no faster than any of
// X, Y, Z allows along it, than its curve or its run between sharp corners allow, and slowed further
// when A, B or C would turn faster than their limits. Its
// time is cut into whole ticks rounded up, so no tick covers more than the speed allows; the last
// tick lands exactly on the target.
#include "control/path_run_6d.h"
#include "geometry/angles.h"
#include "geometry/tolerance.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace path6d {

namespace {

constexpr double PathPoint::*kFields[kAxes] = {&PathPoint::x, &PathPoint::y, &PathPoint::z,
                                               &PathPoint::a, &PathPoint::b, &PathPoint::c};
constexpr double kStillSegmentTime = 1e-6;    // s: a segment without X, Y, Z travel
constexpr double kStillB = 5e-6;              // rad: a zero-length segment that B hardly turns on
constexpr double kSteepB = 5;                 // rad per mm: B turning this fast makes no corner
constexpr double kMostTicks = 9.0e15;         // keeps a tick count exact in a double and an int64
constexpr double kNoRadialAdjustment = 1e-6;  // mm
constexpr double kCurveCosine = 0.9975;
constexpr double kLongCurveCosine = 0.999;  // with a segment longer than the blend radius

double length3(const double* d) {
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Whole ticks for time at rate, rounded up; 0 when no tick is to be had.
int64_t ticksFor(double time, double rate) {
    const double ticks = std::ceil(time * rate);
    if (!(ticks > 0)) {
        return 0;
    }
    return int64_t(std::min(ticks, kMostTicks));
}

void setIncrements(SegmentPlan& plan) {
    for (int k = 0; k < kAxes && plan.ticks > 0; ++k) {
        plan.increment[k] = plan.delta[k] / double(plan.ticks);
    }
}

void difference(const PathPoint& to, const PathPoint& from, double* d) {
    d[0] = to.x - from.x;
    d[1] = to.y - from.y;
    d[2] = to.z - from.z;
}

}  // namespace

double PathPoint::*axisField(int i) {
    return kFields[i];
}

void PathRun6D::targetOf(const PathPoint& point, const double* offset, double* target) const {
    for (int k = 0; k < kAxes; ++k) {
        target[k] = point.*kFields[k] + c_.correctionApplied.*kFields[k];
    }
    target[kAxisX] += offset[0];
    target[kAxisY] += offset[1];
}

double PathRun6D::wrapC(double delta) const {
    const auto& c = static_cast<const QorControlOrientationAxis&>(*c_.axes[kAxisC]);
    if (splineInterpolator_ || c.range != 0) {
        return delta;
    }
    if (delta > kPi) {
        return delta - 2 * kPi;
    }
    if (delta < -kPi) {
        return delta + 2 * kPi;
    }
    return delta;
}

SegmentPlan PathRun6D::planSegment(int j, const PathPoint& from, const double* offset, double override,
                                   double adaptiveLimit) const {
    const PathPoint& point = points_[j];
    SegmentPlan plan;
    double target[kAxes];
    targetOf(point, offset, target);
    for (int k = 0; k < kAxes; ++k) {
        plan.delta[k] = target[k] - from.*kFields[k];
    }
    plan.delta[kAxisC] = wrapC(plan.delta[kAxisC]);
    plan.override = override;
    const double feed = overrideApplies_ ? point.f * plan.override : point.f;
    plan.length = length3(plan.delta);
    double time = kStillSegmentTime;
    if (plan.length > kShortestLength) {
        const double bend = curveSpeed(j);
        plan.curve = bend < kLargest;
        double limit = std::min({feed, bend, runSpeed(j)});
        for (int k = kAxisX; k <= kAxisZ; ++k) {
            const double d = std::fabs(plan.delta[k]);
            if (d > 0 && c_.axes[k]->maxSpeed < d * limit / plan.length) {
                limit = c_.axes[k]->maxSpeed * plan.length / d;
            }
        }
        plan.linear = true;
        plan.linearLimit = limit;
        plan.speed = std::max(c_.minSpeed / 100, std::min(adaptiveLimit, limit));
        time = plan.length / plan.speed;
    }
    const double before = time;
    limitTimeByRotaryAxes(plan.delta, feed, time);
    if (time != before) {
        plan.speed = plan.length / time;
    }
    plan.ticks = ticksFor(time, tickRate_);
    setIncrements(plan);
    return plan;
}

// A plan from the running position at the operator's override now and the adaptive feed's limit,
// but no faster than the plan the window was sized for: a raised override cannot ask an axis for
// more than that.
SegmentPlan PathRun6D::planWithinStart(int j, const PathPoint& from, const double* offset) const {
    SegmentPlan plan = planSegment(j, from, offset, overrideNow(), adaptiveLimit_);
    const SegmentPlan sized = planSegment(j, from, offset, startOverride_, kLargest);
    if (plan.ticks < sized.ticks) {
        plan.ticks = sized.ticks;
        plan.speed = plan.length * tickRate_ / double(plan.ticks);
        setIncrements(plan);
    }
    return plan;
}

// The fastest segment j (from point j - 1) may run for the output filter to follow the curve it lies
// on within the smoothing tolerance: a moving average over a window of T s cuts into an arc of radius
// R by R (1 - sin(x) / x) with x = v T / 2R, which is at most (v T)^2 / 24R. R is taken at each end
// of the segment from its turn and the shorter chord there; a sharp corner is no curve (the filter
// drains part of the window there).
double PathRun6D::curveSpeed(int j) const {
    const double tolerance = c_.smoothTolerance;
    if (!(curveWindow_ > 0) || !(tolerance > 0)) {
        return kLargest;
    }
    double radius = kLargest;
    for (int joint : {j - 1, j}) {
        if (joint >= 1 && joint + 1 < count_) {
            radius = std::min(radius, turnRadius(joint));
        }
    }
    return radius == kLargest ? kLargest : std::sqrt(24 * radius * tolerance) / curveWindow_;
}

// The length of each run of segments between sharp corners (or the path's ends), where the machine
// comes to rest or nearly so: per segment j, in a buffer kept for the whole process as the planners'
// others are (one motion plans at a time).
void PathRun6D::measureRuns() {
    static std::vector<double> runs;
    if (int(runs.size()) < count_) {
        runs.resize(size_t(2 * count_));
    }
    double along = 0;
    int first = 1;
    for (int j = 1; j < count_; ++j) {
        double d[3];
        difference(points_[j], points_[j - 1], d);
        along += length3(d);
        const bool corner = j + 1 < count_ && cornerAt(j).cosine < c_.cosMinEdgeAngle;
        if (corner || j + 1 == count_) {
            // A run between the path's ends alone has no corner to drain: no limit.
            const bool bounded = corner || first > 1;
            std::fill(runs.begin() + first, runs.begin() + j + 1, bounded ? along : kLargest);
            along = 0;
            first = j + 1;
        }
    }
    runs_ = runs.data();
}

// The fastest a segment's run can go from rest to rest under the smallest of X, Y and Z's changes:
// sqrt(a L). A faster plan would only lengthen the window that every corner drains.
double PathRun6D::runSpeed(int j) const {
    double limit = kLargest;
    for (int k = kAxisX; k <= kAxisZ; ++k) {
        if (k < kAxisZ || c_.axes[k]->enabled) {
            limit = std::min(limit, axisChangeLimit(k));
        }
    }
    const double run = runs_ ? runs_[j] : kLargest;
    return limit > 0 && limit < kLargest && run < kLargest ? std::sqrt(limit * run) : kLargest;
}

// The radius of the arc whose chords turn as the path does at the joint: L / (2 sin(turn / 2)), L
// the shorter chord; none (kLargest) on a straight, a sharp corner, a chord of no length, or a chord
// longer than the curve blend radius: such a joint is a corner, which the filter's curve blend keeps
// within that radius.
double PathRun6D::turnRadius(int joint) const {
    double a[3], b[3];
    difference(points_[joint], points_[joint - 1], a);
    difference(points_[joint + 1], points_[joint], b);
    const double la = length3(a), lb = length3(b);
    if (la < kShortestLength || lb < kShortestLength) {
        return kLargest;
    }
    const double cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    const double halfSine = std::sqrt(std::max(0.0, (1 - cosine) / 2));
    const bool longChord = c_.curveBlendMaxRadius > 0 && std::max(la, lb) > c_.curveBlendMaxRadius;
    if (cosine < c_.cosMinEdgeAngle || !(halfSine > 0) || longChord) {
        return kLargest;
    }
    return std::min(la, lb) / (2 * halfSine);
}

// A, B and C each take at least the time their turn needs at their speed (and, with vector
// blending, at the feed read as degrees per second); a tangential knife's C only at its own speed.
void PathRun6D::limitTimeByRotaryAxes(const double* delta, double feed, double& time) const {
    const double angular = splineInterpolator_ ? kLargest : feed * kPi / 180;
    for (int k = kAxisA; k <= kAxisC; ++k) {
        const bool ownSpeedOnly = k == kAxisC && c_.autoToolZ && c_.tangentialTool;
        const double limit = ownSpeedOnly ? c_.axes[k]->maxSpeed : std::min(c_.axes[k]->maxSpeed, angular);
        const double d = std::fabs(delta[k]);
        if (d / time > limit) {
            time = d / limit;
        }
    }
}

// The operator's radial adjustment: a shift to the right of the direction of travel.
void PathRun6D::lateralOffset(const SegmentPlan& plan, double* offset) const {
    const double adjustment = c_.radialAdjustment;
    offset[0] = 0;
    offset[1] = 0;
    if (plan.length > 0 && std::fabs(adjustment) > kNoRadialAdjustment) {
        offset[0] = adjustment / plan.length * plan.delta[kAxisY];
        offset[1] = -adjustment / plan.length * plan.delta[kAxisX];
    }
}

// The ticks of every segment as planned when the move starts, walked without output, with the
// radial adjustment's shift on each segment's first tick and the standstill the corners add.
VelocityBlocks PathRun6D::plannedBlocks(double slots) const {
    VelocityBlocks blocks(slots, tickRate_);
    PathPoint at = m_;
    double offset[2] = {};
    for (int j = 1; j < count_; ++j) {
        const SegmentPlan plan = planSegment(j, at, offset, startOverride_, kLargest);
        if (plan.ticks > 1) {
            double next[2];
            lateralOffset(plan, next);
            double first[kAxes];
            std::copy(plan.increment, plan.increment + kAxes, first);
            first[kAxisX] += next[0] - offset[0];
            first[kAxisY] += next[1] - offset[1];
            blocks.add(first, 1);
            blocks.add(plan.increment, plan.ticks - 1);
            offset[0] = next[0];
            offset[1] = next[1];
        } else {
            blocks.add(plan.ticks > 0 ? plan.increment : plan.delta, 1);
        }
        double target[kAxes];
        targetOf(points_[j], offset, target);
        for (int k = 0; k < kAxes; ++k) {
            at.*kFields[k] = target[k];
        }
        if (j + 1 < count_) {
            blocks.rest(cornerRest(j, cornerAt(j), slots));
        }
    }
    blocks.rest(int64_t(slots));  // the last drain
    return blocks;
}

// The standstill ticks the corner at point j adds for a window of slots ticks: a sharp corner's
// blend drains the edge's share of the window, or all of it where the machine stops (a corner
// delay) or where the velocities before and after it differ by more than the window can turn; a
// gentler turn drains the curve's share. (The curve follow's standstill comes at run time; standstill
// anywhere keeps within the window, whose every velocity may come to rest.)
int64_t PathRun6D::cornerRest(int j, const Corner& corner, double slots) const {
    const int64_t whole = int64_t(slots);
    if (corner.cosine < c_.cosMinEdgeAngle) {
        if (c_.cornerDelay > 0) {
            return whole;
        }
        if (edgeDrainsFully(j)) {
            return fullRest(slots);
        }
        return int64_t(double(whole) * c_.edgeBlendPrecision / 100.0);
    }
    return curveJoint(corner) ? int64_t(c_.curveBlendPrecision * double(whole) / 500.0) : 0;
}

// Whether an edge blend at the sharp corner at point j would change an axis's velocity within one
// window by more than its limit allows: the velocities of the two segments as planned from point to
// point when the move starts, so the plan and the run decide alike.
bool PathRun6D::edgeDrainsFully(int j) const {
    const double noOffset[2] = {};
    double velocity[2][kAxes];
    for (int side = 0; side < 2; ++side) {
        PathPoint from = points_[j - 1 + side];
        double target[kAxes];
        targetOf(from, noOffset, target);
        for (int k = 0; k < kAxes; ++k) {
            from.*kFields[k] = target[k];
        }
        const SegmentPlan plan = planSegment(j + side, from, noOffset, startOverride_, kLargest);
        for (int k = 0; k < kAxes; ++k) {
            velocity[side][k] = (plan.ticks > 0 ? plan.increment[k] : plan.delta[k]) * tickRate_;
        }
    }
    for (int k = 0; k < kAxes; ++k) {
        if (c_.axes[k]->enabled &&
            std::fabs(velocity[1][k] - velocity[0][k]) > axisChangeLimit(k) * curveWindow_) {
            return true;
        }
    }
    return false;
}

// A sharp corner that must come to rest drains a block more than the window, so that the velocities
// before and after it never meet within the blocks that judge a window.
int64_t PathRun6D::fullRest(double slots) {
    return int64_t(slots) + VelocityBlocks::blockTicks(slots);
}

bool PathRun6D::curveJoint(const Corner& corner) const {
    const double radius = c_.curveBlendMaxRadius;
    return corner.cosine < kCurveCosine ||
           (corner.cosine < kLongCurveCosine && (corner.in > radius || corner.out > radius));
}

// The corner at point j (j + 1 < count): zero-length segments are looked past, unless B turns on
// them; a segment whose B turns steeply on both sides makes no corner.
Corner PathRun6D::cornerAt(int j) const {
    Corner corner;
    const PathPoint* p = points_;
    double a[3], b[3];
    difference(p[j], p[j - 1], a);
    difference(p[j + 1], p[j], b);
    double la = length3(a), lb = length3(b);
    corner.nextLength = lb;
    corner.reference = std::min(lb, 1.2 * la);
    int before = j - 1;
    while (la < kShortestLength && before > 0 && std::fabs(p[before + 1].b - p[before].b) < kStillB) {
        --before;
        difference(p[before + 1], p[before], a);
        la = length3(a);
    }
    int after = j + 1;
    while (lb < kShortestLength && after + 1 < count_ && std::fabs(p[after].b - p[after - 1].b) < kStillB) {
        ++after;
        difference(p[after], p[after - 1], b);
        lb = length3(b);
    }
    corner.in = la;
    corner.out = lb;
    const double turnIn = std::fabs(p[before + 1].b - p[before].b);
    const double turnOut = std::fabs(p[after].b - p[after - 1].b);
    const bool steepB = turnIn > kSteepB * la && turnOut > kSteepB * lb;
    if (la >= kShortestLength && lb >= kShortestLength && !steepB) {
        corner.cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    }
    return corner;
}

}  // namespace path6d
