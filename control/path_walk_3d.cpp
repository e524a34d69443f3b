// The walk along a planned spline path, one output tick at a time.
//
// Algorithm: each tick advances along the spline by the distance the last tick's speed covers. The
// speed comes from the spline's speed channel (the squares of the planned speeds), held between 95 %
// of the smaller and the larger of the segment's two point speeds. The feed control then lowers it
// for a stop, a pause, a spindle current over its limit or the operator's override, and raises it
// again afterwards, by fixed shares of maxAxisSpeed a tick. A last guard trims the speed so that no
// axis's velocity changes within one tick by more than its acceleration (or the look-ahead's cap on
// it): what the bend ahead takes of each axis's change is set aside, the rest bounds the change of
// the path speed, and the feed control's ramps never outrun it. The planned speeds stay the ceiling.
//
// Invariants: the walk starts at rest (or moving as the section before it landed, which its first
// tick keeps room for) and ends at rest, its last sample on the path's end; a stop
// brakes to stopSpeed and drains the queue, with nothing pushed after; a pause brakes to 0, flushes
// and holds. A tick allocates nothing.
//
// Units: mm, mm/s, radians, seconds.
#include "control/path_run_3d.h"
#include "control/speed_guard.h"
#include "geometry/point_math.h"
#include "geometry/tolerance.h"

#include <algorithm>
#include <cmath>

using namespace point_math;

