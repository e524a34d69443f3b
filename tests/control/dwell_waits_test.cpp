// Dwells and waits on the virtual clock: how a dwell splits into sleep and spin, a stop during a
// long dwell, the simulation's dwell, the start button's press and release, waiting for an input or
// a PLC flag, and the machine keyboard.
#include "drivers/dummy_driver.h"
#include "tests/control/stop_fixture.h"

#include <algorithm>
#include <cmath>

namespace {

using stoptest::StopTest;

class ControllerDwell : public StopTest {};

TEST_F(ControllerDwell, ShortDwellsSleepThenSpinToTheDeadline) {
    struct Case {
        double ms;
        int sleeps;
        double slept;
    };
    // The end of a dwell is spun, not slept: 250 ms is one sleep of 245 and a spin of 5, 20 ms is
    // 16 and 4, and 15 ms is spun whole. Zero and negative times return at once.
    for (const Case& k : {Case{250, 1, 245}, {15, 0, 0}, {20, 1, 16}, {0, 0, 0}, {-30, 0, 0}}) {
        // Building the controller dwells too, so it has to happen before the marks below are
        // taken.
        c();
        const int sleeps = clock.sleepCount();
        const double slept = clock.sleptMilliseconds();
        const int64_t start = clock.current();
        c().delay(k.ms);
        EXPECT_EQ(clock.sleepCount() - sleeps, k.sleeps) << k.ms;
        EXPECT_EQ(clock.sleptMilliseconds() - slept, k.slept) << k.ms;
        const double took = clock.millisecondsSince(start);
        EXPECT_GE(took, std::max(k.ms, 0.0)) << k.ms;
        EXPECT_LT(took, std::max(k.ms, 0.0) + 0.01) << k.ms << ": the spin ends on the deadline";
        EXPECT_FALSE(c().delaying);
    }
}

TEST_F(ControllerDwell, LongDwellPollsAndEndsWithinASliceOfAStop) {
    c();  // built first: its construction dwells too
    const int sleeps = clock.sleepCount();
    c().delay(1000);
    // The 1000 ms split into eight slices counted as 100 ms each and a rest of 200 slept in one
    // go, which makes 8 + 1 sleeps.
    EXPECT_EQ(clock.sleepCount() - sleeps, 9) << "eight slices, then the last 200 ms";
    const int64_t start = clock.current();
    // The flag is looked at between slices. With slices of 99 ms a stop at 300 falls into the
    // fourth, which ends at 396, inside the bound of 300 + 99.
    clock.after(300, [this] { c().stopRequested = true; });
    c().delay(1000);
    // The stop's reset adds its 20 ms vacuum dwell.
    EXPECT_LE(clock.millisecondsSince(start), 300 + 99 + 20 + 0.01);
    EXPECT_FALSE(c().delaying);
}

TEST_F(ControllerDwell, LongDwellKeepsTheAlarmPollGoing) {
    c().alarms[2].active = true;
    // Input 905 reads plcFlags[5], just as 903 reads plcFlags[3] in the waits below.
    c().alarms[2].input = 905;
    c().alarms[2].inputExists = true;
    c().alarms[2].generatePause = true;
    // The flag rises in the middle of the dwell, so the pause can only come from a poll made
    // inside delay.
    clock.after(400, [this] { c().plcFlags[5] = true; });
    c().delay(1500);
    EXPECT_TRUE(c().paused);
    EXPECT_EQ(c().alarmIndex, 2);
}

// Without the spline interpolator the soft-PLC's position correction is fed out by a long dwell.
TEST_F(ControllerDwell, LongDwellFeedsOutAPendingCorrection) {
    // Set before the first c(), which builds the controller; the assertion below makes sure that Z
    // is enabled.
    prefs->enable_mode_3d = true;
    c().splineInterpolator = false;
    c().workingAccTime = 20;
    const QorControlAxis& z = *c().axes[kAxisZ];
    ASSERT_TRUE(z.enabled);
    const int64_t before = z.position;
    c().correctionTarget.z = 0.5;
    c().correctionPending = true;
    c().delay(400);
    EXPECT_FALSE(c().correctionPending);
    // The position counts whole steps, so the 0.5 mm can be met only to within one step.
    EXPECT_NEAR(double(z.position - before) * z.stepDistance, 0.5, z.stepDistance);
}

TEST_F(ControllerDwell, SimulationOnlyAddsSimulatedTime) {
    stoptest::Controller simulated(*prefs, true, nullptr);
    // The cast to a reference throws if the simulation runs on another driver, which fails the
    // test at this point.
    auto& nullDriver = dynamic_cast<IBDummyDriver&>(*simulated.driver);
    const double before = nullDriver.simulatedTime;
    const int64_t start = clock.current();
    simulated.delay(500);
    simulated.dwellOscillating({0, 0, 0}, 2, 10, 300);
    // Both dwells add their nominal time, 500 + 300 ms, and the radius and feed of the second make
    // no difference.
    EXPECT_DOUBLE_EQ(nullDriver.simulatedTime - before, 800);
    // The total can be compared with 0 because this test never calls c(), whose construction would
    // sleep.
    EXPECT_EQ(clock.sleepCount(), 0);
    EXPECT_EQ(clock.current(), start);
}

// The samples the controller outputs, each taking one bus tick of the clock's time, as the bus's
// blocking send would.
class SampleLog : public SampleObserver {
  public:
    explicit SampleLog(stoptest::EventClock& clock) : clock_(clock) {}
    void onSample(const PathPoint& target) override {
        samples.push_back(target);
        // One tick is 1000 / 1220.7, about 0.82 ms. Without this step the samples would take no
        // virtual time, and a dwell measured by the clock could not be timed by its output.
        clock_.advance(clock_.ticksOf(1000 / 1220.7));
    }
    bool passes(const point3d& p) const {
        // Only X and Y are compared, and a sample has to hit the point itself: a path that cuts
        // the corner between two samples does not pass.
        return std::any_of(samples.begin(), samples.end(),
                           [&p](const PathPoint& s) { return std::hypot(s.x - p.x, s.y - p.y) < 1e-6; });
    }
    std::vector<PathPoint> samples;

