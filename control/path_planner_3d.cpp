// The spline path of X, Y, Z: one path section run with the spline interpolator.
//
// Algorithm: the path is densified and rounded (preparePath), its ends trimmed or lengthened by the
// tool's overcuts, and a spline fitted through it. Every point gets a speed from the curvature, the
// axes and the look-ahead, its braking held below a cap on the look-ahead's acceleration; the speeds'
// squares become a fourth spline channel, so between points the samples get the acceleration the
// look-ahead integrated. A tangential tool is turned to the path's start direction and lowered; then
// the walk (path_walk_3d.cpp) samples the spline one output tick at a time. A one-way knife may cut
// the path's last stretch again in reverse.
//
// Invariants: nothing moves for a refused path (a non-finite point or speed, the soft-PLC's veto, a
// prepared path under three points); the process-wide path buffers belong to this call until it
// returns (the reverse tail's run overwrites them, after which nothing here reads them).
//
// Units: mm, mm/s, radians.
#include "config/table_top_grid.h"
#include "control/bend_speed.h"
#include "control/path_run_3d.h"
#include "control/plc_host.h"
#include "control/status_message.h"
#include "geometry/point_math.h"
#include "geometry/tolerance.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>

using namespace point_math;

namespace {

// d of a reversed run: just above nothing, so the start is not trimmed but counts as moved.
constexpr double kReversedStart = 2e-6;
// Share of each axis's deceleration (under a cap on the look-ahead's acceleration) that the planned
// speeds brake with at most: the look-ahead keeps such a share of the axes' own limits, but takes a
// cap whole, and over segments of a few steps its integration gains whole chunks of microsteps.
constexpr double kBrakingShare = 0.8;
// How far smoothing may lift a point above its bend speed: until the bend takes 0.9 of the axes'
// acceleration instead of the bend speeds' half of it (v squared scales with the share).
const double kSmoothedBendLift = std::sqrt(0.9 / 0.5);
// A leg shorter than this (mm) is merged into its neighbours before the path is planned.
constexpr double kTinyLeg = 1e-3;
// An edge's pins lie the smoothing tolerance from it, but no farther than this share of its chords.
constexpr double kPinShare = 3;

// A point or speed that is no number would send the axes anywhere; it refuses the path.
bool acceptable(int n, const point3d* points, double v) {
    for (int i = 0; i < n; ++i) {
        if (!isFinitePoint(points[i])) {
            fprintf(g_log_file, "3D path refused: point %d is %g %g %g\n", i, points[i].x, points[i].y,
                    points[i].z);
            return false;
        }
    }
    if (!std::isfinite(v) || !(v > 0)) {
        fprintf(g_log_file, "3D path refused: speed %g\n", v);
        return false;
    }
    return true;
}

// The points' speeds brake towards the path's end at most at kBrakingShare of each axis's deceleration
// (or of the look-ahead's cap): the walk takes a falling planned speed as it comes, and the
// look-ahead's integration over a segment of a few steps (the pins of a short leg lie hundredths of a
// millimetre apart: a point 0.03 mm before a hairpin's tip kept 84 mm/s against the tip's 4), its
// smoothing and the spline through the speeds' squares brake harder between points. Each tick
// advances at the speed it starts with, so braking from v to u at rate r tick by tick takes
// (v^2 - u^2) / 2r plus (v - u) times half a tick: v + h = sqrt((u + h)^2 + 2 r len), h = r tick / 2.
// Where a pin lies closer to its vertex or the next pin than a speed needs to turn, that speed is
// thus brought down to what the limits allow before it.
void holdBraking(const QorControl& c, int n, const point3d* p, double* speeds, bool work, double tick) {
    const double cap = c.accelerationCap(work);
    for (int i = n - 2; i >= 1; --i) {
        const point3d d = difference(p[i + 1], p[i]);
        const double along[3] = {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
        const double len = length(d);
        double rate = HUGE_VAL;
        for (int a = 0; a < 3; ++a) {
            const QorControlAxis& axis = *c.axes[a];
            const double limit = kBrakingShare * QorControl::underCap(axis.maxDeceleration, cap);
            if (along[a] > kShortestLength && (a < kAxisZ || axis.enabled)) {
                rate = std::min(rate, limit * len / along[a]);
            }
        }
        if (rate < HUGE_VAL) {
            const double half = rate * tick / 2;
            const double after = speeds[i + 1] + half;
            speeds[i] = std::min(speeds[i], std::sqrt(after * after + 2 * rate * len) - half);
        }
    }
}

// Smoothing pulls a point toward its neighbours, so it lifts the dip of a tight bend (the tip of a
// pointed hairpin, where the spline all but stops and turns back, went round at 7.7 times the
// acceleration) and may carry a point below nothing: each point is held between minSpeed, which the
// look-ahead lifts every point to, and the speed at which its bend takes the walk's guard share of
// the axes' acceleration (the bend speeds leave half of it; the smoothing may use the difference).
void holdBendSpeeds(const QorControl& c, int n, const point3d* p, const SplineFit& fit, double* speeds,
                    bool work) {
    const SplineCubic* const cubics[3] = {fit.x, fit.y, fit.z};
    const double cap = c.accelerationCap(work);
    for (int i = 1; i < n - 1; ++i) {
        const double bend = kSmoothedBendLift * pathBendSpeed(c, p, cubics, i, cap);
        speeds[i] = std::min(std::max(speeds[i], c.minSpeed), bend);
    }
}

// A leg far shorter than the smoothing tolerance, but a leg: a repeated point has none, and the
// preparation passes it by as it is.
bool tinyLeg(const point3d& a, const point3d& b) {
    const double leg = distance(a, b);
    return leg > kShortestLength && leg < kTinyLeg;
}

// The given points with each tiny leg merged into its neighbours: a leg of 1e-4 mm at a sharp turn
// made the spline turn twice within one tick (up to 8.4 times the acceleration). The ends stay
// where they are. Process-wide, as the pinned path.
const std::vector<point3d>& withoutTinyLegs(int n, const point3d* points) {
    static std::vector<point3d> kept;
    kept.assign(1, points[0]);
    for (int i = 1; i + 1 < n; ++i) {
        if (!tinyLeg(kept.back(), points[i])) {
            kept.push_back(points[i]);
        }
    }
    if (kept.size() > 1 && tinyLeg(kept.back(), points[n - 1])) {
        kept.pop_back();
    }
    kept.push_back(points[n - 1]);
    return kept;
}

// The path with its edges pinned: a vertex that turns by more than the minimum edge angle gains a
// point on each of its chords close by it, so that neither the rounding nor the spline through the
// rounded points can swing it out: a spline through a sharp turn overshoots by a share of its point
// spacing (a square hairpin 0.6-1.9 mm wide left its chords by up to 0.6 mm), and beside the pins its
// points lie on the chords. The walk all but stops at the edge instead.
// Process-wide, as the planners' other buffers: one motion plans at a time.
const std::vector<point3d>& pinEdges(const QorControl& c, int given, const point3d* givenPoints) {
    static std::vector<point3d> out;
    out.clear();
    const std::vector<point3d>& merged = withoutTinyLegs(given, givenPoints);
    const int n = int(merged.size());
    const point3d* points = merged.data();
    out.push_back(points[0]);
    for (int i = 1; i + 1 < n; ++i) {
        const point3d in = difference(points[i], points[i - 1]);
        const point3d on = difference(points[i + 1], points[i]);
        const double la = length(in), lb = length(on);
        const bool edge =
            la > kShortestLength && lb > kShortestLength && dot(in, on) / (la * lb) <= c.cosMinEdgeAngle;
        const double pin = std::min({c.smoothTolerance, la / kPinShare, lb / kPinShare});
        if (edge && pin > kShortestLength) {
            out.push_back(sum(points[i], scaled(in, -pin / la)));
            out.push_back(points[i]);
            out.push_back(sum(points[i], scaled(on, pin / lb)));
        } else {
            out.push_back(points[i]);
        }
    }
    out.push_back(points[n - 1]);
    return out;
}

bool offsetsSet(const QorControl& c) {
    return std::fabs(c.toolTangentialOffset) > kShortestLength ||
           std::fabs(c.toolNormalOffset) > kShortestLength;
}

double axisSpeedNorm(const QorControl& c) {
    double sum = 0;
    for (int a : {kAxisX, kAxisY, kAxisZ}) {
        sum += c.axes[a]->maxSpeed * c.axes[a]->maxSpeed;
    }
    return std::sqrt(sum);
}

// What the tool cuts off or adds at the path's ends, and whether it turns along.
void decideEnds(const QorControl& c, PathRun3D& run) {
    const ToolRecord& t = c.tools[c.currentTool];
    if (run.tool && c.tangentialTool) {
        run.moveC = run.orient = true;
        if (g_circular_knife) {
            run.d = t.extendLeft == c.previousCornerSide ? t.endOvercut : t.startOvercut;
            run.c = t.extendLeft == c.cornerSide ? t.endOvercut : t.startOvercut;
        } else if (t.startOvercut > kShortestLength && t.endOvercut > t.startOvercut && !t.symmetric &&
                   t.extendLeft == c.previousCornerSide && t.extendLeft != c.cornerSide &&
                   planeDistance(run.first(), run.last()) < t.maxRevertLength) {
            run.d = kReversedStart;
            run.c = 0;
            run.reverse = true;
        } else {
            run.d = t.startOvercut;
            run.c = !t.symmetric && t.extendLeft == c.cornerSide ? 0 : t.endOvercut;
        }
    } else if (run.tool) {
        run.d = t.startOvercut;
        run.c = 0;
    } else {
        run.orient = !c.autoToolZ && c.tangentialTool && run.work;
    }
}

// The given path is closed without an edge at its closing point, and the prepared one still starts
// and ends there.
bool closedWithoutEdge(const QorControl& c, const PathRun3D& run, const PointList& path) {
    if (path.count <= 2 || distance(run.first(), run.last()) >= kShortestLength ||
        distance(path.points[0], run.first()) > kShortestLength ||
        distance(path.points[size_t(path.count - 1)], run.last()) > kShortestLength) {
        return false;
    }
    const point3d a = difference(run.points[0], run.points[run.n - 2]);
    const point3d b = difference(run.points[1], run.points[0]);
    const double la = planeLength(a), lb = planeLength(b);
    return la > kShortestLength && lb > kShortestLength && dot(a, b) / (la * lb) >= c.cosMinEdgeAngle;
}

}  // namespace

void QorControl::movePath3D(int n, const point3d* points, double v, bool work, bool tool) {
    PathRun3D run;
    run.override = work || relativeSpeedRapids;
    if (relativeSpeedRapids) {
        v = std::min(v, axisSpeedNorm(*this));
    }
    if (n < 2 || !points || !acceptable(n, points, v)) {
        return;
    }
    ++pathCounter3D;
    if (checkStop(driver->resetPending())) {
        return;
    }
    if (!callPlcTrajectoryHook(n, points, nullptr, currentTool, toolEnabled || tool, isSecondHeadActive(),
                               &toolOffset)) {
        stopRequested = true;
        g_status_message.set("Invalid trajectory 3D");
        return;
    }
    run.n = n;
    run.points = points;
    run.work = work;
    run.tool = tool;
    decideEnds(*this, run);
    PointList& path = pathBuffers.prepared;
    // A tool turned along the path needs its corners rounded to turn on.
    if (run.orient) {
        preparePath(n, points);
    } else {
        const std::vector<point3d>& pinned = pinEdges(*this, n, points);
        preparePath(int(pinned.size()), pinned.data());
    }
    if (path.count < 3) {
        return;
    }
    if (run.reverse) {
        std::reverse(path.points.begin(), path.points.begin() + path.count);
    }
    if (tool) {
        v = std::min(v, tools[currentTool].speedLimit);
    }
    if (work) {
        v = std::min(v, maxDiameterSpeed);
    }
    if (!(v > 0)) {  // a tool or machine without a speed would never get along
        fprintf(g_log_file, "3D path refused: speed %g\n", v);
        return;
    }
    run.v = v;
    run.keptLength = pathLengthDone;
    setPathEnds3D(run);
    planPathSpeeds3D(run);
    if (tool && run.orient && (run.c == 0 || path.count >= 3)) {
        enterPath3D(run);
    }
    pathLengthDone = run.keptLength;
    handlePause(false);
    if (tool) {
        const bool endMoved =
            path.count <= 2 && distance(path.points[size_t(path.count - 1)], run.last()) > kShortestLength;
        if (!toolEnabled && !endMoved) {
            enableTool(false);
        }
        if (checkStop(driver->resetPending())) {
            return;
        }
    }
    if (!walkPath3D(run)) {
        return;
    }
    if (!driver->resetPending()) {
        driver->flushMotion(true);
    }
    if (tool && run.orient && !leavePath3D(run)) {
        return;
    }
    handlePause(false);
    currentSpeed = 0;
    positionChanged = true;
    if (isRecording()) {
        recordFollowingError();
    }
}

void QorControl::setPathEnds3D(PathRun3D& run) {
    PointList& path = pathBuffers.prepared;
    if (run.orient) {
        if (run.d < 0) {
            extendPathEnds(path, -run.d, true, false);
            trimPathEnds(path, 0, run.c);
        } else {
            trimPathEnds(path, run.d, run.c);
            if (path.count == 1) {
                run.c = 0;
            }
        }
    } else if (run.tool && run.d < 0) {
        // A tool already on keeps its start: the lengthening is trimmed off there instead.
        extendPathEnds(path, -run.d, !toolEnabled, true);
        moveLineXY(path.points[0], run.v, false, 0);
        run.d = 0;
    }
}

void QorControl::planPathSpeeds3D(PathRun3D& run) {
    PointList& path = pathBuffers.prepared;
    const int n = path.count;
    if (n < 3) {
        run.orient = run.orient && run.tool;
        return;
    }
    point3d* p = path.points.data();
    SplineFit& fit = run.fit;
    fitSpline(n, p, nullptr, fit);
    double* speeds = curvatureSpeeds(n, p, fit.x, fit.y, fit.z, run.v, run.work);
    if (tangentialTool) {
        limitSpeedsForCAxis(n, p, fit.x, fit.y, fit.z, speeds);
    }
    applySpeedProfile(n, p, nullptr, speeds, run.work);
    for (int k = 0; k <= (run.work ? smoothLevel : 0); ++k) {
        smoothSpeeds(n, p, speeds);
    }
    holdBendSpeeds(*this, n, p, fit, speeds, run.work);
    holdBraking(*this, n, p, speeds, run.work, stepDistance(run.v) / run.v);
    // The tool presses harder where it runs faster.
    if (run.tool && zPressureRange != 0) {
        for (int i = 1; i < n - 1; ++i) {
            p[i].z = clampZ(p[i].z + std::clamp(speeds[i] / run.v, 0.0, 1.0) * zPressureRange);
        }
    }
    if (int(pathSpeedSquares.size()) < n) {
        pathSpeedSquares.resize(size_t(2 * n));
    }
    for (int i = 0; i < n; ++i) {
        pathSpeedSquares[size_t(i)] = speeds[i] * speeds[i];
    }
    fitSpline(n, p, pathSpeedSquares.data(), fit);
    run.speeds = speeds;
    run.squares = pathSpeedSquares.data();
    // The correction at a segment's first point holds for the whole segment.
    if (run.tool && g_table_top_grid && currentTool > 0) {
        for (int i = 0; i < n - 1; ++i) {
            p[i].z += g_table_top_grid->zCorrection(p[i].x - toolOffset.x, p[i].y - toolOffset.y);
        }
    }
}

void QorControl::enterPath3D(PathRun3D& run) {
    const PointList& path = pathBuffers.prepared;
    const int n = path.count;
    const ToolRecord& t = tools[currentTool];
    if (toolEnabled && (t.outputCount > 0 || t.entryAngle != 0)) {
        disableTool(false);
    }
    run.closedSmooth = closedWithoutEdge(*this, run, path);
    const point3d& start = path.points[0];
    const bool shifted =
        (std::fabs(run.d) >= kShortestLength && distance(start, run.first()) > kShortestLength) ||
        offsetsSet(*this);
    point3d tangent;
    if (n > 2) {
        tangent = averageTangent(0, 0, n, run.fit, run.closedSmooth);
    } else {
        tangent = shifted ? difference(run.points[1], run.points[0]) : difference(run.last(), run.first());
    }
    run.lastTangent = tangent;
    // The head stays up over the turn while a tool without outputs of its own is on.
    const bool overhead = currentTool > 0 && toolEnabled;
    const double liftZ = clampZ(t.materialThickness + t.upZ);
    if (!shifted) {
        const double angle = heading(tangent, pathBuffers.lastHeading);
        if (overhead) {
            moveWithOrientation(angle, liftZ, nullptr);
        } else {
            positionCAxis(angle, nullptr);
        }
        return;
    }
    entryCorrection = entryAngleOffset(tangent, currentTool);
    const point3d head = sum(offsetAlongTangent(start, tangent), entryCorrection);
    const double angle = heading(tangent, pathBuffers.lastHeading);
    if (overhead) {
        moveWithOrientation(angle, liftZ, &head);
    } else {
        positionCAxis(angle, &head);
        moveLineXY(head, run.v, false, 0);
    }
}

bool QorControl::leavePath3D(PathRun3D& run) {
    const ToolRecord& t = tools[currentTool];
    if (toolEnabled && (t.outputCount > 0 || t.entryAngle != 0)) {
        entryCorrection = entryAngleOffset(run.lastTangent, currentTool);
        disableTool(false);
    }
    if (checkStop(driver->resetPending())) {
        return false;
    }
    const PointList& path = pathBuffers.prepared;
    const auto& cAxis = static_cast<const QorControlOrientationAxis&>(*axes[kAxisC]);
    const bool endCut = distance(path.points[size_t(path.count - 1)], run.last()) > kShortestLength;
    if (t.symmetric || !(run.c > 0) || run.c <= run.d || cAxis.range != 0 || !endCut || g_circular_knife) {
        return true;
    }
    // A one-way knife cuts the stretch it left at the end once more, coming from the other side.
    handlePause(false);
    const bool keptSide = cornerSide;
    cornerSide = t.extendLeft;
    previousCornerSide = !t.extendLeft;
    const bool straightHead = run.d == 0 && !offsetsSet(*this);
    auto positionTo = [&](const point3d& p) {
        const double kept = pathLengthDone;
        moveLineXY(p, run.v, false, 0);
        pathLengthDone = kept;
    };
    if (const PointList* tail = pathTail(run.n, run.points, run.c)) {
        if (straightHead) {
            positionTo(tail->points[0]);
        }
        movePath3D(tail->count, tail->points.data(), run.v, run.work, run.tool);
    }
    cornerSide = keptSide;
    if (straightHead) {
        if (toolEnabled) {
            disableTool(false);
        }
        positionTo(run.last());
    }
    return true;
}
