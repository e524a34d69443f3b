// The flow-control executes on the recording controller: what each branch asks of the run, the
// nesting limits, the program end, the pause, the load request and the script runner.
#include "control/script_runner.h"
#include "drivers/modbus_driver.h"
#include "platform/paths.h"
#include "tests/program/run_testing.h"

#include <cmath>
#include <cstdio>

namespace {

using Trace = std::vector<std::string>;

// The actions are executed directly, without a program around them, so each test resolves targets
// by hand and judges an action by its return value, its done flag, the context and the
// controller's trace. Execute returns true when the run has to stop.
class CncFlowControl : public CncRunFixture {
  protected:
    ActionContext context;
    MarkAction label{50};
};

// The first simulated pass of a conditional jump goes straight on and the second jumps, so a dry
// run sees both branches.
TEST_F(CncFlowControl, SimulatedConditionalJumpsAlternate) {
    controller.simulation = true;
    jumpAction conditional(10, 50, 3, -1, true, -1);
    jumpAction unconditional(10, 50, -1, -1, true, -1);
    conditional.target = unconditional.target = &label;
    for (bool expected : {false, true, false, true}) {
        // Cleared before each execute, because a jump that is not taken leaves the field alone and
        // an earlier target would look like a new one.
        context.jump_target = nullptr;
        EXPECT_FALSE(conditional.execute(&controller, &context));
        EXPECT_EQ(context.jump_target != nullptr, expected);
        context.jump_target = nullptr;
        unconditional.execute(&controller, &context);
        EXPECT_EQ(context.jump_target, &label) << "an unconditional jump is always taken";
    }
    // Eight jumps ran but just the four conditional ones count. If an unconditional jump moved the
    // toggle too, the alternation would break.
    EXPECT_EQ(g_sim_jump_toggle, 4);
}

// Inputs below 900 are the driver's, 900 to 915 the controller's flags; analog inputs below 800,
// registers 800 to 815; an analog test jumps when (value >= threshold) gives on_st.
TEST_F(CncFlowControl, LocalJumpsReadInputsFlagsAndRegisters) {
    controller.recordingDriver().setInput(3, true);
    controller.recordingDriver().setAnalogInput(5, 40);
    controller.plcFlags[2] = true;
    // The fraction is not rounded up: 12.9 reaches the threshold 12 but not 13.
    controller.numericRegisters[3] = 12.9;
    // A plain comparison with NaN is false, yet register 804 is expected to reach the threshold 0,
    // so an unset register must not be compared as it is.
    controller.numericRegisters[4] = NAN;
    struct Case {
        int sensor, analog;
        bool on_st, jumps;
    } cases[] = {
        {3, -1, true, true},    {3, -1, false, false},  {4, -1, false, true},   {902, -1, true, true},
        {903, -1, true, false}, {916, -1, false, true}, {5, 40, true, true},    {5, 41, true, false},
        {5, 41, false, true},   {803, 12, true, true},  {803, 13, true, false}, {804, 0, true, true},
        {816, 1, false, true},  {-1, -1, false, true},
    };
    for (const Case& c : cases) {
        jumpAction jump(10, 50, c.sensor, c.analog, c.on_st, -1);
        jump.target = &label;
        context.jump_target = nullptr;
        // Set beforehand to show that a jump clears the mark left by a subroutine return, even
        // when the jump is not taken.
        context.returning = true;
        EXPECT_FALSE(jump.execute(&controller, &context));
        EXPECT_EQ(context.jump_target != nullptr, c.jumps) << "sensor " << c.sensor << " analog " << c.analog;
        EXPECT_EQ(context.jump_block, c.jumps ? 50 : -1);
        EXPECT_FALSE(context.returning);
        EXPECT_TRUE(jump.done);
        // Put back by hand, since a jump that is not taken does not reset it and the next case
        // expects -1.
        context.jump_block = -1;
    }
}

TEST_F(CncFlowControl, BranchesWithoutATargetOrABusDriverDoNothing) {
    ASSERT_EQ(g_modbus_driver, nullptr);
    // Both bus jumps are chosen so that a failed read taken as 0 would jump: off matches on_st
    // false, and 0 reaches the threshold 0. Staying put therefore shows that a missing driver is
    // not read as zero.
    jumpAction digital(10, 50, 4, -1, false, 1);
    jumpAction analog(10, 50, 51, 0, true, 1);
    jumpAction unresolved(10, 50, -1, -1, true, -1);
    loopAction loop(20, 10, 3);
    digital.target = analog.target = &label;
    for (CtrlAction* branch : std::initializer_list<CtrlAction*>{&digital, &analog, &unresolved, &loop}) {
        EXPECT_FALSE(branch->execute(&controller, &context));
        EXPECT_EQ(context.jump_target, nullptr);
        EXPECT_TRUE(branch->done);
    }
    // Without a target the loop does not count a pass either.
    EXPECT_EQ(loop.counter, 0);
}

TEST_F(CncFlowControl, SubroutineCallsStopAt256) {
    subroutineAction call(10, 50, true);
    subroutineAction ret(60, -1, false);
    call.target = &label;
    // The same action calls itself in without a return, so each pass adds one level; the limit is
    // on depth, not on distinct calls.
    for (int level = 1; level <= 256; ++level) {
        context.jump_target = nullptr;
        call.execute(&controller, &context);
        ASSERT_EQ(context.jump_target, &label);
    }
    subroutineAction last(20, 50, true);
    last.target = &label;
    context.jump_target = nullptr;
    last.execute(&controller, &context);
    EXPECT_EQ(context.jump_target, nullptr) << "the 257th call does not jump";
    // The refused call adds no level, so the next return still pairs with the last call that was
    // accepted.
    EXPECT_EQ(g_subroutine_level, 256);
    ret.execute(&controller, &context);
    EXPECT_EQ(context.jump_target, &call) << "the return goes back to the 256th call";
    EXPECT_TRUE(context.returning);
    EXPECT_EQ(g_subroutine_level, 255);
}

TEST_F(CncFlowControl, SubprogramsNestFourDeepAndNeedTheirFile) {
    // Maps drive letters to folders below dir: d:/subs becomes d/subs there, and the backslash
    // form of the path finds the same file.
    testsupport::ScopedEnv drives("QORCONTROL_DRIVES", dir.path());
    ASSERT_TRUE(platform::makeFolders("d:/subs"));
    ASSERT_TRUE(testsupport::writeFile(dir.file("d/subs/empty.cnc"), ""));
    subprogramAction found(10, "d:\\subs\\empty.cnc", {});
    EXPECT_FALSE(found.execute(&controller, &context)) << "found under the mapped drive";
    EXPECT_TRUE(found.done);
    EXPECT_EQ(g_subprogram_level, 0);

    subprogramAction missing(20, "d:/subs/missing.cnc", {});
    EXPECT_TRUE(missing.execute(&controller, &context));
    EXPECT_FALSE(missing.done);

    // Set by hand to stand for four programs already running. The fifth stops the run like a
    // missing file does, but is marked done, while the missing one is not.
    g_subprogram_level = 4;
    subprogramAction fifth(30, "d:/subs/empty.cnc", {});
    EXPECT_TRUE(fifth.execute(&controller, &context));
    EXPECT_TRUE(fifth.done);
    EXPECT_EQ(log.text(),
              "Error loading 'd:/subs/missing.cnc' subprogram\n"
              "ERROR: Ignoring Subprogram - stack level = 4\n");
}

// A nested program that stops leaves the caller where the nested one began, and stops it too.
TEST_F(CncFlowControl, AFailedNestedRunStopsTheCaller) {
    // G205 P99 looks for subprogram99.cnc in this folder. It is not written, so the failure arises
    // one level below outer.cnc and has to pass through it to the caller.
    snprintf(prefs->cnc_subprograms_dir, sizeof prefs->cnc_subprograms_dir, "%s", dir.path().c_str());
    ASSERT_TRUE(testsupport::writeFile(dir.file("outer.cnc"), "G205 P99\n"));
    controller.setMachinePosition(point(5, 6, 7));
    context.curr_pos = point(1, 1, 1);
    subprogramAction call(10, dir.file("outer.cnc").c_str(), {});
    EXPECT_TRUE(call.execute(&controller, &context));
    EXPECT_FALSE(call.done);
    EXPECT_EQ((std::vector<double>{context.curr_pos.x, context.curr_pos.y, context.curr_pos.z}),
              (std::vector<double>{5, 6, 7}));
    // The level and the checkpoint stack unwind on failure as well; a leftover level would use up
    // one of the four for later calls.
    EXPECT_EQ(g_subprogram_level, 0);
    EXPECT_TRUE(g_checkpoint_stack.empty());
    EXPECT_EQ(log.text(), "Error loading '" + dir.path() + "/subprogram99.cnc' subprogram\n");
}

TEST_F(CncFlowControl, TheProgramEndSwitchesOffUnlessInASubprogram) {
    controller.currentTool = 2;
    controller.toolEnabled = true;
    // Ends the run with true but sends the controller nothing, because the caller's program may
    // still need the tool and spindle.
    abortAction inSubprogram(10, true, false);
    EXPECT_TRUE(inSubprogram.execute(&controller, &context));
    EXPECT_TRUE(controller.trace().empty());
    EXPECT_TRUE(inSubprogram.isAbort());

    abortAction end(20, false, true);
    EXPECT_TRUE(end.execute(&controller, &context));
    // The order matters to the test: tool off, spindle off, then head up.
    EXPECT_EQ(controller.trace(), (Trace{"disableTool 0", "spindleOff 0", "headUp"}));
    EXPECT_TRUE(controller.stopRequested) << "the emergency end";
    EXPECT_TRUE(controller.mustHome);
}

TEST_F(CncFlowControl, APauseWaitsForTheOperatorUnlessSimulated) {
    pauseAction pause(10, true);
    EXPECT_FALSE(pause.execute(&controller, &context));
    EXPECT_TRUE(controller.paused);
    EXPECT_TRUE(pause.done);
    controller.simulation = true;
    pauseAction simulated(20, false);
    EXPECT_FALSE(simulated.execute(&controller, &context));
    // The simulated pause lets the run go on but, unlike the real one, is not marked done.
    EXPECT_FALSE(simulated.done);
    EXPECT_EQ(controller.trace(), (Trace{"handlePause 1", "delay 20"}));
}

// The request is a copy: the program that asked may be gone before the GUI takes it (ASan).
TEST_F(CncFlowControl, ALoadRequestOutlivesItsProgram) {
    auto asking =
        programOf(actionsOf(make<loadProgramAction>(10, 7, true, "next_program3.cnc"), make<MarkAction>(20)));
    EXPECT_FALSE(asking->run(&controller));
    EXPECT_EQ(controller.trace(), (Trace{"selectTool 0"}));
    // Destroyed before the request is taken, so a file name that pointed into the action would be
    // read after it was freed.
    asking.reset();
    ASSERT_TRUE(g_pending_program_load.pending());
    const std::optional<ProgramLoadRequest> request = g_pending_program_load.take();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->filename, "next_program3.cnc");
    EXPECT_EQ(request->server_id, 7);
    EXPECT_TRUE(request->start);
    // Taking the request empties the slot, so one request cannot load twice.
    EXPECT_FALSE(g_pending_program_load.take());
}