namespace {

// The speed channel may fall this far below its points between them, never above them.
constexpr double kBandBelow = 0.95;
// The feed control's changes per tick, as shares of maxAxisSpeed.
constexpr double kStopBrake = 0.002;
constexpr double kPauseBrake = 0.001;
constexpr double kCurrentBrake = 0.00008;
constexpr double kOverrideStep = 0.00004;
// The feed recovers while the spindle current stays below this share of its limit.
constexpr double kRecoveryCurrent = 0.7;
// Share of an axis's one-tick change left for the path speed whatever a bend takes, so the guard
// stays defined; the curvature limit keeps bends well below that.
constexpr double kLeastRoom = 0.05;
// Share of the slowest axis's one-tick change the landing on the path's end brakes with: the
// curvature limit leaves the other half to the bends on the way. Steady, so the landing is smooth.
constexpr double kLandingShare = 0.5;

// The walk's state between ticks.
struct Walk {
    double m = 0;      // the feed control's speed
    double speed = 0;  // the last sample's speed: the next tick's advance
    double moved = 0;  // the speed the last tick advanced at
    bool adapting = false;
    bool first = true;
    double remaining = 0;  // path length left
    double s = 0;          // position along segment i
    int i = 0;
    double lo = 0, hi = 0;  // the speed channel's band on segment i
    double earlyOff = 0;    // the tool goes off this far before the end
    point3d head;           // the last sample's target
    point3d velocity;       // the last tick's, mm/s
    SpeedGuard guard;       // this tick's change, what the bend leaves of it
    SpeedGuard landing;     // the braking to rest at the end
    double cap = HUGE_VAL;  // the look-ahead's cap on X, Y and Z (mm/s^2), where above 0
};

// A decrease or increase of the feed control, never more than the guard allows a tick; without a
// maxAxisSpeed the guard's change stands in, so a stop still ends.
double limitedChange(double change, double allowed) {
    if (!(change > 0)) {
        return allowed;
    }
    return allowed > 0 ? std::min(change, allowed) : change;
}

void setBand(const double* speeds, Walk& w) {
    const double a = speeds[w.i], b = speeds[w.i + 1];
    w.lo = kBandBelow * std::min(a, b);
    w.hi = std::max(a, b);
}

// The tool's last output goes off early by a distance (the third off-delay), for a tool switched
// by one output whose first off-delay is 0 and second -1.
double earlyOffDistance(const QorControl& c, bool tool) {
    if (!tool || c.currentTool <= 0) {
        return 0;
    }
    const ToolRecord& t = c.tools[c.currentTool];
    return t.offDelays[0] == 0 && t.offDelays[1] == -1 && t.outputCount == 1 && c.toolEnabled ? t.offDelays[2]
                                                                                              : 0;
}

// The smaller of an axis's acceleration and deceleration, under the look-ahead's cap: the walk keeps
// to what the planned speeds were made reachable with.
double changeLimit(const QorControlAxis& axis, const Walk& w) {
    return QorControl::underCap(std::min(axis.maxAcceleration, axis.maxDeceleration), w.cap);
}

point3d headPosition(const QorControl& c) {
    auto at = [&c](int a) { return double(c.axes[a]->position) * c.axes[a]->stepDistance; };
    return {at(kAxisX), at(kAxisY), at(kAxisZ)};
}

// The guard's largest change of the path speed this tick: per axis, its change limit less what the
// turn from the last tick's velocity onto the path ahead takes, over the axis's share of it. The
// path ahead is the spline's derivative as it is: its parameter is the chord length, so in a bend a
// tick moves the head further than its advance (some 12 % on a square's rounded corners), and a
// unit direction would leave that out of each axis's change.
void setGuard(const QorControl& c, const point3d& velocity, const point3d& derivative, Walk& w) {
    const double v[3] = {velocity.x, velocity.y, velocity.z};
    const double t[3] = {derivative.x, derivative.y, derivative.z};
    double change = HUGE_VAL;
    for (int a = 0; a < 3; ++a) {
        const QorControlAxis& axis = *c.axes[a];
        const double share = std::fabs(t[a]);
        if ((a == kAxisZ && !axis.enabled) || share <= kShortestLength) {
            continue;
        }
        const double limit = kGuardShare * changeLimit(axis, w) * w.guard.tick;
        const double turn = std::fabs(v[a] - w.speed * t[a]);
        change = std::min(change, std::max(limit - turn, kLeastRoom * limit) / share);
    }
    w.guard.rise = w.guard.fall = change < HUGE_VAL ? change : w.landing.fall;
}

void setLanding(const QorControl& c, Walk& w) {
    double change = HUGE_VAL;
    for (int a = 0; a < 3; ++a) {
        const QorControlAxis& axis = *c.axes[a];
        if (a < kAxisZ || axis.enabled) {
            change = std::min(change, changeLimit(axis, w));
        }
    }
    w.landing.tick = w.guard.tick;
    w.landing.rise = HUGE_VAL;  // only its braking counts
    w.landing.fall = kLandingShare * kGuardShare * change * w.guard.tick;
}

// The sample's speed: the planned one, trimmed by this tick's change and by the landing. Axes
// without an acceleration (no limit to keep) leave it untrimmed.
double guarded(const Walk& w, double planned) {
    if (!(w.landing.fall > 0)) {
        return planned;
    }
    return std::min(
        {planned, w.guard.guard(planned, w.speed, HUGE_VAL), w.landing.guard(planned, w.speed, w.remaining)});
}

// The planned speed no axis may exceed along the direction ahead.
double axisSpeedCap(const QorControl& c, const point3d& ahead, double speed) {
    const double t[3] = {ahead.x, ahead.y, ahead.z};
    for (int a = 0; a < 3; ++a) {
        const QorControlAxis& axis = *c.axes[a];
        if ((a < kAxisZ || axis.enabled) && std::fabs(t[a]) * speed > axis.maxSpeed) {
            speed = axis.maxSpeed / std::fabs(t[a]);
        }
    }
    return speed;
}

point3d unit(const point3d& v) {
    const double size = length(v);
    return size > kShortestLength ? scaled(v, 1 / size) : point3d{};
}

// Where the last walk landed and how fast its last tick moved the head: a section of a path split at
// its corners starts where the one before landed, without waiting for the axes to stop. Process-wide,
// as the path buffers are: one motion plans at a time.
struct Landing {
    const QorControl* controller = nullptr;
    int path = 0;  // its pathCounter3D
    point3d at;
    point3d velocity;
};
Landing g_lastLanding;

// The head's velocity as the walk starts: the last tick's of the walk that landed here just before
// (no other spline path ran since), else at rest.
point3d velocityBefore(const QorControl& c, const point3d& head) {
    const Landing& l = g_lastLanding;
    const double step = std::max(c.axes[kAxisX]->stepDistance, c.axes[kAxisY]->stepDistance);
    const bool here = l.controller == &c && l.path == c.pathCounter3D - 1 && distance(l.at, head) <= step;
    return here ? l.velocity : point3d{};
}

// The walk at the path's start, where the axes stand, with the first tick's speed.
void startWalk(QorControl& c, const PathRun3D& run, int n, Walk& w) {
    w.m = std::min(run.v, run.work ? c.startSpeed : c.rapidsStartSpeed);
    for (int j = 0; j < n - 1; ++j) {
        w.remaining += run.fit.lengths[j];
    }
    setBand(run.speeds, w);
    w.earlyOff = earlyOffDistance(c, run.tool);
    w.head = headPosition(c);
    w.guard.tick = c.stepDistance(run.v) / run.v;
    w.cap = c.accelerationCap(run.work);
    setLanding(c, w);
    const point3d start = splineDerivative(run.fit, 0, 0);
    setGuard(c, velocityBefore(c, w.head), start, w);
    w.speed = guarded(w, axisSpeedCap(c, unit(start), w.m));
}

// The spline's derivative half a tick on, in the next segment where the tick crosses into it: the
// derivative's length jumps at a point where the chords on either side differ.
point3d derivativeAhead(const SplineFit& fit, int n, const Walk& w, double half) {
    int i = w.i;
    double s = w.s + half;
    if (s > fit.lengths[i] && i < n - 2) {
        s -= fit.lengths[i++];
    }
    return splineDerivative(fit, i, std::min(s, fit.lengths[i]));
}

// The tool's output goes off before the path's end; the path runs on.
void switchOffEarly(QorControl& c) {
    const ToolRecord& t = c.tools[c.currentTool];
    if (t.outputCount > 0) {
        c.driver->writeOutput(unsigned(t.outputs[0]), false);
    }
    c.toolEnabled = false;
}

// Moves the walk on by F along the spline, into the next segments as far as it reaches.
void advance(const PathRun3D& run, int n, double F, Walk& w) {
    w.s += F;
    while (w.s >= run.fit.lengths[w.i] && w.i < n - 2) {
        w.s -= run.fit.lengths[w.i++];
        setBand(run.speeds, w);
    }
}

// The speed channel's speed where the walk stands, held in the segment's band.
double channelSpeed(const PathRun3D& run, const Walk& w) {
    const SplineCubic& k = run.fit.channel[w.i];
    const double square = run.squares[w.i] + ((k.c3 * w.s + k.c2) * w.s + k.c1) * w.s;
    const double H = std::sqrt(std::max(0.0, square));
    return H > w.hi ? w.hi : std::max(w.lo, H);
}

// Turns the tool to the path's averaged direction: the head's target moves by the tool's offsets and
// angle becomes the heading. true when a limited C axis must turn in place first.
bool orientSample(QorControl& c, PathRun3D& run, int n, const Walk& w, point3d& target, double& angle) {
    const point3d tangent = averageTangent(w.s, w.i, n, run.fit, run.closedSmooth);
    run.lastTangent = tangent;
    angle = heading(tangent, c.pathBuffers.lastHeading);
    target = c.offsetAlongTangent(target, tangent);
    const auto& cAxis = static_cast<const QorControlOrientationAxis&>(*c.axes[kAxisC]);
    if (cAxis.range == 0) {
        return false;
    }
    const double current = c.currentCAngle();
    angle = cAxis.unwrapNear(c.normalizeCAngle(angle), current);
    return std::fabs(angle - current) > c.minEdgeAngle;
}

// A stop brakes before the tick advances, so the advance that follows the stop is already slower:
// the advance otherwise runs at the last tick's speed. It brakes from the speed the last tick moved
// at, so a rise set for this tick is taken back too: a bend's little room to brake would otherwise
// only cancel it. The walk never moves backward.
void brakeForStop(const QorControl& c, Walk& w) {
    w.m = std::min(w.m, w.moved) - limitedChange(kStopBrake * c.maxAxisSpeed, w.guard.fall);
    w.speed = std::max(0.0, std::min(w.speed, w.m));
}

// The feed control: sets K, the speed of this tick, from the channel's speed I and the override's
// speed E, lowering m for a pause, a spindle current over its limit or the override and raising it
// again afterwards; a stop has lowered it already (brakeForStop). false when a stop has braked to
// stopSpeed.
bool controlFeed(const QorControl& c, bool stopping, bool override, double v, double I, double E, Walk& w,
                 double& K) {
    const double M = c.maxAxisSpeed;
    const IntensityChannel& channel = c.intensityChannels[c.intensityChannel];
    auto lower = [&](double share) { w.m -= limitedChange(share * M, w.guard.fall); };
    if (stopping) {
        K = std::min(I, w.m);
        if (K <= c.stopSpeed) {
            return false;
        }
    } else if (c.paused || channel.current > channel.currentLimit) {
        lower(c.paused ? kPauseBrake : kCurrentBrake);
        w.adapting = true;
        K = std::min(I, w.m);
    } else if (override && w.m > E) {
        lower(kOverrideStep);
        if (w.m < E) {
            w.m = E + kShortestLength;
        }
        w.adapting = true;
        K = std::min(I, w.m);
    } else if (w.adapting) {
        if (I <= w.m) {
            w.adapting = false;
            K = I;
        } else if (E <= w.m) {
            K = w.m;
        } else if (channel.currentLimit <= 0 || channel.current < kRecoveryCurrent * channel.currentLimit) {
            w.m += limitedChange(kOverrideStep * M, w.guard.rise);
            K = std::min(I, w.m);
        } else {
            K = w.m;
        }
    } else if (override && I > E && w.m <= E + kShortestLength) {
        w.adapting = true;
        K = E;
    } else {
        K = I;
    }
    w.m = K > v ? v : std::max(K, c.paused ? 0.0 : c.minSpeed);
    return true;
}

}  // namespace

