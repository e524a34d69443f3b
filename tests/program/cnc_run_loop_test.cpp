// The run loop on the recording controller: the start and restart, jumps, loops and returns as the
// loop carries them out, the stop request and the normal end.
#include "control/status_message.h"
#include "program/machine_actions.h"
#include "tests/program/dh_testing.h"
#include "tests/program/run_testing.h"

#include <cmath>

namespace {

using Trace = std::vector<std::string>;

// Asks the run to stop while it executes, as the operator's stop does from another thread.
class RequestStop : public CtrlAction {
  public:
    RequestStop(int N, CncProgram** program) : CtrlAction(N), program(program) {}
    bool execute(QorControl* controller, ActionContext*) override {
        (*program)->stop_request = true;
        controller->delay(N);
        done = true;
        return false;
    }
    CncProgram** program;
};

class CncRunLoop : public CncRunFixture {
  protected:
    // The controller ready for another run after a stop.
    void resumeController() {
        controller.stopRequested = false;
        controller.stopAfterCalls = -1;
        controller.stopAfterLength = -1;
        controller.clearTrace();
    }
};

TEST_F(CncRunLoop, AnEmptyListReturnsTrueWithoutACall) {
    auto empty = program();
    EXPECT_TRUE(empty->run(&controller));
    EXPECT_TRUE(controller.trace().empty());
    EXPECT_TRUE(controller.recordingDriver().calls().empty());
}

TEST_F(CncRunLoop, AnAbortAtTheEndIsTheNormalEnd) {
    auto ending =
        programOf(actionsOf(make<BlockMove>(1, point(10, 20, -1)), make<abortAction>(2, false, false)));
    ending->context.spindle_on = true;
    ending->context.rememberDigitalOutput(4, true);
    EXPECT_TRUE(ending->run(&controller));
    EXPECT_EQ(controller.trace(),
              (Trace{"selectTool 0", "spindleOn", "moveToPoint 10 20 -1 0 0 0 100", "headUp"}));
    const PathPoint& at = ending->context.curr_pos;
    EXPECT_EQ((std::vector<double>{at.x, at.y, at.z}), (std::vector<double>{0, 0, 50})) << "back home";
    EXPECT_FALSE(ending->context.spindle_on);
    EXPECT_TRUE(ending->context.output_states.empty());
    EXPECT_EQ(controller.recordingDriver().callsOf(testsupport::DriverCall::WaitQueueLevel).size(), 1u);
}

// Paths of a run switch the tool themselves only when the run asks so: the operator's mode is put back
// at the normal end, and stays cleared after a stop.
TEST_F(CncRunLoop, TheToolPerPathModeIsTheRunsOwn) {
    controller.toolPerPathMode = true;
    auto plain = programOf(actionsOf(make<BlockMove>(1, point(10, 20, -1))));
    EXPECT_TRUE(plain->run(&controller));
    EXPECT_TRUE(controller.toolPerPathMode) << "put back at the end";

    controller.toolPerPathMode = false;
    auto perPath = programOf(actionsOf(make<toolAction>(1, 2), make<BlockMove>(2, point(10, 20, -1))));
    EXPECT_TRUE(perPath->run(&controller));
    EXPECT_FALSE(controller.toolPerPathMode) << "the run's own mode ends with it";

    controller.toolPerPathMode = true;
    controller.stopAfterCalls = 0;
    auto stopped = programOf(actionsOf(make<BlockMove>(1, point(10, 20, -1))));
    EXPECT_FALSE(stopped->run(&controller));
    EXPECT_FALSE(controller.toolPerPathMode) << "not put back after a stop";
}

// A stop in the third of five paths; the second run passes the first two over, comes down on the
// point where the third stopped from safe height (less the compensated tool's Z offset), restarts the spindle
// and the outputs on the way, dwells and goes on with the third.
TEST_F(CncRunLoop, AStoppedRunResumesInThePathItStoppedIn) {
    std::vector<std::unique_ptr<CtrlAction>> paths;
    for (int n = 1; n <= 5; ++n) {
        paths.push_back(make<BlockMove>(n, point(10 * n, 0, -2)));
    }
    auto five = programOf(std::move(paths));
    controller.setMachinePosition(point(0, 0, -2));
    controller.stopAfterLength = 25;
    EXPECT_FALSE(five->run(&controller));
    EXPECT_EQ(controller.trace(), (Trace{"selectTool 0", "moveToPoint 10 0 -2 0 0 0 100",
                                         "moveToPoint 20 0 -2 0 0 0 100", "moveToPoint 30 0 -2 0 0 0 100"}));
    EXPECT_EQ(five->context.block_nr, 3);

    resumeController();
    five->context.tool_comp = true;
    five->context.selected_tool = 2;
    controller.tools[2].offset = {0, 0, 5};
    five->context.spindle_on = true;
    five->context.rememberDigitalOutput(7, true);
    five->context.rememberAnalogOutput(2, 300);
    EXPECT_TRUE(five->run(&controller));
    EXPECT_EQ(controller.trace(),
              (Trace{"selectTool 2", "moveToPoint 25 0 45 0 0 0 10000", "spindleOn",
                     "moveToPoint 25 0 -2 0 0 0 10000", "delay 2500", "moveToPoint 30 0 -2 0 0 0 100",
                     "moveToPoint 40 0 -2 0 0 0 100", "moveToPoint 50 0 -2 0 0 0 100"}));
    using testsupport::DriverCall;
    EXPECT_EQ(controller.recordingDriver().callsOf(DriverCall::WriteOutput),
              (std::vector<testsupport::RecordedCall>{{DriverCall::WriteOutput, 7, 1}}));
    EXPECT_EQ(controller.recordingDriver().callsOf(DriverCall::WriteAnalogOutput),
              (std::vector<testsupport::RecordedCall>{{DriverCall::WriteAnalogOutput, 2, 300}}));
}

// A stop met on the way back to the restart point: the outputs the run remembers stay off.
TEST_F(CncRunLoop, ARestartStoppedOnItsApproachSwitchesNoRememberedOutputOn) {
    auto two =
        programOf(actionsOf(make<BlockMove>(1, point(10, 0, -2)), make<BlockMove>(2, point(20, 0, -2))));
    controller.setMachinePosition(point(0, 0, -2));
    controller.stopAfterLength = 15;
    EXPECT_FALSE(two->run(&controller));

    resumeController();
    two->context.rememberDigitalOutput(7, true);
    controller.stopAfterCalls = 2;  // the approach's second move finds the stop
    EXPECT_FALSE(two->run(&controller));
    EXPECT_TRUE(controller.recordingDriver().callsOf(testsupport::DriverCall::WriteOutput).empty());
}

TEST_F(CncRunLoop, AForwardJumpMarksThePassedBlocksDone) {
    auto n50 = make<MarkAction>(50);
    CtrlAction* target = n50.get();
    auto jumping =
        programOf(actionsOf(branchTo<jumpAction>(target, 10, 50, -1, -1, true, -1), make<MarkAction>(20),
                            make<MarkAction>(30), make<MarkAction>(40), std::move(n50)));
    EXPECT_TRUE(jumping->run(&controller));
    EXPECT_EQ(controller.trace(), (Trace{"selectTool 0", "delay 50"}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(jumping->actions[size_t(i)]->done) << "block " << jumping->actions[size_t(i)]->N;
    }
}

// Simulated, the second conditional jump is taken: the blocks from the label on run again.
TEST_F(CncRunLoop, ABackwardJumpResetsTheBlocksFromItsLabel) {
    auto n5 = make<MarkAction>(5);
    CtrlAction* target = n5.get();
    auto back =
        programOf(actionsOf(std::move(n5), make<MarkAction>(10),
                            branchTo<jumpAction>(target, 20, 5, 3, -1, true, -1), make<MarkAction>(30)));
    controller.simulation = true;
    g_sim_jump_toggle = 1;
    EXPECT_TRUE(back->run(&controller));
    EXPECT_EQ(controller.trace(),
              (Trace{"selectTool 0", "delay 5", "delay 10", "delay 5", "delay 10", "delay 30"}));
}

TEST_F(CncRunLoop, ALoopOfTwoRepeatsRunsItsBodyThreeTimes) {
    auto n10 = make<MarkAction>(10);
    CtrlAction* label = n10.get();
    auto looping = programOf(actionsOf(std::move(n10), make<MarkAction>(20),
                                       branchTo<loopAction>(label, 30, 10, 2), make<MarkAction>(40)));
    EXPECT_TRUE(looping->run(&controller));
    EXPECT_EQ(controller.trace(), (Trace{"selectTool 0", "delay 10", "delay 20", "delay 10", "delay 20",
                                         "delay 10", "delay 20", "delay 40"}));
    EXPECT_EQ(static_cast<loopAction*>(looping->actions[2].get())->counter, 0);
}

TEST_F(CncRunLoop, AReturnGoesOnAfterItsCall) {
    auto n100 = make<MarkAction>(100);
    CtrlAction* routine = n100.get();
    auto calling = programOf(actionsOf(branchTo<subroutineAction>(routine, 10, 100, true),
                                       make<MarkAction>(20), make<abortAction>(30, false, false),
                                       std::move(n100), make<subroutineAction>(110, -1, false)));
    EXPECT_TRUE(calling->run(&controller));
    EXPECT_EQ(controller.trace(), (Trace{"selectTool 0", "delay 100", "delay 20", "headUp"}));
    EXPECT_EQ(g_subroutine_level, 0);

    controller.clearTrace();
    auto uncalled = programOf(actionsOf(make<subroutineAction>(10, -1, false), make<MarkAction>(20)));
    EXPECT_TRUE(uncalled->run(&controller));
    EXPECT_EQ(controller.trace(), (Trace{"selectTool 0", "delay 20"}));
}

TEST_F(CncRunLoop, AStopRequestEndsTheRunAfterTheAction) {
    CncProgram* self = nullptr;
    auto stopping = programOf(actionsOf(make<RequestStop>(10, &self), make<MarkAction>(20)));
    self = stopping.get();
    EXPECT_FALSE(stopping->run(&controller));
    EXPECT_EQ(controller.trace(), (Trace{"selectTool 0", "delay 10"}));
    EXPECT_TRUE(stopping->actions[0]->done);
    EXPECT_FALSE(stopping->actions[1]->done);
}

// The restart takes the context saved at the checkpoint (its point and tool), not the one the stop
// left, and runs again from the checkpoint.
TEST_F(CncRunLoop, ACheckpointRestartTakesTheSavedContext) {
    auto saved =
        programOf(actionsOf(make<BlockMove>(1, point(10, 0, -2)), make<checkpointAction>(2, true, false),
                            make<BlockMove>(3, point(20, 0, -2)), make<BlockMove>(4, point(30, 0, -2))));
    saved->context.selected_tool = 2;
    controller.stopAfterCalls = 4;
    EXPECT_FALSE(saved->run(&controller));
    EXPECT_EQ(g_restart_checkpoint, saved->actions[1].get());

    resumeController();
    saved->context.selected_tool = 0;
    EXPECT_TRUE(saved->run(&controller));
    EXPECT_EQ(controller.trace(),
              (Trace{"selectTool 2", "moveToPoint 10 0 50 0 0 0 10000", "moveToPoint 10 0 -2 0 0 0 10000",
                     "delay 2500", "moveToPoint 20 0 -2 0 0 0 100", "moveToPoint 30 0 -2 0 0 0 100"}));
    EXPECT_EQ(g_restart_checkpoint, nullptr);
}

TEST_F(CncRunLoop, ATcpRestartWithoutAToolLengthPausesAndStops) {
    auto tcp =
        programOf(actionsOf(make<BlockMove>(1, point(10, 0, -2)), make<BlockMove>(2, point(20, 0, -2))));
    setActiveDhChain(std::make_shared<DhChain>());
    tcp->actions[0]->done = true;
    tcp->context.curr_pos = point(10, 0, -2);
    tcp->context.tool_length = 0.05;
    EXPECT_FALSE(tcp->run(&controller));
    const char text[] = "Cannot calculate TCP Approach Vector\nPlease check DH Matrix and tool-length";
    EXPECT_EQ(*g_status_message.get(), text);
    EXPECT_EQ(log.text(), std::string(text) + "\n");
    EXPECT_TRUE(controller.paused);
    EXPECT_EQ(controller.trace(), (Trace{"selectTool 0", "delay 5000"}));
    setActiveDhChain(nullptr);
    g_status_message.set(nullptr);
}

// A one-row chain whose tool point lies the tool length along +Z. Where home Z lies nearer the lower
// Z limit, Z counts downwards, so that axis points down into the work and the restart comes along it:
// to twice the tool length out at safe height, then to the point; otherwise it points up.
TEST_F(CncRunLoop, ATcpRestartComesAlongTheToolAxisOrRefusesOneThatPointsUp) {
    const std::string text = "Cannot calculate TCP Approach Vector\nPlease check DH Matrix and tool-length";
    struct Case {
        double zMin, zMax;
        Trace trace;
        std::string logged;
    } cases[] = {
        {0, 200,
         Trace{"selectTool 0", "moveToPoint 10 0 50 0 0 0 10000", "moveToPoint 10 0 -202 0 0 0 10000",
               "moveToPoint 10 0 -102 0 0 0 10000", "delay 2500", "moveToPoint 20 0 -2 0 0 0 100"},
         ""},
        {-100, 50, Trace{"selectTool 0", "delay 5000"},
         "TCP Approach vector points UP: Cannot restart\n" + text + "\n"},
    };
    for (const Case& c : cases) {
        testsupport::ScopedLog caseLog;
        controller.clearTrace();
        prefs->limit_min.z = c.zMin;
        prefs->limit_max.z = c.zMax;
        auto tcp =
            programOf(actionsOf(make<BlockMove>(1, point(10, 0, -2)), make<BlockMove>(2, point(20, 0, -2))));
        setActiveDhChain(chainFromText("0 0 H 0 1 0\n"));
        tcp->actions[0]->done = true;
        tcp->context.curr_pos = point(10, 0, -2);
        tcp->context.tool_length = 100;
        EXPECT_EQ(tcp->run(&controller), c.logged.empty());
        EXPECT_EQ(controller.trace(), c.trace);
        EXPECT_EQ(caseLog.text(), c.logged);
        setActiveDhChain(nullptr);
    }
    g_status_message.set(nullptr);
}

TEST_F(CncRunLoop, SamePositionComparesSixAxesWithUnsetEqual) {
    const PathPoint home = point(0, 0, 50);
    PathPoint unset = point(NAN, 0, 50, 0, 0, NAN);
    EXPECT_TRUE(samePosition6D(home, point(0, 0, 50)));
    EXPECT_TRUE(samePosition6D(unset, unset));
    EXPECT_FALSE(samePosition6D(home, unset));
    EXPECT_FALSE(samePosition6D(home, point(0, 0, 50, 0, 0.001, 0)));
}

}  // namespace
