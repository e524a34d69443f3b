// The six-axis vector-blending planner: X, Y, Z, A, B and C move together along a list of points,
// segment by segment, each segment cut into driver ticks whose increments go through the
// moving-average output filter.
//
// The filter's window sets the acceleration: each tick an axis's output changes its velocity by the
// change of its input velocity over the window. So before the first tick the planner walks its plans
// once without output, corners' standstill included, and lengthens the window until no axis's
// velocity spreads within any window (or from rest, where a pause may stop it) by more than the
// smaller of its acceleration and deceleration allows. Curves run at what the window's rounding
// allows within the smoothing tolerance, and a run between sharp corners no faster than it can reach
// from rest and brake again, so one fast stretch does not lengthen the window for all. Corners: sharp
// ones blend by draining part of the window, or all of it where the velocities before and after
// differ by more than the window can turn, or stop fully with a corner delay (and when the last full
// stop lies more than a minute back); gentle ones blend as curves.
//
// The start (path_start_6d.cpp) clamps and offsets the caller's points in place and refuses a move
// with a point that is not a finite number before anything is output. The per-tick work allocates
// nothing.
#include "config/qorcontrol_prefs.h"
#include "control/path_run_6d.h"

#include <algorithm>
#include <cmath>

namespace path6d {

namespace {

constexpr int kReplanTicks = 10;             // a re-plan needs more ticks than this left in the segment
constexpr double kFullStopSeconds = 60;      // a sharp corner stops fully when the last stop is older
constexpr double kFeedAdaptionUnit = 4e-5;   // of maxAxisSpeed per step of feedAdaptionStep
constexpr int kMostCurveBlendPrecision = 2;  // below it the output follows within the blend radius
// The output filter's commands.
constexpr double kReset = -1;
constexpr double kDrain = 0;
constexpr double kEdge = 1;
constexpr double kCurve = 2;

bool readsSplineInterpolator(const QorControl& c) {
    return currentPrefs() ? currentPrefs()->spline_interpolator : c.splineInterpolator;
}

}  // namespace

PathRun6D::PathRun6D(QorControl& controller, int count, PathPoint* points, bool working)
    : c_(controller),
      count_(points ? std::max(count, 0) : 0),
      points_(points),
      working_(working),
      splineInterpolator_(readsSplineInterpolator(controller)),
      tickRate_(controller.driver ? controller.driver->getTickRate() : 0) {}

void PathRun6D::run() {
    if (c_.checkStop(false) || !allFinite() || !accepted()) {
        return;
    }
    capFeeds();
    c_.pathLengthDone = 0;
    if (working_) {
        ++c_.pathCounter;
        if (c_.preadjustSpeed) {
            c_.limitCornerSpeeds(count_, points_);
        }
    }
    if (count_ < 2) {
        return;
    }
    const double fastest = preparePoints();
    measureRuns();
    window_ = window(fastest);
    lastFullStop_ = c_.clock.now();
    if (c_.isRecording()) {
        c_.recordFollowingError();
    }
    // The filter starts where the axes stand, so the commanded position does too: a first point
    // elsewhere would shift the whole path (past the limits its points were clamped to, and off its
    // last point).
    m_ = points_[0];
    for (int k = 0; k < kAxes; ++k) {
        const QorControlAxis& axis = *c_.axes[k];
        m_.*axisField(k) = double(axis.position) * axis.stepDistance;
    }
    widenWindowForAxes();
    c_.outputFiltered(kReset, m_);
    c_.blendSegmentLength = kLargest;
    for (int j = 1; j < count_; ++j) {
        const bool last = j + 1 == count_;
        const Corner corner = last ? Corner{} : cornerAt(j);
        if (!last) {
            c_.blendSegmentLength = corner.reference;
        }
        bool curve = false;
        if (!walkSegment(j, corner, curve) || (!last && !turnCorner(j, corner, curve))) {
            return;
        }
    }
    finish();
}

SegmentPlan PathRun6D::planRest(int j) {
    const SegmentPlan plan = planWithinStart(j, m_, offset_);
    if (plan.linear && adaptiveLimit_ >= plan.linearLimit) {
        adaptive_ = false;
        adaptiveLimit_ = kLargest;
    }
    return plan;
}

bool PathRun6D::walkSegment(int j, const Corner& corner, bool& curve) {
    const PathPoint& point = points_[j];
    SegmentPlan plan = planRest(j);

    curve = plan.curve;
    for (int64_t tick = 1; tick < plan.ticks; ++tick) {
        if (stopPending() || !outputTick(plan, point)) {
            return false;
        }
        const bool overrideChanged = overrideNow() != plan.override;
        const bool feedAdapted = adaptFeed(plan.speed);
        const bool replan = plan.ticks - tick > kReplanTicks && (overrideChanged || feedAdapted);
        if (!pauseOrFollow(corner, plan.curve)) {
            return false;
        }
        if (replan) {
            plan = planRest(j);
            tick = 0;
        }
    }
    return !stopPending() && outputEndSample(point, plan);
}

bool PathRun6D::outputTick(const SegmentPlan& plan, const PathPoint& point) {
    double offset[2];
    lateralOffset(plan, offset);
    PathPoint sample = point;
    for (int k = 0; k < kAxes; ++k) {
        sample.*axisField(k) = plan.increment[k];
    }
    sample.x += offset[0] - offset_[0];
    sample.y += offset[1] - offset_[1];
    sample.f = plan.speed;
    offset_[0] = offset[0];
    offset_[1] = offset[1];
    if (working_) {
        c_.pathLengthDone = c_.pathLengthDone + plan.length / double(plan.ticks);
    }
    if (c_.correctionPending) {
        const PathPoint step = c_.nextCorrectionStep();
        for (int k = 0; k < kAxes; ++k) {
            sample.*axisField(k) += step.*axisField(k);
        }
    }
    for (int k = 0; k < kAxes; ++k) {
        m_.*axisField(k) += sample.*axisField(k);
    }
    return output(sample);
}

// The adaptive feed follows the spindle current; true when it moved the speed limit.
bool PathRun6D::adaptFeed(double speed) {
    if (!working_) {
        return false;
    }
    const IntensityChannel& channel = c_.intensityChannels[c_.intensityChannel];
    const double unit = c_.maxAxisSpeed * kFeedAdaptionUnit;
    if (c_.forecastSpindleCurrent() >= channel.currentLimit) {
        adaptiveLimit_ = speed + c_.feedAdaptionStep() * unit;
        adaptive_ = true;
        return true;
    }
    if (adaptive_) {
        adaptiveLimit_ += c_.feedAdaptionStep() * unit;
        return true;
    }
    return false;
}

// A pause or stop brings the machine to rest here first; otherwise, on short segments, the output
// is kept within the curve blend radius of the commanded position, except on a curve whose speed
// keeps the output within the smoothing tolerance: there the output trails by the filter's delay,
// and waiting for it would only crawl.
bool PathRun6D::pauseOrFollow(const Corner& corner, bool curve) {
    if (c_.paused || c_.stopRequested) {
        c_.outputFiltered(kDrain, m_);
        if (faultStops()) {
            return false;
        }
        c_.waitMotionQueue(0);
        if (c_.checkStop(true)) {
            return false;
        }
        c_.handlePause(false);
        return true;
    }
    const double radius = c_.curveBlendMaxRadius;
    if (!curve && radius > corner.nextLength && radius > c_.blendSegmentLength &&
        c_.curveBlendPrecision < kMostCurveBlendPrecision) {
        c_.outputFiltered(kCurve, m_);
    }
    return true;
}

// A stop that came while the filter blended, or with a segment's last sample, drains the window
// before the next increment: nothing moves the commanded position after a stop.
bool PathRun6D::stopPending() {
    return c_.stopRequested && !pauseOrFollow(Corner{}, false);
}

bool PathRun6D::outputEndSample(const PathPoint& point, const SegmentPlan& plan) {
    double target[kAxes];
    targetOf(point, offset_, target);
    PathPoint sample = point;
    for (int k = 0; k < kAxes; ++k) {
        sample.*axisField(k) = target[k] - m_.*axisField(k);
        m_.*axisField(k) = target[k];
    }
    sample.c = wrapC(sample.c);
    sample.f = plan.speed;
    if (working_) {
        c_.pathLengthDone =
            c_.pathLengthDone + std::sqrt(sample.x * sample.x + sample.y * sample.y + sample.z * sample.z);
    }
    if (!output(sample)) {
        return false;
    }
    c_.blockNumber = point.n;
    return true;
}

// A sharp corner stops fully with a corner delay (and when the last full stop lies more than a minute
// back), drains the whole window where a blend would turn an axis faster than the window allows, and
// blends otherwise. A gentler turn blends as a curve; on a curve planned for the window only the
// curve's share of the window drains (see pauseOrFollow).
bool PathRun6D::turnCorner(int j, const Corner& corner, bool curve) {
    if (corner.cosine < c_.cosMinEdgeAngle) {
        c_.ticksNow = c_.clock.now();
        const bool stopIsOld =
            double(c_.ticksNow - lastFullStop_) > kFullStopSeconds * g_tsc_ticks_per_second;
        if (c_.cornerDelay > 0 || stopIsOld) {
            c_.outputFiltered(kDrain, m_);
            c_.waitMotionQueue(0);
            c_.delay(c_.cornerDelay);
            lastFullStop_ = c_.ticksNow;
        } else if (edgeDrainsFully(j)) {
            rest(fullRest(double(windowTicks())));
        } else {
            c_.outputFiltered(kEdge, m_);
        }
    } else if (curveJoint(corner)) {
        if (curve && turnRadius(j) < kLargest) {
            rest(int64_t(c_.curveBlendPrecision * double(windowTicks()) / 500.0));
        } else {
            c_.outputFiltered(kCurve, m_);
        }
    }
    return !faultStops();
}

// Standstill ticks through the filter at the move's window.
bool PathRun6D::rest(int64_t ticks) {
    PathPoint still{};
    for (int k = 0; k < kAxes; ++k) {
        still.*axisField(k) = 0;
    }
    still.f = 0;
    still.s = 0;
    for (int64_t i = 0; i < ticks; ++i) {
        if (!c_.outputFiltered(window_, still)) {
            return false;
        }
    }
    return true;
}

bool PathRun6D::output(const PathPoint& sample) {
    return c_.outputFiltered(window_, sample) || !faultStops();
}

// A driver fault ends the move when the stop test says so.
bool PathRun6D::faultStops() {
    return c_.driver->pollError(false) && c_.checkStop(false);
}

void PathRun6D::finish() {
    c_.outputFiltered(kDrain, m_);
    if (c_.checkStop(false)) {
        return;
    }
    c_.pathLengthDone = 0;
    c_.handlePause(false);
    if (!c_.toolEnabled) {
        c_.pollAlarms(false, true);
    }
    if (c_.isRecording()) {
        c_.recordFollowingError();
    }
}

double PathRun6D::overrideNow() const {
    return c_.relativeSpeedEnabled ? c_.relativeSpeed.load() : 1.0;
}

bool PathRun6D::toolSelected() const {
    return c_.currentTool > 0 && c_.currentTool < QorControl::kTools;
}

}  // namespace path6d

void QorControl::movePath6D(int count, PathPoint* points, bool working) {
    path6d::PathRun6D(*this, count, points, working).run();
}
