// Vacuum zones and work areas on a recording driver: which outputs are written, and the wait for
// ready inputs on the virtual clock.
#include "control/controller.h"
#include "tests/control/controller_fixture.h"
#include "tests/support/drivers/recording_driver.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

using testsupport::DriverCall;
using testsupport::RecordedCall;
using testsupport::RecordingDriver;

// Pump, zones and lock have different output numbers, so each write in the log can be traced to
// its source. The second zone uses kFirstZone + 1.
constexpr unsigned kPump = 5;
constexpr unsigned kFirstZone = 10;
constexpr unsigned kReady = 3;
constexpr unsigned kLock = 20;

// Answers input kReady from a script (one answer per read, the last one stays).
class ScriptedReadyDriver : public RecordingDriver {
  public:
    bool readInput(unsigned n, int* queueLevel) override {
        if (n != kReady || answers.empty()) {
            // Other inputs, and kReady while no answers are set, behave as in the plain recording
            // driver and are not counted in readyReads.
            return RecordingDriver::readInput(n, queueLevel);
        }
        const bool on = answers.front();
        // Keeping the last answer makes {false} mean never ready, however often the input is read.
        if (answers.size() > 1) {
            answers.pop_front();
        }
        ++readyReads;
        return on;
    }
    std::deque<bool> answers;
    int readyReads = 0;
};

// Sets up two vacuum zones and one work area on a controller whose driver records its calls. The
// zone count is left to the tests, since it decides whether the zones are used. The same fixture
// also runs under the name WorkAreas, which keeps the two groups apart in the results.
class VacuumZones : public testsupport::ControllerTest {
  protected:
    VacuumZones() {
        controller = std::make_unique<QorControl>(*prefs, false);
        auto recording = std::make_unique<ScriptedReadyDriver>();
        // Taken before the move, which leaves recording empty. The controller owns the driver, so
        // this pointer is valid only as long as the controller keeps it.
        machine = recording.get();
        controller->driver = std::move(recording);
        controller->vacuumPumpOutput = int(kPump);
        controller->vacuumMargin = 25;
        // Two strips along X, 0-100 and 100-200, over Y 0-100 and Z -10-10.
        for (int i = 0; i < 2; ++i) {
            VacuumZone& zone = controller->vacuumZones[i];
            zone = VacuumZone{};
            zone.enabled = true;
            zone.output = int(kFirstZone) + i;
            zone.lowerLeft = {100.0 * i, 0, -10};
            zone.upperRight = {100.0 * (i + 1), 100, 10};
        }
        WorkArea& area = controller->workAreas[0];
        area = WorkArea{};
        area.enabled = true;
        area.readyInput = int(kReady);
        area.readyInputState = true;
        area.lockOutput = int(kLock);
        area.lowerLeft = {0, 0, 0};
        area.upperRight = {100, 100, 0};
        // Blank and not enabled, so only the first area can affect a wait.
        controller->workAreas[1] = WorkArea{};
    }

    std::vector<RecordedCall> writes() const { return machine->callsOf(DriverCall::WriteOutput); }

    std::unique_ptr<QorControl> controller;
    ScriptedReadyDriver* machine = nullptr;
};

using WorkAreas = VacuumZones;

TEST_F(VacuumZones, NoZonesWriteNothingNotEvenThePump) {
    // The zones themselves are enabled, so it is the count of 0 that must keep the pump off.
    controller->vacuumZoneCount = 0;
    controller->updateVacuumZones({50, 50, 0});
    controller->vacuumOff();
    EXPECT_TRUE(writes().empty());
}

TEST_F(VacuumZones, ZonesFollowTheHeadWithinTheirWidenedEdges) {
    controller->vacuumZoneCount = 2;
    struct Case {
        point3d head;
        bool first, second;
    };
    // 125 is the first zone's widened edge; 75 the second's.
    const Case cases[] = {
        {{50, 50, 0}, true, false},      {{75, 50, 0}, true, true},    {{125, 50, 0}, true, true},
        {{125.001, 50, 0}, false, true}, {{150, -25, 0}, false, true}, {{150, 50, 35.5}, false, false},
    };
    // The margin of 25 applies on every axis and the edge itself belongs to the zone: Y = -25 is
    // still inside, while Z = 35.5 is past 10 + 25 = 35. The rows build on one another, since only
    // changes are written.
    for (const Case& c : cases) {
        controller->updateVacuumZones(c.head);
        EXPECT_EQ(machine->output(kFirstZone), c.first) << c.head.x << " " << c.head.y << " " << c.head.z;
        EXPECT_EQ(machine->output(kFirstZone + 1), c.second) << c.head.x << " " << c.head.y;
    }
    // The pump is still on although the last row switched both zones off; moving off the zones
    // does not stop it.
    EXPECT_TRUE(machine->output(kPump));
    // Each zone written only when it changed, the pump once.
    const std::vector<RecordedCall> expected = {
        {DriverCall::WriteOutput, kFirstZone, 1},     {DriverCall::WriteOutput, kPump, 1},
        {DriverCall::WriteOutput, kFirstZone + 1, 1}, {DriverCall::WriteOutput, kFirstZone, 0},
        {DriverCall::WriteOutput, kFirstZone + 1, 0},
    };
    // The order counts too: the first zone is switched on before the pump.
    EXPECT_EQ(writes(), expected);
}

