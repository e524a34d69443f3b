// Warehouse tool changes on a bus-drive controller over the recording driver, with the fake script
// runner standing in for the interpreter: which programs run with which presets, the bookkeeping of
// holders and the tool in use, the saved table, and the factory's start-up step.
#include "config/toolbox_current.h"
#include "control/controller_factory.h"
#include "control/controller_feed.h"
#include "control/status_message.h"
#include "control/tool_changes.h"
#include "tests/control/controller_fixture.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/drivers/recording_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include "tests/support/control/unowned.h"

namespace {

using testing::HasSubstr;
using testsupport::DriverCall;
using testsupport::FakeScriptRunner;
using testsupport::RecordingDriver;
using testsupport::ScriptRun;

// Fixture for tool changes on a real controller whose driver records calls and whose scripts are
// faked. Tests fill table, call a tool-change function, then compare three things that have to
// agree: the table in memory, the programs in scripts.runs and, where one is saved, the file in
// the temporary profile. The environment variable is redirected before any test body runs, so
// saves land in that profile.
class ToolBoxChanges : public testsupport::ControllerTest {
  protected:
    ToolBoxChanges() : profileEnv_("USERPROFILE", profile_.path()) {
        prefs->tool_changing = true;
        testsupport::RecordingDriverOptions options;
        options.axes = QorControlFeed::kDrives;
        auto driver = std::make_unique<RecordingDriver>(options);
        // Taken before the move, which leaves driver null. The pointer is borrowed and is good
        // only as long as the controller keeps the driver.
        machine = driver.get();
        controller = std::make_unique<QorControlFeed>(*prefs, false, std::move(driver));
        controller->mustHome = false;
    }
    // The status message is global and outlives the fixture, so a message left here would be read
    // by the next test.
    ~ToolBoxChanges() override { g_status_message.set(nullptr); }

    QorControl& c() { return *controller; }
    std::string tableFile() const { return profile_.file("qorcontrol.tools"); }
    // Sets both directions of the link, entry to holder and holder to entry, as a finished load
    // would. It leaves tool_in_use alone and doesn't evict a tool already on the holder, so
    // callers pick free holders and set the tool in use themselves.
    void load(int index, int holder) {
        table.entries[index].holder = holder;
        table.entries[index].active = true;
        table.holder_tool[holder] = index;
    }
    // The mode (#1014) and index (#1013) of each run, in order.
    std::vector<std::pair<double, double>> modesAndIndexes() const {
        std::vector<std::pair<double, double>> out;
        for (const ScriptRun& run : scripts.runs) {
            out.emplace_back(run.variable(1014), run.variable(1013));
        }
        return out;
    }

    ToolBoxTable table;
    FakeScriptRunner scripts;
    RecordingDriver* machine = nullptr;
    std::unique_ptr<QorControl> controller;

