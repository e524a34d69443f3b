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
    bool curve = false;            // the speed was lowered for the curve the segment lies on
    int64_t ticks = 0;             // the last is the exact end sample; 0: only the end sample
};

// The velocities a move's ticks ask for, gathered in blocks of a share of the filter's window so
// that every window of ticks lies within kBlocks + 1 blocks in a row: for each axis the widest
// spread of its velocity over such a run of blocks, and its fastest velocity (a pause or a blend
// may bring it to rest anywhere). Standstill blocks stand before the move. Fixed room: a block
// holds its least and greatest velocity only.
class VelocityBlocks {
  public:
    static constexpr int kBlocks = 8;

    VelocityBlocks(double windowTicks, double tickRate);
    static int64_t blockTicks(double windowTicks);
    // ticks ticks of the per-tick increments perTick.
    void add(const double* perTick, int64_t ticks);
    void rest(int64_t ticks);
    // mm/s (rad/s).
    double spread(int axis) const { return spread_[axis]; }

  private:
    void take(const double* velocity, int64_t ticks);
    void close();

    int64_t blockTicks_;
    double tickRate_;
    int64_t filled_ = 0;  // ticks in the open block
    double low_[kAxes] = {}, high_[kAxes] = {};
    double lows_[kBlocks + 1][kAxes] = {}, highs_[kBlocks + 1][kAxes] = {};  // the last closed blocks
    int next_ = 0;                                                           // the oldest of them
    double spread_[kAxes] = {};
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
    double slotsNeeded(double slots) const;
    bool holds(double slots);
    void widenWindowForAxes();

    // Segment planning (path_plan_6d.cpp).
    void targetOf(const PathPoint& point, const double* offset, double* target) const;
    double wrapC(double delta) const;
    SegmentPlan planSegment(int j, const PathPoint& from, const double* offset, double override,
                            double adaptiveLimit) const;
    SegmentPlan planWithinStart(int j, const PathPoint& from, const double* offset) const;
    double curveSpeed(int j) const;
    void measureRuns();
    double runSpeed(int j) const;
    double turnRadius(int joint) const;
    void limitTimeByRotaryAxes(const double* delta, double feed, double& time) const;
    void lateralOffset(const SegmentPlan& plan, double* offset) const;
    VelocityBlocks plannedBlocks(double windowTicks) const;
    int64_t cornerRest(int j, const Corner& corner, double windowTicks) const;
    bool edgeDrainsFully(int j) const;
    bool curveJoint(const Corner& corner) const;
    static int64_t fullRest(double slots);
    int64_t windowTicks() const;
    double axisChangeLimit(int axis) const;
    Corner cornerAt(int j) const;

    // The segment walk.
    SegmentPlan planRest(int j);
    bool walkSegment(int j, const Corner& corner, bool& curve);
    bool outputTick(const SegmentPlan& plan, const PathPoint& point);
    bool adaptFeed(double speed);
    bool pauseOrFollow(const Corner& corner, bool curve);
    bool stopPending();
    bool outputEndSample(const PathPoint& point, const SegmentPlan& plan);
    bool turnCorner(int j, const Corner& corner, bool curve);
    bool output(const PathPoint& sample);
    bool rest(int64_t ticks);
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
    double curveWindow_ = 0;        // s: the window the curves' speeds were planned for; 0 before
    double startOverride_ = 1;      // the override the window was sized with
    const double* runs_ = nullptr;  // per segment j: the length between the sharp corners around it
    PathPoint m_{};                 // the sum of every increment so far, as absolute axis positions
    double offset_[2] = {};         // the lateral offset in X, Y
    double adaptiveLimit_ = kLargest;
    bool adaptive_ = false;
    int64_t lastFullStop_ = 0;  // clock count
};

}  // namespace path6d
