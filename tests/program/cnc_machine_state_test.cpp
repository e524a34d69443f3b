// The machine-state actions on the recording controller: outputs, registers and flags, waits, dwells,
// heads, work offsets, motion parameters and messages.
#include "config/toolbox_current.h"
#include "control/status_message.h"
#include "program/machine_actions.h"
#include "tests/program/run_testing.h"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include "tests/support/control/unowned.h"

namespace {

using Trace = std::vector<std::string>;
using testsupport::DriverCall;

// Tool number of warehouse entry 0. Tool 7 is therefore entry 1, and this number plus kEntries is
// the first one past the table.
constexpr int kFirstWarehouseTool = 6;

// Runs one action at a time against the recording controller, whose trace lists the calls in
// order, and against a context that lasts for the whole test. Tests that loop over cases must
// clear the trace or use a fresh controller, or calls of one case would count in the next.
class CncMachineState : public CncRunFixture {
  protected:
    // The status text is global, so it is emptied before each test; otherwise a message from an
    // earlier test could satisfy a check.
    CncMachineState() { g_status_message.set(nullptr); }
    // The result is the stop request: true stops the program, false lets it go on. False does not
    // mean that the work was carried out, since an action that was refused or found its kind busy
    // also returns false; done tells these apart.
    bool run(CtrlAction& action) { return action.execute(&controller, &context); }
    // Counts digital and analog writes together, so a zero rules out both kinds of output.
    size_t driverWrites() {
        return controller.recordingDriver().callsOf(DriverCall::WriteOutput).size() +
               controller.recordingDriver().callsOf(DriverCall::WriteAnalogOutput).size();
    }
    // An unset status reads as an empty string, so checks need no test for null.
    std::string status() const {
        auto text = g_status_message.get();
        return text ? *text : "";
    }

