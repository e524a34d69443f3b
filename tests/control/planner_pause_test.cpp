// A pause held half a second in the rounded corner of the square under a path acceleration cap: the
// braking to rest and the run on out of it keep every axis within the cap, at both tick rates, and
// the path still ends on its target.
#include "tests/control/invariant_rig.h"
#include "tests/control/planner_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using invariants::Fixture;
using invariants::InvariantRig;
using invariants::kFactorTolerance;

constexpr double kPauseMilliseconds = 500;

// Pauses the controller once the sample of index at (counted from here) has been recorded, and
// releases it later on the rig's clock, as an operator would.
class PauseAtSample : public SampleObserver {
  public:
    PauseAtSample(InvariantRig& rig, size_t at)
        : rig_(rig), next_(*rig.controller().sampleObserver), at_(at) {}
    void onSample(const PathPoint& target) override {
        next_.onSample(target);
        if (seen_++ == at_) {
            QorControl* c = &rig_.controller();
            c->paused = true;
            rig_.clock().after(kPauseMilliseconds, [this, c] {
                c->paused = false;
                duringPause = seen_ - at_ - 1;
            });
        }
    }

    size_t duringPause = 0;  // the samples from the pause to its release

  private:
    InvariantRig& rig_;
    SampleObserver& next_;
    size_t at_;
    size_t seen_ = 0;
};

const Fixture& fixtureNamed(const std::string& name) {
    for (const Fixture& f : invariants::fixtures()) {
        if (name == f.name) {
            return f;
        }
    }
    throw std::invalid_argument(name);
}

// Samples in the three rounded corners, where the spline's points run further a tick than the walk
// advances; the fourth where a tick crosses the point in a corner's middle.
struct PauseCase {
    double rate;
    size_t atSample;
};
const PauseCase kPauses[] = {
    {1220.7, 843}, {1220.7, 1711}, {1220.7, 2411}, {1220.7, 2433}, {500, 345}, {500, 700}, {500, 988},
};

TEST(PlannerPause, PauseInACappedCornerKeepsTheCap) {
    const Fixture& f = fixtureNamed("path-capped square");
    for (const PauseCase& pause : kPauses) {
        char what[64];
        std::snprintf(what, sizeof what, "%g ticks/s, paused at sample %zu", pause.rate, pause.atSample);
        InvariantRig rig(pause.rate, [&f](QorControlPrefs& p) { invariants::adjustPrefs(f, p); });
        QorControlFeed& c = rig.controller();
        invariants::setUp(f, c, &rig.machine());
        const PathPoint start = rig.position();
        const size_t firstSample = rig.recorder().samples.size();
        const size_t firstTick = rig.machine().ticks().size();
        PauseAtSample hook(rig, pause.atSample);
        c.sampleObserver = &hook;
        f.run(c);
        c.sampleObserver = &rig.recorder();
        const testsupport::MotionReport report = testsupport::MotionChecks(c, pause.rate, f.accelerationCap)
                                                     .check(rig.record(start, firstSample, firstTick));
        std::printf("%s: velocity change %.4g, %zu samples paused\n", what, report.accelerationFactor.excess,
                    hook.duringPause);
        EXPECT_LT(double(hook.duringPause), pause.rate * kPauseMilliseconds / 1000 / 2)
            << what << ": no hold";
        EXPECT_EQ(report.endpointSteps.excess, 0) << what << "\n" << report.describe();
        EXPECT_LE(report.accelerationFactor.excess, kFactorTolerance) << what << "\n" << report.describe();
        EXPECT_LE(report.tickStepFactor.excess, 1) << what << "\n" << report.describe();
    }
}

}  // namespace
