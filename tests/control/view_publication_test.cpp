// The view that a worker publishes as it steps the axes on the clock, with no samples to hand over
// at: the window reads it, so at every instant it shows where the axes stood within the view period
// of the controller's clock, while they move and while they stand. The pulse seek on the simulated
// machine, looked at on every read of its clock.
#include "control/controller.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/seek_machines.h"
#include "tests/support/control/virtual_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace viewpublication {

constexpr double kStart = 10;         // mm
constexpr double kTarget = 20;        // mm
constexpr double kViewPeriodMs = 50;  // the window follows the worker at least this often

// A virtual clock that offers each read to a look (the worker's instants).
class LookedAtClock : public testsupport::VirtualClock {
  public:
    LookedAtClock() : VirtualClock(10000) {}  // 10 us a read
    int64_t now() override {
        const int64_t t = VirtualClock::now();
        if (look) {
            look(t);
        }
        return t;
    }
    std::function<void(int64_t)> look;
};

// Where X stood over the last span of the clock: the positions a view published within it may show.
class RecentPositions {
  public:
    explicit RecentPositions(int64_t span) : span_(span) {}
    void note(int64_t t, double x) {
        if (held_.empty() || held_.back().second != x) {
            held_.push_back({t, x});
        }
        // The position held as the span began stays: it was held within the span.
        while (held_.size() > 1 && held_[1].first <= t - span_) {
            held_.pop_front();
        }
    }
    bool holds(double x) const {
        for (const auto& [t, at] : held_) {
            if (at == x) {
                return true;
            }
        }
        return false;
    }

  private:
    int64_t span_;
    std::deque<std::pair<int64_t, double>> held_;
};

TEST(ViewPublication, ThePulseSeeksViewIsNeverOlderThanItsPeriodMovingOrStanding) {
    LookedAtClock clock;
    testsupport::ScopedLog log;
    testsupport::PulseSeekMachine rig{kStart};
    QorControl& c = rig.controller();
    c.beginWork(c.running);
    // The publication is due at the first read a period after the last; that read looks first.
    const int64_t period = clock.ticksOf(kViewPeriodMs) + 2 * 10000;
    RecentPositions recent(period);
    const int64_t start = clock.current();
    bool aimed = false;
    int moving = 0, standing = 0, staleMoving = 0, staleStanding = 0;
    clock.look = [&](int64_t t) {
        PathPoint at;
        c.getPosition(at);
        recent.note(t, at.x);
        const bool stands = std::fabs(at.x - kTarget) < testsupport::kPulseSeekStep / 2;
        const bool stale = !recent.holds(c.view.load().position.x);
        (stands ? standing : moving) += aimed ? 1 : 0;
        (stands ? staleStanding : staleMoving) += aimed && stale ? 1 : 0;
        const double ms = double(t - start) * 1000 / clock.rate();
        if (!aimed && ms > 50) {
            PathPoint target = c.seekTarget();
            target.x = kTarget;
            c.setSeekTarget(target);
            aimed = true;
        }
        if (ms > 1500) {
            c.manualStopRequested = true;
        }
    };
    c.manualMotion();
    clock.look = nullptr;

    EXPECT_GT(moving, 1000);
    EXPECT_GT(standing, 1000);
    EXPECT_EQ(staleMoving, 0) << "of " << moving << " looks while X moved";
    EXPECT_EQ(staleStanding, 0) << "of " << standing << " looks while X stood at its target";
}

}  // namespace viewpublication