bool QorControl::walkPath3D(PathRun3D& run) {
    const PointList& path = pathBuffers.prepared;
    const int n = path.count;
    if (n < 3) {
        return true;
    }
    const SplineFit& fit = run.fit;
    const point3d* p = path.points.data();
    Walk w;
    startWalk(*this, run, n, w);
    g_lastLanding.controller = nullptr;  // a walk that ends early leaves the axes where it stopped
    double angle = 0;
    while (w.remaining > kShortestLength && w.i < n - 1) {
        const double E = run.v * (relativeSpeedEnabled ? relativeSpeed.load() : 1.0);
        const bool stopping = stopRequested;
        if (stopping) {
            brakeForStop(*this, w);
        }
        const double F = std::min(w.remaining, stepDistance(w.speed));
        w.moved = w.speed;
        w.remaining -= F;
        if (run.work) {
            pathLengthDone = pathLengthDone + F;
        }
        advance(run, n, F, w);
        const bool last = w.remaining <= kShortestLength && w.i == n - 2;
        point3d target = last ? p[n - 1] : splinePoint(fit, p[w.i], w.i, w.s);
        const double I = channelSpeed(run, w);
        const bool turn = run.orient && orientSample(*this, run, n, w, target, angle);
        const point3d derivative = derivativeAhead(fit, n, w, F / 2);
        const point3d ahead = unit(derivative);
        setGuard(*this, scaled(difference(target, w.head), 1 / w.guard.tick), derivative, w);
        double K = 0;
        if (!controlFeed(*this, stopping, run.override, run.v, I, E, w, K)) {
            driver->flushMotion(true);
            driver->waitQueueLevel(0);
            return false;
        }
        if (turn) {
            if (!turnInPlace3D(angle, target)) {
                return false;
            }
            w.m = std::min(startSpeed, w.m);
            w.adapting = false;
            w.speed = 0;
            w.head = headPosition(*this);
            setGuard(*this, {}, derivative, w);
        }
        const bool holding = paused && w.m < kShortestLength;
        w.speed = holding ? 0 : guarded(w, axisSpeedCap(*this, ahead, w.m));
        w.m = std::min(w.m, w.speed);
        if (!outputSample3D(target, w.speed, !w.first, run.moveC ? 1 : 0, angle) &&
            driver->pollError(false) && checkStop(false)) {
            return false;
        }
        w.velocity = scaled(difference(target, w.head), 1 / w.guard.tick);
        w.head = target;
        if (holding) {
            driver->flushMotion(true);
            handlePause(false);
            if (checkStop(false)) {
                return false;
            }
        }
        if (w.earlyOff > kShortestLength && w.remaining < w.earlyOff) {
            switchOffEarly(*this);
            w.earlyOff = 0;
        }
        w.first = false;
    }
    g_lastLanding = {this, pathCounter3D, w.head, w.velocity};
    return true;
}

// A limited C axis that must jump: the tool comes out, C turns on the spot (the head moving to its
// offset place when the tool has offsets), and the tool goes in again.
bool QorControl::turnInPlace3D(double angle, const point3d& head) {
    disableTool(false);
    handlePause(false);
    const bool offsets =
        std::fabs(toolTangentialOffset) > kShortestLength || std::fabs(toolNormalOffset) > kShortestLength;
    positionCAxis(angle, offsets ? &head : nullptr);
    enableTool(false);
    return !checkStop(driver->resetPending());
}
