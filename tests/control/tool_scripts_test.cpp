// Tool scripts: the script chosen by mode, its path and "vb_" mark, the variables #3000 to #3036 and
// their reuse, refusals while busy, and a script that cannot be built.
#include "config/toolbox_current.h"
#include "control/status_message.h"
#include "tests/control/reset_fixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include "tests/support/control/unowned.h"

namespace {

// Drives runToolScript against a fake runner that records each run's path, variables and mark. The
// four script names differ in slashes, in a '#' and in where "vb_" stands, so that one set of
// preferences covers the path rules. A hook called during a run lets tests look at the controller
// while the script is busy.
class ControllerToolScript : public resettest::ResetTest {
  protected:
    ControllerToolScript() {
        // The '#' is replaced by the current tool's number: tool 3 runs tool3.cnc.
        std::strcpy(prefs->tool_enable_script, "c:\\scripts\\tool#.cnc");
        std::strcpy(prefs->tool_disable_script, "c:/scripts/vb_off.cnc");
        // Here "vb_" begins the folder and not the file name, so the script must not get the mark;
        // vb_off.cnc above must.
        std::strcpy(prefs->spindle_script, "vb_scripts/spindle.cnc");
        std::strcpy(prefs->head_park_script, "park.cnc");
    }
    ~ControllerToolScript() override {
        // Both globals outlive the fixture, and a busy mark left set would make later tests'
        // scripts be refused.
        g_tool_script_busy = false;
        g_status_message.set(nullptr);
    }
};

TEST_F(ControllerToolScript, ModeChoosesTheScriptAndItsMode) {
    struct Case {
        int mode;
        const char* path;
        double scriptMode;  // #3001
        bool vbMark;
    };
    // The mode picks the script and, separately, #3001: the spindle script serves modes 3 and 4
    // and tells off from on by 0 and 1. Mode 4 must come after mode 3, because the check after the
    // loop expects the spindle to be marked on.
    const Case cases[] = {
        {0, "c:/scripts/vb_off.cnc", 0, true},
        {1, "c:\\scripts\\tool3.cnc", 1, false},
        {3, "vb_scripts/spindle.cnc", 0, false},
        {4, "vb_scripts/spindle.cnc", 1, false},
        {10, "park.cnc", 1, false},
    };
    c().currentTool = 3;
    c().tools[3].useSpindleScripts = true;
    for (const Case& k : cases) {
        scripts.runs.clear();
        bool splineDuringRun = true;
        // The interpolator is off only while a marked script runs, so it has to be sampled from
        // inside the run; afterwards it is on again in every row.
        scripts.during = [&](QorControl& q) { splineDuringRun = q.splineInterpolator; };
        EXPECT_TRUE(c().runToolScript(k.mode, 0)) << k.mode;
        ASSERT_EQ(scripts.runs.size(), 1u) << k.mode;
        const testsupport::ScriptRun& run = scripts.runs[0];
        EXPECT_EQ(run.path, k.path);
        EXPECT_EQ(run.variable(3000), 3);
        EXPECT_EQ(run.variable(3001), k.scriptMode) << k.mode;
        EXPECT_EQ(run.vbMark, k.vbMark) << k.path;
        EXPECT_EQ(splineDuringRun, !k.vbMark) << k.path;
        EXPECT_TRUE(c().splineInterpolator) << "switched back after the run";
    }
    scripts.during = nullptr;
    EXPECT_TRUE(c().tools[3].spindleScriptOn) << "the spindle script last switched it on";
    EXPECT_FALSE(c().scriptRunning);
}

TEST_F(ControllerToolScript, HeadParkOnTheSecondHeadRunsInModeTwo) {
    addSecondHeadX();
    c().swapHeads();
    // Only the run made below should count.
    scripts.runs.clear();
    c().runToolScript(10, 0);
    ASSERT_EQ(scripts.runs.size(), 1u);
    EXPECT_EQ(scripts.runs[0].variable(3001), 2);
}

TEST_F(ControllerToolScript, EnableAfterARestartRunsInModeTwo) {
    c().currentTool = 2;
    // The final 1 is n, which marks the point as one to resume from. That gives mode 2 instead of
    // 1 and #3002 from this point; the run then clears n, so it works once.
    c().lastCommandedPoint = {5, 6, 7, 0, 0, 0, 0, 0, 1};
    c().runToolScript(1, 0);
    ASSERT_EQ(scripts.runs.size(), 1u);
    EXPECT_EQ(scripts.runs[0].variable(3001), 2);
    EXPECT_EQ(scripts.runs[0].variable(3002), 5) << "the point is kept";
    EXPECT_EQ(c().lastCommandedPoint.n, 0);

    // With n cleared, the next run goes back to mode 1 and takes #3002 from the actual position.
    PathPoint at = restingPathPoint();
    at.x = 40;
    c().setCurrentPosition(false, at);
    c().runToolScript(1, 0);
    EXPECT_EQ(scripts.runs[1].variable(3001), 1);
    EXPECT_NEAR(scripts.runs[1].variable(3002), 40, c().axes[kAxisX]->stepDistance)
        << "the point is where the head stands";
}

TEST_F(ControllerToolScript, VariablesDescribeTheTool) {
    ToolRecord& t = c().tools[2];
    t.offset = {1, 2, 3};
    t.upSpeed = 10;
    t.useZ = true;
    t.outputCount = 2;
    t.outputs[1] = 17;
    // The third delay is passed on although only two outputs are in use.
    t.offDelays[2] = 33;
    t.activateRadius = 1.5;
    c().currentTool = 2;
    c().lastCommandedPoint.c = std::acos(-1.0) / 2;
    // Makes the script take C from this point, as after a restart; pi / 2 arrives as 90 degrees.
    c().lastCommandedPoint.n = 1;
    c().runToolScript(1, 77);
    ASSERT_EQ(scripts.runs.size(), 1u);
    const testsupport::ScriptRun& run = scripts.runs[0];
    // #3000 to #3036 inclusive are 37 variables.
    ASSERT_EQ(run.variables.size(), 37u);
    EXPECT_EQ(run.variables.front().number, 3000);
    EXPECT_EQ(run.variables.back().number, 3036);
    EXPECT_NEAR(run.variable(3005), 90, 1e-9) << "C in degrees";
    EXPECT_EQ(run.variable(3006), 0) << "no warehouse tool";
    EXPECT_EQ(run.variable(3008), 2);
    EXPECT_EQ(run.variable(3012), 1);
    // The record holds 10 mm/s, and 10 * 60 = 600 mm/min.
    EXPECT_EQ(run.variable(3017), 600) << "mm/min";
    EXPECT_EQ(run.variable(3020), 2);
    EXPECT_EQ(run.variable(3024), 17);
    EXPECT_EQ(run.variable(3029), 33);
    EXPECT_EQ(run.variable(3035), 1.5);
    EXPECT_EQ(run.variable(3036), 77);
}

// The same tool and warehouse tool keep the list: only #3001 to #3006 are written again.
TEST_F(ControllerToolScript, TheListIsKeptForTheSameTools) {
    ToolBoxTable warehouse;
    const std::shared_ptr<ToolBoxTable> before = currentToolbox();
    // The global now points to a local of this test, so the previous toolbox must be put back
    // before the test ends.
    setCurrentToolbox(testsupport::unowned(&warehouse));
    warehouse.tool_in_use = 4;
    c().currentTool = 1;
    c().tools[1].offset.x = 5;
    c().runToolScript(1, 11);
    // Changed between two runs for the same tools: the second run still shows 5, and 8 appears
    // only when the list is rebuilt.
    c().tools[1].offset.x = 8;
    c().lastCommandedPoint = {3, 0, 0, 0, 0, 0, 0, 0, 1};
    c().runToolScript(1, 22);
    // A different warehouse tool forces the rebuild. In #3006, 4 appears as 10 and 6 as 12.
    warehouse.tool_in_use = 6;
    c().runToolScript(0, 33);
    // Comes before the assertions because a failing ASSERT leaves the test at once and would skip
    // it.
    setCurrentToolbox(before);

    ASSERT_EQ(scripts.runs.size(), 3u);
    EXPECT_EQ(scripts.runs[0].variable(3006), 10);
    const testsupport::ScriptRun& kept = scripts.runs[1];
    EXPECT_EQ(kept.variable(3001), 2);
    EXPECT_EQ(kept.variable(3002), 3);
    EXPECT_EQ(kept.variable(3007), 5) << "kept from the first run";
    EXPECT_EQ(kept.variable(3036), 11) << "kept from the first run";
    const testsupport::ScriptRun& rebuilt = scripts.runs[2];
    EXPECT_EQ(rebuilt.variable(3006), 12);
    EXPECT_EQ(rebuilt.variable(3007), 8);
    EXPECT_EQ(rebuilt.variable(3036), 33);
}

TEST_F(ControllerToolScript, RefusedWhileBusySilently) {
    // Starts as true so that the check also fails if the hook is never called.
    bool nested = true;
    scripts.during = [&](QorControl& q) { nested = q.runToolScript(0, 0); };
    EXPECT_TRUE(c().runToolScript(1, 0));
    EXPECT_FALSE(nested) << "a script's own call is refused";
    EXPECT_EQ(scripts.runs.size(), 1u);
    scripts.during = nullptr;

    // Two marks block a run independently, the global one and the controller's own; each is tried
    // alone.
    g_tool_script_busy = true;
    EXPECT_FALSE(c().runToolScript(1, 0));
    g_tool_script_busy = false;
    c().scriptRunning = true;
    EXPECT_FALSE(c().runToolScript(1, 0));
    EXPECT_TRUE(c().scriptRunning) << "another run's mark is left alone";
    c().scriptRunning = false;
    EXPECT_EQ(scripts.runs.size(), 1u);
    // A refusal is no failure: it returns false but neither reports an error nor stops the
    // machine.
    EXPECT_EQ(log.text().find("Cannot run"), std::string::npos);
    EXPECT_FALSE(c().stopRequested);

    // An empty name counts as success, so callers can go on without a script.
    prefs->tool_enable_script[0] = '\0';
    EXPECT_TRUE(c().runToolScript(1, 0)) << "no script: nothing to do";
    EXPECT_EQ(scripts.runs.size(), 1u);
}

TEST_F(ControllerToolScript, AScriptThatCannotBeBuiltStopsTheMachine) {
    // A missing runner must end like a script that cannot be built. That round comes last because
    // it leaves no runner installed.
    for (bool runnerInstalled : {true, false}) {
        // A failed build sets both flags, so the second round would prove nothing without clearing
        // them.
        c().mustHome = false;
        c().stopRequested = false;
        c().currentTool = 3;
        scripts.answer = ScriptResult::kCouldNotBuild;
        if (!runnerInstalled) {
            installScriptRunner(nullptr);
        }
        EXPECT_FALSE(c().runToolScript(1, 0));
        EXPECT_NE(log.text().find("Cannot run c:\\scripts\\tool#.cnc\n"), std::string::npos);
        ASSERT_TRUE(g_status_message.get());
        // The message shows the name as configured, with '#' not replaced, even though tool 3 is
        // selected.
        EXPECT_EQ(*g_status_message.get(), "Cannot run c:\\scripts\\tool#.cnc");
        EXPECT_TRUE(c().stopRequested);
        EXPECT_TRUE(c().mustHome);
        EXPECT_FALSE(c().scriptRunning);
        // Both busy marks must be released on failure too, or every later script would be refused.
        EXPECT_FALSE(g_tool_script_busy);
    }
    // Puts the fake back after the round without a runner. A script that was built but failed also
    // returns false.
    installScriptRunner(&scripts);
    scripts.answer = ScriptResult::kFailed;
    EXPECT_FALSE(c().runToolScript(1, 0)) << "a script that stopped";
}

}  // namespace
