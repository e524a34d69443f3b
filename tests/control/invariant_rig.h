// The set-up of the motion invariants: the harness's clock, preferences and log with a bus controller
// of its own on the simulated machine at a chosen tick rate. The controller checks its output filter
// as it runs: each output must be the mean of the last N commanded positions (N the filter's ring),
// and after a drain the commanded position itself. A stop can be scheduled at a sample, and the
// clock runs events (an operator's press) at set times.
#pragma once

#include "tests/control/stop_fixture.h"
#include "tests/support/control/feed_harness.h"

#include <array>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>

namespace invariants {

using Position = std::array<double, 6>;  // X, Y, Z, A, B, C

// The feed rates (mm/min) the planner tests run every path at.
constexpr double kRates[] = {1220.7, 500};
// What an acceleration may exceed its limit by: rounding only.
constexpr double kFactorTolerance = 1 + 1e-9;

// The X, Y, Z of a sample, and its distance from the segment a-b (mm).
point3d xyzOf(const PathPoint& p);
double distanceToSegment(const point3d& p, const point3d& a, const point3d& b);

class FilterCheckedFeed : public QorControlFeed {
  public:
    using QorControlFeed::QorControlFeed;
    bool outputFiltered(double command, const PathPoint& sample) override;

    double worstMean = 0;   // mm (rad): an output's distance from the mean of the commanded positions
    double worstDrain = 0;  // mm (rad): the output's distance from the commanded position after a drain
    int pushes = 0;

  private:
    Position output() const;
    void push(const PathPoint& increment, const Position& before);

    Position commanded_{};
    std::deque<Position> history_;
};

// Sets stopRequested once the sample of index stopAt has been recorded.
class StopScheduler : public testsupport::SampleRecorder {
  public:
    explicit StopScheduler(QorControl& c) : c_(c) {}
    void onSample(const PathPoint& target) override;
    size_t stopAt = std::numeric_limits<size_t>::max();

  private:
    QorControl& c_;
};

class InvariantRig {
  public:
    InvariantRig(double tickRate, const testsupport::FeedHarness::Adjust& adjust);
    ~InvariantRig();
    InvariantRig(const InvariantRig&) = delete;
    InvariantRig& operator=(const InvariantRig&) = delete;

    FilterCheckedFeed& controller() { return *controller_; }
    testsupport::SimMachineDriver& machine() { return *machine_; }
    StopScheduler& recorder() { return *recorder_; }
    stoptest::EventClock& clock() { return events_; }
    double tickRate() const { return tickRate_; }

    PathPoint position() const;
    // The samples and ticks since the marks, for MotionChecks.
    testsupport::MotionRecord record(const PathPoint& start, size_t firstSample, size_t firstTick) const;

  private:
    testsupport::FeedHarness h_;
    stoptest::EventClock events_;  // the clock in use from here on
    double tickRate_;
    testsupport::SimMachineDriver* machine_ = nullptr;
    std::unique_ptr<FilterCheckedFeed> controller_;
    std::unique_ptr<StopScheduler> recorder_;
};

}  // namespace invariants