TEST_F(VacuumZones, VacuumOffSwitchesPumpAndZones) {
    controller->vacuumZoneCount = 2;
    // Switches on only the first zone. vacuumOff below still writes the second one, so it does not
    // depend on what was on.
    controller->updateVacuumZones({50, 50, 0});
    machine->clearLog();
    controller->vacuumOff();
    const std::vector<RecordedCall> expected = {
        {DriverCall::WriteOutput, kPump, 0},
        {DriverCall::WriteOutput, kFirstZone, 0},
        {DriverCall::WriteOutput, kFirstZone + 1, 0},
    };
    EXPECT_EQ(writes(), expected);
    EXPECT_FALSE(controller->vacuumZones[0].on);
}

TEST_F(VacuumZones, ResetPutsZonesToTheIdleState) {
    controller->vacuumZoneCount = 2;
    // The outputs start off, so an idle state of on shows that the reset really writes them.
    controller->vacuumIdleState = true;
    const int64_t start = clock.current();
    controller->resetVacuumZones();
    EXPECT_TRUE(machine->output(kFirstZone));
    EXPECT_TRUE(machine->output(kFirstZone + 1));
    // The dwell sleeps most of its time and spins to the deadline on the clock.
    EXPECT_GE(clock.current() - start, clock.ticksOf(20));
    EXPECT_LT(clock.current() - start, clock.ticksOf(21));
}

TEST_F(WorkAreas, TouchingExtentsSelectNoAreaAndTheWaitEndsAtOnce) {
    // Were the area selected, this answer would make the wait run to its end; returning true
    // without a read or a sleep shows that it was not.
    machine->answers = {false};
    const int sleeps = clock.sleepCount();
    // The box begins at X = 100, exactly where the area ends. A shared edge is not an overlap.
    EXPECT_TRUE(controller->waitWorkAreasReady({{100, 0, 0}, {200, 100, 0}}, 100));
    EXPECT_FALSE(controller->workAreas[0].selected);
    EXPECT_EQ(machine->readyReads, 0);
    EXPECT_EQ(clock.sleepCount(), sleeps);
}

TEST_F(WorkAreas, ReadyWaitRoundsOnTheVirtualClock) {
    struct Case {
        const char* what;
        std::deque<bool> answers;
        bool ready;
        int reads;
    };
    // The input is read first and then every 20 ms. Within the limit of 100 ms that makes reads at
    // 0, 20, 40, 60, 80 and 100, six in all, and a flicker of one read costs a single round.
    const Case cases[] = {
        {"ready", {true}, true, 1},
        {"one-read flicker", {false, true}, true, 2},
        {"never ready", {false}, false, 6},
    };
    for (const Case& c : cases) {
        // A copy, because the driver removes answers as it reads them.
        machine->answers = c.answers;
        machine->readyReads = 0;
        const double slept = clock.sleptMilliseconds();
        EXPECT_EQ(controller->waitWorkAreasReady({{50, 50, 0}, {150, 150, 0}}, 100), c.ready) << c.what;
        EXPECT_TRUE(controller->workAreas[0].selected);
        EXPECT_EQ(machine->readyReads, c.reads) << c.what;
        // Sleeps lie only between reads: six reads take 5 * 20 = 100 ms, and an input that is
        // ready at once takes none.
        EXPECT_DOUBLE_EQ(clock.sleptMilliseconds() - slept, 20.0 * (c.reads - 1)) << c.what;
    }
}

TEST_F(WorkAreas, StopEndsTheWait) {
    machine->answers = {false};
    // Set before the call, so the wait must notice a stop that is already pending and return
    // false, as it does when time runs out.
    controller->stopRequested = true;
    EXPECT_FALSE(controller->waitWorkAreasReady({{50, 50, 0}, {150, 150, 0}}, 100));
}

TEST_F(WorkAreas, LocksAreWrittenOnlyWithoutADriverFault) {
    machine->answers = {true};
    // The wait also selects the areas that the box overlaps, so it comes before locking.
    ASSERT_TRUE(controller->waitWorkAreasReady({{50, 50, 0}, {150, 150, 0}}, 100));
    controller->lockWorkAreas();
    EXPECT_TRUE(machine->output(kLock));
    controller->unlockWorkAreas();
    EXPECT_FALSE(machine->output(kLock));
    // Removes the lock and unlock writes above, so that any write left in the log was made despite
    // the fault.
    machine->clearLog();
    machine->setFault("bus down");
    controller->lockWorkAreas();
    EXPECT_TRUE(writes().empty());
}

}  // namespace