  private:
    stoptest::EventClock& clock_;
};

TEST_F(ControllerDwell, OscillatingDwellCirclesThenEndsOnTheCentre) {
    SampleLog log(clock);
    c().sampleObserver = &log;
    c().smoothCheckDist = 1;
    const QorControlAxis& x = *c().axes[kAxisX];
    const QorControlAxis& y = *c().axes[kAxisY];
    // The centre lies 5 mm away in X and in Y, so the dwell also has to travel there first.
    const point3d centre{x.position * x.stepDistance + 5, y.position * y.stepDistance + 5, 0};
    const int64_t start = clock.current();
    c().dwellOscillating(centre, 2, 50, 1000);
    EXPECT_GE(clock.millisecondsSince(start), 1000);
    // The path is checked at the corners of a square: with 2 as the radius they lie 2 mm from the
    // centre along X and along Y.
    for (const point3d& corner :
         {point3d{centre.x + 2, centre.y - 2, 0}, point3d{centre.x + 2, centre.y + 2, 0},
          point3d{centre.x - 2, centre.y + 2, 0}, point3d{centre.x - 2, centre.y - 2, 0}}) {
        EXPECT_TRUE(log.passes(corner)) << corner.x << " " << corner.y;
    }
    // The axes hold whole steps, hence the tolerance of one step.
    EXPECT_NEAR(x.position * x.stepDistance, centre.x, x.stepDistance);
    EXPECT_NEAR(y.position * y.stepDistance, centre.y, y.stepDistance);
}

class ControllerWaits : public StopTest {
  protected:
    static constexpr int kStart = 12;
};

TEST_F(ControllerWaits, StartButtonReturnsOnlyAfterRelease) {
    c().startInput = kStart;
    const int64_t start = clock.current();
    // Press at 100 ms, release at 300. Returning on the press would end the wait near 100 ms,
    // which the lower bound of 300 rules out.
    clock.after(100, [this] { m().setInput(kStart, true); });
    clock.after(300, [this] { m().setInput(kStart, false); });
    EXPECT_TRUE(c().waitStartButton());
    EXPECT_GE(clock.millisecondsSince(start), 300);
    EXPECT_LT(clock.millisecondsSince(start), 301);
}

TEST_F(ControllerWaits, StartButtonEndsOnStopOrWithoutAnInput) {
    struct Case {
        const char* what;
        int input;
        std::function<void(stoptest::Controller&)> meanwhile;
        bool answer;
    };
    // Only a stop answers false. Having no input, from the outset or because it is unset during
    // the wait, counts as started.
    const Case cases[] = {
        {"no start input", -1, nullptr, true},
        {"a stop", kStart, [](stoptest::Controller& c) { c.stopRequested = true; }, false},
        {"the input unset", kStart, [](stoptest::Controller& c) { c.startInput = -1; }, true},
    };
    for (const Case& k : cases) {
        // The stop case leaves its request set, which would end the next wait with the wrong
        // answer.
        c().stopRequested = false;
        c().startInput = k.input;
        // An empty std::function throws when called, so the case without an action schedules no
        // event.
        if (k.meanwhile) {
            clock.after(50, [this, &k] { k.meanwhile(c()); });
        }
        EXPECT_EQ(c().waitStartButton(), k.answer) << k.what;
    }
}

TEST_F(ControllerWaits, DigitalInputOrPlcFlag) {
    struct Case {
        const char* what;
        int input;
        double setAfterMs;  // negative: never set
        bool answer;
        double tookMs;
    };
    const Case cases[] = {
        {"PLC flag 3 set", 903, 0, true, 0},
        {"PLC flag 3 clear", 903, -1, false, 100},
        {"machine input set after 40 ms", 7, 40, true, 40},
    };
    for (const Case& k : cases) {
        // The first case leaves flag 3 set, and the second needs it clear to run into its timeout.
        c().plcFlags[3] = false;
        const int64_t start = clock.current();
        if (k.setAfterMs >= 0) {
            clock.after(k.setAfterMs, [this, &k] {
                // The two kinds of input are set in different places: 903 in the controller's
                // flags, 7 on the simulated machine.
                if (k.input == 903) {
                    c().plcFlags[3] = true;
                } else {
                    m().setInput(unsigned(k.input), true);
                }
            });
        }
        // The timeout is 100 ms, so the flag that stays clear answers false after that time, while
        // a match answers true as soon as a poll sees it.
        EXPECT_EQ(c().waitDigitalInput(k.input, true, 100), k.answer) << k.what;
        const double took = clock.millisecondsSince(start);
        EXPECT_GE(took, k.tookMs) << k.what;
        EXPECT_LT(took, k.tookMs + 6) << k.what << ": polled every 5 ms";
    }
    // Input 7 is still on from the last case, so waiting for it to go off can end early only
    // through the stop.
    clock.after(30, [this] { c().stopRequested = true; });
    EXPECT_FALSE(c().waitDigitalInput(7, false, 1000)) << "a stop ends the wait";
}

TEST_F(ControllerWaits, KeyIsTrueAtOnceWithoutAKeyboard) {
    // Built ahead of the mark, since the construction itself moves the clock.
    c();
    const int64_t start = clock.current();
    EXPECT_TRUE(c().waitKey('A', 1000));
    EXPECT_EQ(clock.current(), start);
}

}  // namespace
