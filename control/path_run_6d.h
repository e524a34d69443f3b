// One run of the six-axis planner over a list of points: path_start_6d.cpp readies the points and the
// filter window, path_plan_6d.cpp plans the segments, path_planner_6d.cpp walks them. Local to one call of
// movePath6D: it holds the running commanded position and nothing outlives the call but what it writes into
// the controller.
//
// Units: mm, radians, mm/s (rotary rad/s), the filter window in ms, segment times in s.
#pragma once

#include "control/controller.h"

#include <cstdint>
#include <limits>

namespace path6d {

constexpr int kAxes = 6;  // X, Y, Z, A, B, C
constexpr double kLargest = std::numeric_limits<double>::max();

// The field of axis i (ControlAxisIndex order) in a PathPoint.
double PathPoint::*axisField(int i);

// What one segment, or its rest after a re-plan, asks of the ticks.
struct SegmentPlan {
    double delta[kAxes] = {};      // to the target; an endless C's the short way round when asked
    double increment[kAxes] = {};  // delta / ticks
    double length = 0;             // of the X, Y, Z part
    double speed = 0;              // path speed
    double override = 1;           // the operator's override the plan was made with
    bool linear = false;           // the speed came from the X, Y, Z length
    double linearLimit = 0;        // the speed the feed and the X, Y, Z speeds allow, when linear
    int64_t ticks = 0;             // the last is the exact end sample; 0: only the end sample
};

// The range of every axis's per-tick velocity over a move's ticks, rest included.
struct VelocityRange {
    double low[kAxes] = {};
    double high[kAxes] = {};
    void take(const double* perTick, double tickRate);
};

// A corner at the end of a segment: the cosine of its turn and the lengths it was judged by.
struct Corner {
    double cosine = 1;
    double in = 0;                 // the segment before, zero-length ones skipped
    double out = 0;                // the segment after, likewise
    double nextLength = kLargest;  // the segment after as it stands
    double reference = kLargest;   // the output filter's reference length from here on
};

class PathRun6D {
  public:
    PathRun6D(QorControl& controller, int count, PathPoint* points, bool working);
    void run();

  private:
    // The start (path_start_6d.cpp).
    bool allFinite() const;
    bool accepted();
    void capFeeds();
    double preparePoints();
    void preparePoint(int i);
    double workingWindow(double fastest) const;
    double window(double fastest) const;
    double slotsNeeded();
    void widenWindowForAxes();

    // Segment planning (path_plan_6d.cpp).
    void targetOf(const PathPoint& point, const double* offset, double* target) const;
    double wrapC(double delta) const;
    SegmentPlan planSegment(int j, const PathPoint& from, const double* offset,
                            const VelocityRange* bound) const;
    double curveSpeed(int j) const;
    double turnRadius(int joint) const;
    void limitTimeByRotaryAxes(const double* delta, double feed, double& time) const;
    void keepWithinRange(SegmentPlan& plan, const VelocityRange& range) const;
    void lateralOffset(const SegmentPlan& plan, double* offset) const;
    VelocityRange plannedRange() const;
    Corner cornerAt(int j) const;

    // The segment walk.
    SegmentPlan planRest(int j);
    bool walkSegment(int j, const Corner& corner);
    bool outputTick(const SegmentPlan& plan, const PathPoint& point);
    bool adaptFeed(double speed);
    bool pauseOrFollow(const Corner& corner);
    bool stopPending();
    bool outputEndSample(const PathPoint& point, const SegmentPlan& plan);
    bool turnCorner(const Corner& corner);
    bool output(const PathPoint& sample);
    bool faultStops();
    void finish();

    double overrideNow() const;
    bool toolSelected() const;

    QorControl& c_;
    const int count_;
    PathPoint* const points_;
    const bool working_;
    const bool splineInterpolator_;
    const double tickRate_;
    bool overrideApplies_ = false;
    double feedCap_ = 0;
    double window_ = 0;
    double curveWindow_ = 0;  // s: the window the curves' speeds were planned for; 0 before
    VelocityRange range_;
    PathPoint m_{};          // the sum of every increment so far, as absolute axis positions
    double offset_[2] = {};  // the lateral offset in X, Y
    double adaptiveLimit_ = kLargest;
    bool adaptive_ = false;
    int64_t lastFullStop_ = 0;  // clock count
};

}  // namespace path6d
