// A stop asked from another thread just as a work ends: settled exactly once, by the thread that
// still counted as moving, homing forced before the asker is answered, and nothing of it left for the
// next run. The other thread steps in at the one instant that matters, between the work's last stop
// test and its letting the machine go, so no run leaves it to chance.
#include "tests/control/stop_fixture.h"

#include <functional>
#include <string>
#include <thread>

namespace {

using stoptest::Controller;
using stoptest::StopTest;

class StopsAndFaultsSettle : public StopTest {
  protected:
    void placeX(double mm) { c().axes[kAxisX]->position = c().axes[kAxisX]->toSteps(mm); }

    // The stop, asked on a thread of its own as a client's emergencyStop is.
    void askStopElsewhere() {
        std::thread asker([this] { c().emergencyStop(); });
        asker.join();
    }
};

struct WorkEnd {
    const char* what;
    std::function<void(Controller&)> begin;
    std::function<void(Controller&)> end;
};

TEST_F(StopsAndFaultsSettle, AStopAskedAsAWorkEndsIsSettledOnceAndLeavesTheNextRunClean) {
    const WorkEnd ends[] = {
        {"a run", [](Controller& c) { c.setRunning(true); }, [](Controller& c) { c.setRunning(false); }},
        {"a work hold", [](Controller& c) { c.takeWorkHold(); }, [](Controller& c) { c.releaseWorkHold(); }},
        {"a dwell", [](Controller&) {}, [](Controller& c) { c.delay(10); }},
    };
    for (const WorkEnd& work : ends) {
        SCOPED_TRACE(work.what);
        c().mustHome = false;
        c().resumePoint = restingPathPoint();
        placeX(12);
        work.begin(c());
        bool forcedWhenAnswered = false;
        c().atWorkEnding = [&] {
            askStopElsewhere();
            forcedWhenAnswered = c().mustHome;
        };
        work.end(c());
        EXPECT_TRUE(forcedWhenAnswered) << "homing is forced before the asker hears \"OK: Stop\"";
        EXPECT_TRUE(c().mustHome);
        EXPECT_FALSE(c().emergencyRequested) << "settled as the work let the machine go";
        EXPECT_NEAR(c().resumePoint.x, 12, c().axes[kAxisX]->stepDistance) << "recorded where it stood";

        // The window's idle hardware check and a homing clear the stop, and the next run starts.
        EXPECT_TRUE(c().checkHardware());
        c().mustHome = false;
        placeX(30);
        work.begin(c());
        EXPECT_FALSE(c().checkStop(false)) << "the next run reads no emergency";
        work.end(c());
        EXPECT_FALSE(c().mustHome) << "its clean end forces no homing";
        EXPECT_NEAR(c().resumePoint.x, 12, c().axes[kAxisX]->stepDistance) << "and keeps the point";
    }
}

// The stop asked at a run's or a dwell's last instant met no stop test of it: it is performed before the
// work lets go, on either of its paths, so the tool and the spindle it may have cut short are off.
TEST_F(StopsAndFaultsSettle, AStopAskedAsAWorkEndsIsPerformedBeforeItLetsGo) {
    constexpr unsigned kToolOutput = 6;
    constexpr unsigned kSpindleStart = 5;
    const WorkEnd ends[] = {
        {"a run", [](Controller& c) { c.setRunning(true); }, [](Controller& c) { c.setRunning(false); }},
        {"a dwell", [](Controller&) {}, [](Controller& c) { c.delay(10); }},
    };
    ToolRecord& tool = c().tools[1];
    tool.active = tool.hasStart = true;
    tool.outputs[0] = int(kToolOutput);
    tool.startOutput = int(kSpindleStart);
    for (const bool referenced : {true, false}) {
        for (const WorkEnd& work : ends) {
            SCOPED_TRACE(std::string(work.what) + (referenced ? ", drives referenced" : ", drives reset"));
            c().referenced = referenced;
            c().mustHome = false;
            work.begin(c());
            m().writeOutput(kToolOutput, true);
            m().writeOutput(kSpindleStart, true);
            c().atWorkEnding = [this] { askStopElsewhere(); };
            work.end(c());
            EXPECT_FALSE(m().output(kToolOutput));
            EXPECT_FALSE(m().output(kSpindleStart));
            EXPECT_FALSE(c().emergencyRequested);
            c().stopRequested = false;
        }
    }
}

// Once the work has let go, the asker finds the machine idle and records the point itself.
TEST_F(StopsAndFaultsSettle, AStopAskedOnceTheWorkHasLetGoIsTheAskersToRecord) {
    c().mustHome = false;
    placeX(7);
    c().setRunning(true);
    c().setRunning(false);
    askStopElsewhere();
    EXPECT_TRUE(c().mustHome);
    EXPECT_FALSE(c().emergencyRequested);
    EXPECT_NEAR(c().resumePoint.x, 7, c().axes[kAxisX]->stepDistance);
}

}  // namespace