    ActionContext context;
};

// The output number chooses the target: 805 with value 12 sets register 5 to 12, and 903 sets flag
// 3. 816 and 920 match no register or flag and change nothing, yet the action still ends done. 500
// is the spindle speed in percent, so 50 becomes 0.5.
TEST_F(CncMachineState, RegistersFlagsAndTheSpindleSpeedAreSetWithoutAnOutput) {
    struct Case {
        int output;
        bool state;
        int analog;
        Trace trace;
        int flag;  // the flag expected set, -1 none
        int reg;   // the register expected set, -1 none
        double regValue;
    };
    const Case cases[] = {
        {805, false, 12, {}, -1, 5, 12.0},
        {920, true, 7, {}, -1, -1, 0},
        {816, true, 7, {}, -1, -1, 0},
        {903, true, -1, {}, 3, -1, 0},
        {500, false, 50, {"setSpindleSpeed 0.5"}, -1, -1, 0},
    };
    for (const Case& c : cases) {
        // A fresh controller for each case keeps a register or flag set by one case out of the
        // checks of the next.
        testsupport::RecordingController fresh;
        outputAction action(1, c.output, c.state, c.analog, -1);
        EXPECT_FALSE(action.execute(&fresh, &context)) << c.output;
        EXPECT_TRUE(action.done);
        EXPECT_EQ(fresh.trace(), c.trace) << c.output;
        EXPECT_TRUE(fresh.recordingDriver().callsOf(DriverCall::WriteOutput).empty()) << c.output;
        // Every flag is compared, not just the expected one, so a write to a neighbouring index
        // fails too. The registers below are checked the same way.
        for (int i = 0; i < QorControl::kPlcFlags; ++i) {
            EXPECT_EQ(bool(fresh.plcFlags[i]), i == c.flag) << c.output << " flag " << i;
        }
        for (int i = 0; i < QorControl::kNumericRegisters; ++i) {
            EXPECT_EQ(fresh.numericRegisters[i], i == c.reg ? c.regValue : 0) << c.output << " reg " << i;
        }
    }
}

// A last argument of -1 keeps the output on the controller's own driver instead of the bus. The
// action waits for the motion queue before it writes, so the output does not change ahead of moves
// already queued. A digital output set while a tool script runs is not remembered in
// output_states, but an analog one is, as the third case shows.
TEST_F(CncMachineState, ALocalOutputFollowsTheQueueWaitAndIsRememberedOutsideToolScripts) {
    struct Case {
        bool scriptRunning;
        int analog;
        bool remembered;
    };
    for (const Case& c : {Case{false, -1, true}, Case{true, -1, false}, Case{true, 300, true}}) {
        testsupport::RecordingController fresh;
        fresh.scriptRunning = c.scriptRunning;
        // Each case gets its own context, because the check below counts the remembered outputs
        // and a shared list would keep growing.
        ActionContext own;
        outputAction action(1, 5, true, c.analog, -1);
        EXPECT_FALSE(action.execute(&fresh, &own));
        EXPECT_EQ(fresh.trace(), Trace{"waitMotionQueue 30"});
        if (c.analog < 0) {
            EXPECT_TRUE(fresh.recordingDriver().output(5));
        } else {
            ASSERT_EQ(fresh.recordingDriver().callsOf(DriverCall::WriteAnalogOutput).size(), 1u);
            EXPECT_EQ(fresh.recordingDriver().callsOf(DriverCall::WriteAnalogOutput)[0].value, 300);
        }
        ASSERT_EQ(own.output_states.size(), c.remembered ? 1u : 0u) << c.scriptRunning << c.analog;
    }
}

// An output number outside the known ranges is no error: the action ends done and the program goes
// on, for a digital as for an analog value.
TEST_F(CncMachineState, OutputsBeyondTheDriversChangeNothing) {
    for (int analog : {-1, 300}) {
        outputAction action(1, 700, true, analog, -1);
        EXPECT_FALSE(run(action));
        EXPECT_TRUE(action.done);
    }
    EXPECT_FALSE(controller.recordingDriver().output(700));
}

TEST_F(CncMachineState, BusOutputsWithoutADriverOrInSimulationDoNothing) {
    // The first pass has no bus driver to write to, the second is held back by simulation. Both
    // still end done, and neither falls back to a local output of the same number.
    for (bool simulation : {false, true}) {
        controller.simulation = simulation;
        outputAction action(1, 7, true, -1, 2);
        EXPECT_FALSE(run(action));
        EXPECT_TRUE(action.done);
    }
    EXPECT_TRUE(controller.trace().empty());
    EXPECT_EQ(driverWrites(), 0u);
    EXPECT_TRUE(context.output_states.empty());
}

// Waits in block 12 for input 4 to become 1, with a time-out of 250. The flag decides just whether
// the program stops: the status text, the log line and the delay of 500 come in both passes.
TEST_F(CncMachineState, AWaitThatTimesOutStopsUnlessToldNotTo) {
    for (bool noTimeoutError : {false, true}) {
        // Emptied for each pass, so the second one has to set the message itself.
        g_status_message.set(nullptr);
        waitEventAction wait(12, 4, true, 250, -1, noTimeoutError);
        EXPECT_EQ(run(wait), !noTimeoutError);
        EXPECT_TRUE(wait.done);
        EXPECT_EQ(status(), "Timeout on line N12 waiting input 4 = 1");
    }
    EXPECT_EQ(controller.trace(),
              (Trace{"waitDigitalInput 4 1 250", "delay 500", "waitDigitalInput 4 1 250", "delay 500"}));
    EXPECT_NE(log.text().find("Timeout on line N12 waiting input 4 = 1\n"), std::string::npos);
}

TEST_F(CncMachineState, ARegisterGivesTheTimeOutAndTheDwellAndNeverStops) {
    // The fraction is cut off, not rounded: 1500.7 gives a time-out and a dwell of 1500, in place
    // of the 250 and 100 passed to the actions.
    controller.numericRegisters[3] = 1500.7;
    // The same wait with register -1 stops the program in the time-out test above. With the
    // time-out taken from register 3 it goes on, without a message and without the extra delay of
    // 500.
    waitEventAction wait(1, 4, true, 250, 3, false);
    EXPECT_FALSE(run(wait));
    // Input 6 is already 0, so this wait is met and its own time-out of 100 is used as given.
    waitEventAction met(2, 6, false, 100, -1, false);
    EXPECT_FALSE(run(met));
    delayAction dwell(3, 100, 3);
    EXPECT_FALSE(run(dwell));
    // Register 16 lies past the last register. The dwell then becomes 0 and does not fall back to
    // the 100 given.
    delayAction beyond(4, 100, 16);
    EXPECT_FALSE(run(beyond));
    // Input -1 stands for the start button, so no digital input is read.
    waitEventAction start(5, -1, true, 0, -1, false);
    EXPECT_FALSE(run(start));
    EXPECT_EQ(controller.trace(), (Trace{"waitDigitalInput 4 1 1500", "waitDigitalInput 6 0 100",
                                         "delay 1500", "delay 0", "waitStartButton"}));
    EXPECT_EQ(status(), "");
}

TEST_F(CncMachineState, MotionParametersReplaceKeepOrTakeTheDefaults) {
    struct Case {
        int wacc, racc, ep, cp;
        double bmr;
        std::string set;
    };
    // The controller holds 50, 60, 70, curve 5 and radius 4; the defaults are 100, 200, 90, 0, 10.
    const Case cases[] = {
        {0, 0, 0, 20, 0, "setMotionParams 50 60 70 20 0"},
        {0, 0, 0, 0, 2, "setMotionParams 50 60 70 0 2"},
        {30, 40, 80, 0, 0, "setMotionParams 30 40 80 5 4"},
        {-1, -1, -1, -1, -1, "setMotionParams 100 200 90 0 10"},
        {0, 0, 0, 20, 3, "setMotionParams 50 60 70 20 3"},
    };
    // Curve and radius are decided as a pair. If both are 0 the controller's 5 and 4 stay; as soon
    // as one is given, both are taken as they stand, so curve 20 with radius 0 sends 20 and 0, not
    // 20 and 4.
    for (const Case& c : cases) {
        // Puts the known values back, since the case before has replaced them. The call is itself
        // recorded, hence the clearing right after it.
        controller.setMotionParams(50, 60, 70, 5, 4);
        controller.clearTrace();
        motionParamsAction action(1, c.wacc, c.racc, c.ep, c.cp, c.bmr, 0);
        EXPECT_FALSE(run(action));
        EXPECT_EQ(controller.trace(), Trace{c.set});
    }
    // A feed limit of 0 adds no call, which the one-entry traces above prove; 7.5 is sent after
    // the motion parameters.
    motionParamsAction limited(2, 0, 0, 0, 0, 0, 7.5);
    run(limited);
    EXPECT_EQ(controller.trace().back(), "setAdaptiveFeedLimit 7.5");
}

TEST_F(CncMachineState, HeadsSwapOnlyWhenTheOtherHeadIsAsked) {
    struct Case {
        bool secondActive;
        int head;
        Trace trace;
    };
    // swapHeads names no head, it just changes over, so a call while the wanted head is already
    // active would bring in the wrong one. Asking for head 2 while the second is active must
    // therefore leave the trace empty.
    const Case cases[] = {{false, 2, {"swapHeads"}}, {true, 2, {}}, {true, 1, {"swapHeads"}}, {false, 1, {}}};
    for (const Case& c : cases) {
        controller.clearTrace();
        controller.secondHeadActive = c.secondActive;
        selectHeadAction action(1, c.head);
        EXPECT_FALSE(run(action));
        EXPECT_EQ(controller.trace(), c.trace) << c.secondActive << c.head;
        // The context takes the asked head even when no swap was needed.
        EXPECT_EQ(context.head, c.head);
    }
}

TEST_F(CncMachineState, AnAbsoluteOffsetPutsTheMachinePositionWhereAsked) {
    controller.setMachinePosition({100, 50, 20});
    // -DBL_MAX marks an axis that was not given. The offset is the machine position less the
    // wanted one: x is 100 - 10 = 90 and z is 20 - 5 = 15, while y stays at 0.
    PathPoint wanted = point(10, -DBL_MAX, 5);
    offsetAction absolute(7, wanted, 1, 2);
    EXPECT_FALSE(run(absolute));
    EXPECT_EQ((std::vector<double>{context.offset.x, context.offset.y, context.offset.z}),
              (std::vector<double>{90, 0, 15}));
    EXPECT_EQ(context.coord_system, 2);

    // Without the absolute flag the point is itself the offset. It replaces the 90, 0, 15 from
    // before and is not added to them.
    offsetAction relative(8, point(1, 2, 3), 0, 0);
    run(relative);
    EXPECT_EQ((std::vector<double>{context.offset.x, context.offset.y, context.offset.z}),
              (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(context.coord_system, 0);
}

TEST_F(CncMachineState, AMessageBecomesTheStatusText) {
    messageAction message(1, 0, "Load the next sheet");
    EXPECT_FALSE(run(message));
    EXPECT_TRUE(message.done);
    EXPECT_EQ(status(), "Load the next sheet");
    EXPECT_TRUE(controller.trace().empty());
}

// The speed is divided by the range of the active channel: 50 of 100 gives 0.5 on channel 0, and
// 50 of 200 gives 0.25 on channel 1. A speed of 0 switches the spindle on without sending an
// intensity, so the one set before stays. Switching off ignores the speed.
TEST_F(CncMachineState, TheSpindleTakesItsDirectionAndTheSpeedOfItsChannel) {
    prefs->intensity_range = 100;
    prefs->sp2_intensity_range = 200;
    struct Case {
        bool state, cw;
        double speed;
        int channel;
        Trace trace;
    };
    const Case cases[] = {
        {true, true, 50, 0, {"setToolIntensity 0.5", "spindleOn"}},
        {true, false, 50, 1, {"setToolIntensity 0.25", "spindleOn"}},
        {true, true, 0, 0, {"spindleOn"}},
        {false, true, 50, 0, {"spindleOff 0"}},
    };
    for (const Case& c : cases) {
        controller.clearTrace();
        controller.intensityChannel = c.channel;
        // Starts from the opposite direction, so the check after a switch-on passes just when the
        // action has written it.
        controller.intensityChannels[c.channel].spindleDefaultDirection = !c.cw;
        spindleAction action(1, c.state, c.cw, c.speed);
        EXPECT_FALSE(run(action));
        EXPECT_EQ(controller.trace(), c.trace);
        EXPECT_EQ(context.spindle_on, c.state);
        EXPECT_EQ(context.spindle_cw, c.cw);
        if (c.state) {
            EXPECT_EQ(controller.intensityChannels[c.channel].spindleDefaultDirection, c.cw);
        }
        // The action has to release the busy flag itself; left set, it would make the next spindle
        // action return without doing anything.
        EXPECT_FALSE(g_spindle_action_busy);
    }
}

// The flag is set by hand to stand for a spindle action in progress. The second action neither
// waits nor stops the program: it returns false, stays not done and leaves the controller and the
// context alone.
TEST_F(CncMachineState, ASpindleActionWhileAnotherRunsReturnsAtOnce) {
    g_spindle_action_busy = true;
    spindleAction action(1, true, true, 50);
    EXPECT_FALSE(run(action));
    // The flag is global, so it is put back here, or later spindle actions in this process would
    // return at once.
    g_spindle_action_busy = false;
    EXPECT_FALSE(action.done);
    EXPECT_TRUE(controller.trace().empty());
    EXPECT_FALSE(context.spindle_on);
}

// States 1 and 0 switch the tool directly and end the per-path mode. State 2 makes no call and
// turns that mode on, and the context still counts the tool as active, because the paths will
// switch it.
TEST_F(CncMachineState, TheToolSwitchesOrLeavesItToEachPath) {
    struct Case {
        int state;
        Trace trace;
        bool perPath;
    };
    const Case cases[] = {
        {1, {"enableTool 0"}, false},
        {0, {"disableTool 0"}, false},
        {2, {}, true},
    };
    for (const Case& c : cases) {
        controller.clearTrace();
        // Set to the opposite of what is expected, so each case has to change the mode.
        controller.toolPerPathMode = !c.perPath;
        toolAction action(1, c.state);
        EXPECT_FALSE(run(action)) << c.state;
        EXPECT_TRUE(action.done);
        EXPECT_EQ(controller.trace(), c.trace) << c.state;
        EXPECT_EQ(controller.toolPerPathMode, c.perPath) << c.state;
        EXPECT_EQ(context.tool_active, c.state != 0) << c.state;
        EXPECT_FALSE(g_tool_action_busy);
    }
    // The tool has a busy flag of its own, which works as the spindle's does: the action returns
    // false at once and stays not done.
    g_tool_action_busy = true;
    controller.clearTrace();
    toolAction busy(2, 1);
    EXPECT_FALSE(run(busy));
    g_tool_action_busy = false;
    EXPECT_FALSE(busy.done);
    EXPECT_TRUE(controller.trace().empty());
}

TEST_F(CncMachineState, InhibitionModesChangeOnlyWhereGiven) {
    controller.correctionTarget.z = 0.3;
    controller.correctionPending = true;
    // For velocity, intensity and hold, 1 switches on, 0 switches off and -1 leaves the mode as it
    // is. The next action mixes these values to show that each mode is decided on its own.
    inhibitionModeAction on(1, 1, 1, -1, 0, 1);
    EXPECT_FALSE(run(on));
    EXPECT_TRUE(on.done);
    EXPECT_TRUE(controller.dynamicVelocityMode);
    EXPECT_TRUE(controller.dynamicIntensityMode);
    EXPECT_TRUE(context.hold_mode);
    EXPECT_TRUE(controller.correctionPending) << "clr_adj 0 keeps the adjustment";
    inhibitionModeAction unset(2, -1, 0, -1, 1, -1);
    EXPECT_FALSE(run(unset));
    EXPECT_TRUE(controller.dynamicVelocityMode) << "-1 leaves the mode";
    EXPECT_FALSE(controller.dynamicIntensityMode);
    EXPECT_TRUE(context.hold_mode) << "-1 leaves hold";
    EXPECT_FALSE(controller.correctionPending);
    // Clearing the adjustment puts the target back to its resting value as well as dropping the
    // pending mark, so the old 0.3 cannot be added to by a later adjustment.
    EXPECT_EQ(controller.correctionTarget.z, restingPathPoint().z);
}

TEST_F(CncMachineState, TheZAdjustmentAddsUpUntilReset) {
    controller.splineInterpolator = false;
    // The two steps add up, 1.5 + 2 = 3.5, where a plain assignment would leave 2. The reset then
    // gives z 0 and the feed 10000, and nothing stays pending.
    adjustmentOffsetAction up(1, false, 1.5), again(2, false, 2), reset(3, true, 0);
    run(up);
    run(again);
    EXPECT_DOUBLE_EQ(controller.correctionTarget.z, 3.5);
    EXPECT_TRUE(controller.correctionPending);
    run(reset);
    EXPECT_EQ(controller.correctionTarget.z, 0);
    EXPECT_EQ(controller.correctionTarget.f, 10000);
    EXPECT_FALSE(controller.correctionPending);

    // The target is 0 after the reset, so any effect of running the first step again would show as
    // 1.5.
    controller.splineInterpolator = true;
    run(up);
    EXPECT_EQ(controller.correctionTarget.z, 0) << "the spline interpolator takes no adjustment";
    EXPECT_FALSE(controller.correctionPending);
}

TEST_F(CncMachineState, ToolCompensationTakesTheRadiusOfTheToolOnItsSide) {
    controller.currentTool = 2;
    controller.tools[2].radius = 3;
    controller.tools[2].offset = {1, 2, 40};
    // The side supplies the sign of the radius: -1 with radius 3 gives -3. The tool length in the
    // context is the 25 passed here, while the controller's tool offset takes z 40 from the tool's
    // own table entry.
    toolCompAction left(1, -1, 25, false);
    EXPECT_FALSE(run(left));
    EXPECT_TRUE(left.done);
    EXPECT_EQ(context.tool_radius, -3);
    EXPECT_EQ(context.tool_length, 25);
    EXPECT_TRUE(context.tool_comp);
    EXPECT_EQ(controller.toolOffset.z, 40);

    // The last argument ends the compensation and sets the controller's tool offset to 0. The
    // radius is still written with the sign of the side, +3 here, so it is tool_comp that tells
    // whether compensation is on.
    toolCompAction off(2, 1, 0, true);
    run(off);
    EXPECT_EQ(controller.toolOffset.z, 0);
    EXPECT_EQ(context.tool_radius, 3);
    EXPECT_FALSE(context.tool_comp);

    // Tool 0 means that no tool is loaded, and the radius of 3 left from before must not survive.
    controller.currentTool = 0;
    toolCompAction none(3, 1, 0, false);
    run(none);
    EXPECT_EQ(context.tool_radius, 0) << "no tool, no radius";
}

TEST_F(CncMachineState, ToolCompensationUnderTcpIsRefused) {
    // An active chain is what puts the controller under TCP, even an empty one as here. The action
    // then logs the refusal and leaves the context alone; it does not stop the program, but it
    // stays not done.
    setActiveDhChain(std::make_shared<DhChain>());
    controller.currentTool = 2;
    controller.tools[2].radius = 3;
    toolCompAction left(1, -1, 25, false);
    const bool stopped = run(left);
    // The chain is global and is removed before the checks, so it does not reach later tests.
    setActiveDhChain(nullptr);
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(left.done);
    EXPECT_EQ(context.tool_radius, 0);
    EXPECT_NE(log.text().find("Tool L/R compensation disabled when using TCP\n"), std::string::npos);
}

TEST_F(CncMachineState, AWorkplaneTakesItsUnsetOriginFromTheMachineAndClearsTheOffset) {
    controller.setMachinePosition({30, 40, 5});
    // The offset has to be read before it is cleared: Y0 becomes 40 - 2 = 38 and Z0 becomes 5 - 3
    // = 2, where clearing first would give 40 and 5. X0 was given and stays 10. The angle a of 0.5
    // is kept, as just x, y and z are cleared.
    context.offset = point(1, 2, 3, 0.5);
    WorkFrame plane;
    plane.X0 = 10;
    plane.Y0 = NAN;
    plane.Z0 = NAN;
    plane.OffX = 7;
    plane.OffY = 8;
    plane.OffZ = 9;
    workPlanAction action(1, plane);
    EXPECT_FALSE(run(action));
    const WorkFrame& set = context.workplane;
    EXPECT_EQ((std::vector<double>{set.X0, set.Y0, set.Z0, set.OffX, set.OffY, set.OffZ}),
              (std::vector<double>{10, 38, 2, 7, 8, 9}))
        << "the machine position less the offset in force";
    EXPECT_EQ((std::vector<double>{context.offset.x, context.offset.y, context.offset.z, context.offset.a}),
              (std::vector<double>{0, 0, 0, 0.5}));
}

// The old tool and the spindle are switched off before the new tool is selected, so neither runs
// during the change. Both -1 and 0 select tool 0. Tool 7 is passed on as 7 here, whereas the
// warehouse test below turns the same number into a holder.
TEST_F(CncMachineState, ASelectedToolQuietsTheOldOneAndClearsTheCompensation) {
    struct Case {
        int tool;
        std::string select;
        int selected;
    };
    for (const Case& c : {Case{-1, "selectTool 0", 0}, Case{0, "selectTool 0", 0}, Case{2, "selectTool 2", 2},
                          Case{7, "selectTool 7", 7}}) {
        controller.clearTrace();
        controller.currentTool = 3;
        controller.toolEnabled = true;
        controller.spindleRunning = true;
        // Set again for each case, since the action before has cleared the compensation.
        context.tool_radius = 2;
        context.tool_length = 30;
        context.tool_comp = true;
        selectToolAction action(1, c.tool);
        EXPECT_FALSE(run(action));
        EXPECT_TRUE(action.done);
        // An assertion, because the first two trace entries are read next. Other calls may come
        // between them and the final selectTool.
        ASSERT_GE(controller.trace().size(), 3u);
        EXPECT_EQ((Trace{controller.trace()[0], controller.trace()[1]}),
                  (Trace{"disableTool 0", "spindleOff 0"}));
        EXPECT_EQ(controller.trace().back(), c.select);
        EXPECT_EQ(context.selected_tool, c.selected);
        EXPECT_EQ((std::vector<double>{context.tool_radius, context.tool_length}),
                  (std::vector<double>{0, 0}));
        EXPECT_FALSE(context.tool_comp);
    }
}

TEST_F(CncMachineState, AWarehouseToolIsChangedToAndAFailedChangeStops) {
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    ToolBoxTable warehouse;
    // Entry 1 sits in holder 3, and holder_tool points back from the holder to the entry. Tool 7
    // is 7 - 6 = entry 1, so the change ends with holder 3 selected and entry 1 in use.
    warehouse.entries[1].holder = 3;
    warehouse.entries[1].active = true;
    warehouse.holder_tool[3] = 1;
    setCurrentToolbox(testsupport::unowned(&warehouse));
    prefs->use_toolbox = true;
    prefs->tool_changing = true;

    selectToolAction seven(1, 7);
    const bool sevenStopped = run(seven);
    // The first number past the table cannot be changed to. The action asks for a stop and stays
    // not done, so the program does not go on with the wrong tool.
    selectToolAction beyond(2, kFirstWarehouseTool + ToolBoxTable::kEntries);
    const bool beyondStopped = run(beyond);
    // The global pointer refers to a table on this test's stack, so it is put back before the
    // checks and before the table goes.
    setCurrentToolbox(previous);

    EXPECT_FALSE(sevenStopped);
    EXPECT_TRUE(seven.done);
    EXPECT_EQ(warehouse.tool_in_use, 1);
    EXPECT_EQ(context.selected_tool, 3) << "the holder of warehouse tool 1";
    EXPECT_TRUE(beyondStopped);
    EXPECT_FALSE(beyond.done);
}

// Points USERPROFILE at the test's temporary directory, where the actions then look for chain
// files under qorcontrol_kinematics. Tool 2 with a length of 40 is loaded, so the plain file name
// is tool2.dh.
class CncMachineStateKinematics : public CncMachineState {
  protected:
    CncMachineStateKinematics() : home("USERPROFILE", dir.path()) {
        std::filesystem::create_directory(dir.file("qorcontrol_kinematics"));
        controller.splineInterpolator = false;
        controller.currentTool = 2;
        controller.tools[2].offset = {0, 0, 40};
    }
    ~CncMachineStateKinematics() override {
        // The active chain is dropped first, so the save that follows has none to store and the
        // next test starts without either.
        setActiveDhChain(nullptr);
        saveDhChain();
    }
    // One line is enough for a chain that loads; the tests care about which file is found, not
    // about its geometry.
    void writeChain(const std::string& name) {
        testsupport::writeFile(dir.file("qorcontrol_kinematics/" + name), "0 0 H 0 1 0\n");
    }

    testsupport::ScopedEnv home;
};

// The length of 40 moves from the controller's tool offset into the context. If it stayed in both
// places, it would be counted twice once the chain is active.
TEST_F(CncMachineStateKinematics, TheToolsChainTakesOverTheToolLength) {
    writeChain("tool2.dh");
    kinematicsAction on(1, 1, false);
    EXPECT_FALSE(run(on));
    EXPECT_TRUE(on.done);
    ASSERT_TRUE(tcpChain());
    EXPECT_TRUE(savedDhChain());
    EXPECT_TRUE(context.kinematics_switched);
    EXPECT_EQ(context.tool_length, 40);
    EXPECT_EQ(controller.toolOffset.z, 0);

    // Switching off clears the saved chain along with the active one, so the old chain cannot come
    // back from the saved copy.
    kinematicsAction off(2, 0, false);
    EXPECT_FALSE(run(off));
    EXPECT_FALSE(tcpChain());
    EXPECT_FALSE(savedDhChain());
}

TEST_F(CncMachineStateKinematics, AWarehouseToolLendsItsRadiusAndParameterToTheChain) {
    writeChain("tool2.dh");
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    ToolBoxTable warehouse;
    // Entry 4 has the tool number 6 + 4 = 10 and sits in holder 2. There is no tool10.dh, so the
    // holder's tool2.dh is loaded, and the chain takes the radius 1.5 and the parameter 7 from the
    // entry.
    warehouse.entries[4].holder = 2;
    warehouse.entries[4].comp_r = 1.5;
    warehouse.entries[4].parameter = 7;
    warehouse.tool_in_use = 4;
    setCurrentToolbox(testsupport::unowned(&warehouse));
    prefs->use_toolbox = true;
    kinematicsAction on(1, 1, false);
    const bool stopped = run(on);
    // Held here because the checks come after the second action, which may change the active
    // chain.
    std::shared_ptr<DhChain> chain = tcpChain();
    // The alternate file is named by the warehouse number, alt_tool10.dh. As it does not exist,
    // the action stops the program and does not settle for the ordinary chain file.
    kinematicsAction alternate(2, 1, true);
    const bool alternateStopped = run(alternate);
    setCurrentToolbox(previous);

    EXPECT_FALSE(stopped);
    ASSERT_TRUE(chain) << "the holder's file when the tool has none";
    EXPECT_EQ((std::vector<double>{chain->r_value, chain->p_value}), (std::vector<double>{1.5, 7}));
    EXPECT_TRUE(alternateStopped);
    EXPECT_NE(log.text().find("Failed to load kinematics matrix alt_tool10.dh\n"), std::string::npos);
}

// Running on without the chain would move the tool by the wrong geometry, so a file that cannot be
// loaded stops the program. The log names the file, the status text does not.
TEST_F(CncMachineStateKinematics, AMissingFileStops) {
    kinematicsAction on(1, 1, false);
    EXPECT_TRUE(run(on));
    EXPECT_FALSE(on.done);
    EXPECT_FALSE(tcpChain());
    EXPECT_NE(log.text().find("Failed to load kinematics matrix tool2.dh\n"), std::string::npos);
    EXPECT_EQ(status(), "Failed to load kinematics matrix");
}

}  // namespace