TEST_F(CncFlowControl, TheScriptRunnerBuildsRunsOrRefuses) {
    // Clears a runner that another test may have installed, so the first call meets none.
    installScriptRunner(nullptr);
    const PathPoint start = point(0, 0, 50);
    EXPECT_EQ(runScript(controller, dir.file("tool1.cnc").c_str(), {}, start, false),
              ScriptResult::kCouldNotBuild)
        << "no runner installed";
    installCncScriptRunner();
    ASSERT_TRUE(testsupport::writeFile(dir.file("tool1.cnc"), "G4 P1\n"));
    ASSERT_TRUE(testsupport::writeFile(dir.file("vb_tool2.cnc"), "G205 P99\n"));
    snprintf(prefs->cnc_subprograms_dir, sizeof prefs->cnc_subprograms_dir, "%s", dir.path().c_str());
    EXPECT_EQ(runScript(controller, dir.file("tool1.cnc").c_str(), {{3001, 2}}, start, false),
              ScriptResult::kDone);
    // This file loads, so the failure comes while running it: kFailed. A file that cannot be
    // loaded, like tool3.cnc below, gives kCouldNotBuild.
    EXPECT_EQ(runScript(controller, dir.file("vb_tool2.cnc").c_str(), {}, start, true), ScriptResult::kFailed)
        << "its subprogram is missing";
    EXPECT_EQ(runScript(controller, dir.file("tool3.cnc").c_str(), {}, start, false),
              ScriptResult::kCouldNotBuild);
    installScriptRunner(nullptr);
}

}  // namespace
