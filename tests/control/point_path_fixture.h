// The bus-drive controller set up for point moves and cut lines: Z and C enabled, limits round the
// table, the head at a start point inside it, a trajectory hook that keeps every path handed to a
// planner, and a watch that sees each sample with the tool's state and the ticks sent so far.
#pragma once

#include "control/plc_host.h"
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pointpath {

using testsupport::DriverCall;
using testsupport::FeedHarness;
using testsupport::MotionChecks;
using testsupport::RecordedCall;

constexpr double kOriginX = 200;
constexpr double kOriginY = 200;
constexpr unsigned kToolOutput = 5;

// One path as a planner was given it.
struct PlannedPath {
    std::vector<point3d> points;     // the 3-D planners'
    std::vector<PathPoint> points6;  // the 6-D planner's
    bool toolOn;
    int64_t at;  // the clock when it was handed over
};

inline std::vector<PlannedPath> g_planned;
inline testsupport::VirtualClock* g_clock = nullptr;

inline bool keepPlannedPath(int count, const point3d* points, const void* points6, int, bool toolOn, int,
                            const point3d*) {
    PlannedPath path{{}, {}, toolOn, g_clock->current()};
    if (points) {
        path.points.assign(points, points + count);
    }
    if (points6) {
        const auto* p = static_cast<const PathPoint*>(points6);
        path.points6.assign(p, p + count);
    }
    g_planned.push_back(path);
    return true;
}

// A sample with the tool's state then, the number of ticks sent before its own and the clock.
struct SeenSample {
    PathPoint sample;
    bool toolOn;
    size_t ticks;
    int64_t at;
};

class SampleWatch : public SampleObserver {
  public:
    SampleWatch(QorControl& c, FeedHarness& h) : c_(c), h_(h), next_(c.sampleObserver) {
        c.sampleObserver = this;
    }
    ~SampleWatch() override { c_.sampleObserver = next_; }
    void onSample(const PathPoint& s) override {
        next_->onSample(s);
        seen.push_back({s, c_.toolEnabled, h_.machine()->ticks().size(), h_.clock().current()});
    }
    std::vector<SeenSample> seen;

  private:
    QorControl& c_;
    FeedHarness& h_;
    SampleObserver* next_;
};

class MotionFixture : public ::testing::Test {
  protected:
    explicit MotionFixture(bool spline = true, const FeedHarness::Adjust& more = nullptr)
        : h(testsupport::HarnessMachine::Bus,
            [spline, more](QorControlPrefs& p) {
                p.enable_mode_3d = true;
                p.limit_min = {0, 0, -50};
                p.limit_max = {1500, 1000, 50};
                p.enable_orient = true;
                p.spline_interpolator = spline;
                if (more) {
                    more(p);
                }
            }),
          c(h.controller()) {
        c.moveLine3D({kOriginX, kOriginY, 0}, 500, false, 0);
        g_planned.clear();
        g_clock = &h.clock();
        setPlcTrajectoryHook(keepPlannedPath);
    }
    ~MotionFixture() override { setPlcTrajectoryHook(nullptr); }

    size_t ticks() { return h.machine()->ticks().size(); }
    double at(ControlAxisIndex i) const {
        const QorControlAxis& axis = *c.axes[i];
        return double(axis.position) * axis.stepDistance;
    }
    int64_t steps(ControlAxisIndex i) const { return c.axes[i]->position; }
    int64_t stepsOf(ControlAxisIndex i, double value) const { return c.axes[i]->toSteps(value); }
    // The step count of axis i in tick t.
    int tickSteps(size_t t, ControlAxisIndex i) { return h.machine()->ticks()[t][size_t(c.axes[i]->drive)]; }
    // The planned paths with the tool on (the cut's sections).
    std::vector<PlannedPath> cuts() const {
        std::vector<PlannedPath> on;
        for (const PlannedPath& p : g_planned) {
            if (p.toolOn) {
                on.push_back(p);
            }
        }
        return on;
    }
    // Tool 1 switching one output, without delays or Z moves of its own.
    ToolRecord& plainTool() {
        c.currentTool = 1;
        ToolRecord& t = c.tools[1];
        t.active = true;
        t.outputCount = 1;
        t.outputs[0] = int(kToolOutput);
        for (int i = 0; i < ToolRecord::kOutputs; ++i) {
            t.onDelays[i] = t.offDelays[i] = 0;
        }
        t.useZ = false;
        c.autoToolZ = true;
        return t;
    }
    // C turns from -180 to 180 degrees only, with a one-way knife.
    void limitCAxis() {
        auto& axis = static_cast<QorControlOrientationAxis&>(*c.axes[kAxisC]);
        axis.range = 2 * M_PI;
        axis.minLimit = -M_PI;
        axis.maxLimit = M_PI;
        axis.fixedLimits = true;
        axis.symmetric = false;
    }
    // The recorded motion since start, judged.
    testsupport::MotionReport judge(const PathPoint& start, size_t firstSample, size_t firstTick) {
        return MotionChecks(c, FeedHarness::kBusTickRate).check(h.record(start, firstSample, firstTick));
    }

    FeedHarness h;
    QorControlFeed& c;
};

}  // namespace pointpath
