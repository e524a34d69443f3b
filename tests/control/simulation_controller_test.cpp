// The simulation controller that times a job: ticks in simulated time, no sleeping, no allocation.
#include "drivers/dummy_driver.h"
#include "tests/support/control/allocation_counter.h"
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FeedHarness;
using testsupport::HarnessMachine;

TEST(SimulationController, HundredTicksAddTwoHundredMillisecondsWithoutSleeping) {
    FeedHarness h(HarnessMachine::Simulation);
    QorControlFeed& feed = h.controller();
    // The cast to a reference throws if the harness holds another driver, so the test cannot go on
    // with the wrong one.
    auto& simulated = dynamic_cast<IBDummyDriver&>(*feed.driver);
    ASSERT_TRUE(simulated.simulatedTimeMode);
    const double before = simulated.simulatedTime;
    PathPoint sample = restingPathPoint();
    for (int t = 0; t < 100; ++t) {
        sample.x += 0.01;
        ASSERT_TRUE(feed.outputSample6D(sample));
    }
    // Each tick adds 2 ms of simulated time, so 100 ticks make 200.
    EXPECT_DOUBLE_EQ(simulated.simulatedTime - before, 200);
    EXPECT_EQ(h.clock().sleepCount(), 0);
    EXPECT_EQ(h.samples().size(), 100u);
}

TEST(SimulationController, TenThousandTicksAllocateNothing) {
    FeedHarness h(HarnessMachine::Simulation, [](QorControlPrefs& p) {
        p.enable_intensity = true;
        p.interp_intensity_axis = 7;
    });
    QorControlFeed& feed = h.controller();
    // Recording samples into a growing list would itself allocate, so the observer comes off
    // before the count starts.
    feed.sampleObserver = nullptr;
    PathPoint sample = restingPathPoint();
    point3d target;
    // Set after the harness and the points are built, so their own allocations stay out of the
    // count.
    testsupport::AllocationMark mark;
    // Each round sends one 6D and one 3D sample, which makes the ten thousand ticks.
    for (int t = 0; t < 5000; ++t) {
        sample.x += 0.01;
        sample.f = 12;
        feed.outputSample6D(sample);
        target.x = sample.x;
        target.y += 0.01;
        feed.outputSample3D(target, 12, true, t % 4, 0.5);
    }
    EXPECT_EQ(mark.allocationsSince(), 0);
    // Shows that the samples did move the axis, as refused ones might allocate nothing either.
    EXPECT_GT(feed.axes[kAxisX]->position, 0);
}

}  // namespace