  private:
    // Has to be declared before profileEnv_: members are built in declaration order, and the
    // environment variable is given this directory's path.
    testsupport::TempDir profile_;
    testsupport::ScopedEnv profileEnv_;
};

using ModeIndex = std::pair<double, double>;

TEST_F(ToolBoxChanges, SelectingTheToolOnItsHolderRunsNothing) {
    load(4, 2);
    EXPECT_TRUE(selectTool(table, &c(), 4));
    EXPECT_TRUE(scripts.runs.empty());
    EXPECT_EQ(table.tool_in_use, 4);
    // currentTool holds the holder number, 2, not the table index, 4.
    EXPECT_EQ(c().currentTool, 2);
    // tool_in_use went from -1 to 4, yet choosing a tool that is already loaded writes no table.
    EXPECT_FALSE(std::filesystem::exists(tableFile()));
}

// Tools 7 and 12 share holder 3, so the holder has to be emptied before 12 can go on: one unload
// run, then one load run.
TEST_F(ToolBoxChanges, AChangeUnloadsThenLoadsWithThePresets) {
    load(7, 3);
    table.tool_in_use = 7;
    ToolBoxEntry& next = table.entries[12];
    next.holder = 3;
    next.rest_pos = {100, 200, 30};
    next.spindle_speed = 80;
    next.spindle_dir = true;
    next.comp_r = 1.5;
    next.comp_h = 42;
    next.parameter = 9;
    std::strcpy(next.load_script, "c:/rack/load12.cnc");
    table.entries[7].rest_pos = {10, 20, 3};
    std::strcpy(table.entries[7].unload_script, "unload7.cnc");
    c().tools[3].offset = {1, 2, 3};
    // Moves X off zero so that #1020 has a value to carry; Y and Z stay at zero, as #1021 and
    // #1022 expect.
    c().axes[kAxisX]->position = 1000;
    PathPoint at = restingPathPoint();
    c().getPosition(at);
    c().relativeSpeed = 0.5;
    std::vector<double> overrideDuring;
    // The hook runs inside each program, the only time the temporary override can be seen; after
    // the change it is already back at 0.5.
    scripts.during = [&](QorControl& q) { overrideDuring.push_back(q.relativeSpeed); };

    ASSERT_TRUE(selectTool(table, &c(), 12));
    ASSERT_EQ(scripts.runs.size(), 2u);
    EXPECT_EQ(scripts.runs[0].path, "unload7.cnc");
    EXPECT_EQ(scripts.runs[1].path, "c:/rack/load12.cnc");
    // Each row gives a variable's value in the unload of 7 and in the load of 12. #1013 is the
    // tool the program handles and #1027 the other one, so they swap: 7 and 12, then 12 and 7.
    // #1024 to #1026 are the offsets of holder 3, the same for both.
    const struct {
        int number;
        double unload;
        double load;
    } presets[] = {
        {1010, 10, 100}, {1011, 20, 200}, {1012, 3, 30},  {1013, 7, 12}, {1014, 2, 3},       {1015, 3, 3},
        {1016, 0, 80},   {1017, 0, 1},    {1018, 0, 1.5}, {1019, 0, 42}, {1020, at.x, at.x}, {1021, 0, 0},
        {1022, 0, 0},    {1023, 0, 9},    {1024, 1, 1},   {1025, 2, 2},  {1026, 3, 3},       {1027, 12, 7},
    };
    for (const auto& p : presets) {
        EXPECT_EQ(scripts.runs[0].variable(p.number), p.unload) << "#" << p.number;
        EXPECT_EQ(scripts.runs[1].variable(p.number), p.load) << "#" << p.number;
    }
    // Guards the #1020 row: with a zero position it would also pass for a variable left at zero.
    EXPECT_NE(at.x, 0);
    EXPECT_EQ(overrideDuring, (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(c().relativeSpeed, 0.5);
    EXPECT_EQ(c().currentTool, 3);

    // Read back from disk, so these checks cover what was saved and not just the table in memory.
    // loadFile hands over a raw pointer, which the unique_ptr frees.
    std::unique_ptr<ToolBoxTable> saved(ToolBoxTable::loadFile(tableFile().c_str()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tool_in_use, 12);
    EXPECT_EQ(saved->holder_tool[3], 12);
    EXPECT_TRUE(saved->entries[12].active);
    EXPECT_FALSE(saved->entries[7].active);
}

// The unload of 7 comes first and fails, so tool 7 stays on its holder and in use, and the
// override has to be restored on this path too.
TEST_F(ToolBoxChanges, TheSpeedOverrideComesBackAfterAFailedChange) {
    load(7, 3);
    table.tool_in_use = 7;
    table.entries[12].holder = 3;
    c().relativeSpeed = 0.5;
    scripts.answer = ScriptResult::kFailed;
    EXPECT_FALSE(selectTool(table, &c(), 12));
    EXPECT_EQ(c().relativeSpeed, 0.5);
    EXPECT_EQ(table.tool_in_use, 7);
    EXPECT_EQ(table.holder_tool[3], 7);
}

TEST_F(ToolBoxChanges, UnloadAllEmptiesEveryHolderAndEnds) {
    // Index 0 is a real tool, so "no tool" has to be -1; a test for zero would skip this one.
    load(0, 1);
    load(20, 5);
    table.tool_in_use = 20;
    ASSERT_TRUE(unloadAll(table, &c()));
    // The tool in use, 20, goes first although 0 has the lower index and holder. Both run in mode
    // 0, unlike the 2 and 3 of an exchange.
    EXPECT_EQ(modesAndIndexes(), (std::vector<ModeIndex>{{0, 20}, {0, 0}}));
    EXPECT_EQ(table.loadedHolderCount(), 0);
    EXPECT_EQ(table.tool_in_use, -1);
    EXPECT_FALSE(table.entries[0].active || table.entries[20].active);
}

// The entry of tool 0 now points at holder 2, where tool 30 sits, while holder 1 still names tool
// 0. Holder 1 therefore never empties, and unloadAll has to give up instead of trying for ever.
TEST_F(ToolBoxChanges, UnloadAllWithAHolderEditedWhileLoadedEndsWithFalse) {
    load(0, 1);
    load(30, 2);
    table.tool_in_use = 0;
    table.entries[0].holder = 2;  // edited while tool 0 sits on holder 1
    EXPECT_FALSE(unloadAll(table, &c()));
    EXPECT_EQ(table.holder_tool[2], 30) << "another tool's holder is never cleared";
    EXPECT_EQ(table.holder_tool[1], 0);
}

TEST_F(ToolBoxChanges, AProgramThatCannotRunLeavesTheBookkeeping) {
    // No script is set on either entry, so the logged names are the default ones. The cases share
    // one table, which works only because each must leave it as it was.
    const struct {
        ScriptResult answer;
        bool load;  // a load onto an empty holder, else an unload of the tool in use
        const char* logged;
    } cases[] = {
        {ScriptResult::kCouldNotBuild, true, "Cannot execute tool routine load_tool.cnc !\n"},
        {ScriptResult::kCouldNotBuild, false, "Cannot execute tool routine unload_tool.cnc !\n"},
        {ScriptResult::kFailed, true, nullptr},
        {ScriptResult::kFailed, false, nullptr},
    };
    load(5, 1);
    table.tool_in_use = 5;
    table.entries[9].holder = 2;
    for (const auto& k : cases) {
        scripts.answer = k.answer;
        // Cleared for each case, or the message of a build failure would still be there when a
        // failed run expects none.
        g_status_message.set(nullptr);
        const bool done = k.load ? loadTool(table, &c(), 9, {}, false, -1) : unloadTool(table, &c(), -1);
        EXPECT_FALSE(done);
        EXPECT_EQ(table.tool_in_use, 5);
        EXPECT_EQ(table.holder_tool[1], 5);
        EXPECT_EQ(table.holder_tool[2], -1);
        EXPECT_TRUE(table.entries[5].active);
        EXPECT_FALSE(table.entries[9].active);
        auto status = g_status_message.get();
        if (k.logged) {
            EXPECT_THAT(log.text(), HasSubstr(k.logged));
            ASSERT_TRUE(status);
            // The status text leaves out the file name that the log line carries.
            EXPECT_EQ(*status, "Cannot execute tool routine !");
        } else {
            EXPECT_FALSE(status);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(tableFile()));
}

TEST_F(ToolBoxChanges, WithRotaryAxesTheQueueRunsEmptyAroundTheProgram) {
    table.entries[3].holder = 1;
    for (bool aAxis : {false, true}) {
        prefs->enable_a_axis = aAxis;
        c().splineInterpolator = true;
        // Cleared on each pass, so the counts below belong to this pass alone.
        machine->clearLog();
        size_t drainsBefore = 0;
        bool splineDuring = true;
        scripts.during = [&](QorControl& q) {
            // Counted while the program runs: with the A axis on, one wait comes before it and the
            // second after it, making 2 in total.
            drainsBefore = machine->callsOf(DriverCall::WaitQueueLevel).size();
            splineDuring = q.splineInterpolator;
        };
        ASSERT_TRUE(runToolRoutine(table, &c(), {}, 3, kLoadTool, -1));
        EXPECT_EQ(splineDuring, !aAxis);
        EXPECT_EQ(drainsBefore, aAxis ? 1u : 0u);
        EXPECT_EQ(machine->callsOf(DriverCall::WaitQueueLevel).size(), aAxis ? 2u : 0u);
        for (const auto& call : machine->callsOf(DriverCall::WaitQueueLevel)) {
            // Level 0 means waiting until the queue is empty, not merely short.
            EXPECT_EQ(call.value, 0);
        }
        EXPECT_TRUE(c().splineInterpolator);
    }
}

TEST_F(ToolBoxChanges, ApplyToolCopiesTheEntryIntoItsHolder) {
    // Spindle speed becomes an intensity in hundredths, capped at 1: 50 gives 0.5 and 250 gives
    // 1.0, while zero or less gives -1. A max_speed of 0 sets no limit of its own and 2000
    // applies. The height 42 reaches offset.z only in 3D mode.
    const struct {
        double spindleSpeed;
        double maxSpeed;
        bool mode3d;
        double intensity;
        double speedLimit;
        double offsetZ;
    } cases[] = {
        {250, 0, false, 1.0, 2000, 0},
        {50, 0, false, 0.5, 2000, 0},
        {0, 300, true, -1, 300, 42},
        {-5, 0, true, -1, 2000, 42},
    };
    ToolBoxEntry& entry = table.entries[11];
    entry.holder = 4;
    entry.comp_h = 42;
    entry.comp_r = 2.5;
    entry.spindle_dir = true;
    for (const auto& k : cases) {
        entry.spindle_speed = k.spindleSpeed;
        entry.max_speed = k.maxSpeed;
        prefs->enable_mode_3d = k.mode3d;
        // Reset for each case, or the last one would find the 42 written by the case before it and
        // pass without a copy.
        c().tools[4].offset.z = 0;
        ASSERT_TRUE(applyTool(table, &c(), 11));
        const ToolRecord& tool = c().tools[4];
        EXPECT_EQ(tool.intensity, k.intensity) << k.spindleSpeed;
        EXPECT_EQ(tool.speedLimit, k.speedLimit);
        EXPECT_EQ(tool.offset.z, k.offsetZ);
        EXPECT_EQ(tool.radius, 2.5);
        // The direction goes to the controller's current intensity channel, not to the tool
        // record.
        EXPECT_TRUE(c().intensityChannels[c().intensityChannel].spindleDefaultDirection);
    }
}

TEST_F(ToolBoxChanges, IndexesOutsideTheTableAndHoldersOutsideTheMachineAreRefused) {
    table.entries[6].holder = 0;
    // -1 and 95 are outside the table; 6 is a good index whose holder, 0, is refused, since
    // holders count from 1.
    for (int index : {-1, 95, 6}) {
        EXPECT_FALSE(applyTool(table, &c(), index)) << index;
    }
    for (int index : {-1, 95}) {
        EXPECT_FALSE(selectTool(table, &c(), index)) << index;
        EXPECT_FALSE(loadTool(table, &c(), index, {}, false, -1)) << index;
        EXPECT_FALSE(runToolRoutine(table, &c(), {}, index, kLoadTool, -1)) << index;
    }
    EXPECT_FALSE(applyTool(table, nullptr, 1));
    EXPECT_TRUE(scripts.runs.empty());
    EXPECT_EQ(table.tool_in_use, -1);
}

TEST_F(ToolBoxChanges, TheFactoryAppliesTheActiveToolsAndTheToolInUse) {
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    ToolBoxTable warehouse;
    warehouse.entries[2] = {};
    warehouse.entries[2].holder = 4;
    warehouse.entries[2].active = true;
    warehouse.entries[2].comp_r = 1.5;
    // Tool 8 is never marked active, so its radius can reach holder 2 only through tool_in_use,
    // while tool 2 gets to holder 4 by its active flag.
    warehouse.entries[8].holder = 2;
    warehouse.entries[8].comp_r = 0.75;
    warehouse.tool_in_use = 8;
    // The shared pointer refers to a local table, so the previous toolbox has to be put back
    // before this test returns. The checks in between are EXPECTs, which don't leave early.
    setCurrentToolbox(testsupport::unowned(&warehouse));
    for (bool use : {false, true}) {
        prefs->use_toolbox = use;
        // A new controller is made on each pass, so no radius carries over from one setting to the
        // other.
        std::unique_ptr<QorControl> made = createController(*prefs);
        EXPECT_EQ(made->tools[4].radius, use ? 1.5 : 0);
        EXPECT_EQ(made->tools[2].radius, use ? 0.75 : 0);
    }
    setCurrentToolbox(previous);
}

}  // namespace
