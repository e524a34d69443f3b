// The trajectory hook a PLC installs through its record: it stops every planner and the jog before
// they move, manual motion does not start while it is set, and the alarm poll paces the fast cycles.
#include "control/status_message.h"
#include "tests/control/plc/plc_fixture.h"
#include "tests/control/stop_fixture.h"

#include <algorithm>
#include <functional>

namespace {

using plctest::PlcTest;

class PlcTrajectoryHook : public PlcTest {};

PathPoint at(double x, double y) {
    PathPoint p = restingPathPoint();
    p.x = x;
    p.y = y;
    return p;
}

TEST_F(PlcTrajectoryHook, ARefusingHookStopsThePlannersWithoutATick) {
    cycle(kScenarioRefuse, false);
    ASSERT_TRUE(hasPlcTrajectoryHook());
    struct Case {
        const char* status;
        std::function<void()> move;
    };
    const point3d path[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    const Case cases[] = {
        {"Invalid trajectory 3D", [&] { c.movePath3D(3, path, 100, true, false); }},
        {"Invalid trajectory 3DLS",
         [&] {
             c.moveLine3D({10, 0, 0}, 100, false, 0);
         }},
        {"Invalid trajectory 6D",
         [&] {
             PathPoint points[] = {at(0, 0), at(10, 0)};
             c.movePath6D(2, points, true);
         }},
    };
    for (const Case& k : cases) {
        c.stopRequested = false;
        g_status_message.set(nullptr);
        k.move();
        EXPECT_TRUE(c.stopRequested) << k.status;
        ASSERT_TRUE(g_status_message.get()) << k.status;
        EXPECT_EQ(*g_status_message.get(), k.status);
        EXPECT_TRUE(h.machine()->ticks().empty()) << k.status;
    }
}

TEST_F(PlcTrajectoryHook, ManualMotionWaitsWhileAHookIsSet) {
    cycle(kScenarioRefuse, false);
    EXPECT_TRUE(c.manualMotion());
    EXPECT_TRUE(h.machine()->ticks().empty());
    cycle(kScenarioNoHook, false);
    EXPECT_FALSE(hasPlcTrajectoryHook());
    const point3d p{1, 2, 3};
    EXPECT_TRUE(callPlcTrajectoryHook(1, &p, nullptr, 0, false, 0, &p));
}

class PlcTrajectoryHookOnTheClock : public stoptest::StopTest {
  protected:
    PlcTrajectoryHookOnTheClock() {
        EXPECT_TRUE(loadPlcProgram(TEST_SCENARIO_PLC));
        setPlcFrequency(10);
        c().plcEnabled = true;
    }
    ~PlcTrajectoryHookOnTheClock() override { setPlcTrajectoryHook(nullptr); }
    void play(TestPlcScenario scenario) { c().numericRegisters[15] = scenario; }
};

// The hook reads the jog's position as the six-axis record the header promises: it refuses only
// once X passes 0.5 mm.
TEST_F(PlcTrajectoryHookOnTheClock, ARefusingHookStopsTheJog) {
    play(kScenarioRefuseSixAxisPastHalf);
    ASSERT_TRUE(runPlcCycle(&c(), false));
    clock.after(5, [this] {
        c().lastCommandedPoint.x = 1;
        c().lastCommandedPoint.f = 1;
    });
    clock.after(3000, [this] { c().manualStopRequested = true; });
    c().jog();
    ASSERT_TRUE(g_status_message.get());
    EXPECT_EQ(*g_status_message.get(), "Invalid JOG trajectory");
    EXPECT_TRUE(c().stopRequested);
    EXPECT_FALSE(c().jogging);
}

TEST_F(PlcTrajectoryHookOnTheClock, TheAlarmPollRunsAFastCycleEachCallAfterATenthOfASecond) {
    play(kScenarioIdle);
    g_last_alarm_scan = clock.current();
    struct Case {
        double afterMs;  // since the last scan
        int cycles;      // the PLC's cycles so far
    };
    const Case cases[] = {{50, 0}, {99, 0}, {100, 1}, {100, 2}, {300, 3}};
    const int64_t scan = g_last_alarm_scan;
    for (const Case& k : cases) {
        clock.advance(std::max<int64_t>(0, scan + clock.ticksOf(k.afterMs) - clock.current()));
        c().pollAlarms(true, true);
        EXPECT_EQ(int(c().numericRegisters[0]), k.cycles) << k.afterMs;
    }
    EXPECT_EQ(g_plc_record.fast_cycle, 1);
}

}  // namespace
