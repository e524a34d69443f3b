// The tool change commands over the recording controller: the worker's trace posted through the
// launcher (a change parks the head, a failed one moves nothing, a running controller is left alone),
// and under Xvfb the menu commands with the prompt robot answering: the numbers they refuse, the
// holder text, which tool an unload takes, forcing a tool, and the please-wait closed while the
// worker still changes tools.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/worker_threads.h"
#include "commands/tool_change_commands.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "dialogs/dialog_registry.h"
#include "tests/commands/command_test_helpers.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using testsupport::PromptStep;

constexpr int kTool7 = 1;   // warehouse index of tool 7
constexpr int kTool12 = 6;  // ... of tool 12

// A warehouse with tool 12 on holder 1 (in use) and tool 7 on holder 2.
void loadTwoHolders(ToolBoxTable& table) {
    table.entries[kTool12].holder = 1;
    table.entries[kTool7].holder = 2;
    table.entries[kTool12].active = table.entries[kTool7].active = true;
    table.holder_tool[1] = kTool12;
    table.holder_tool[2] = kTool7;
    table.tool_in_use = kTool12;
}

class ToolChangeFixture {
  protected:
    ToolChangeFixture() : previousTable_(currentToolbox()), table_(std::make_shared<ToolBoxTable>()) {
        setCurrentToolbox(table_);
        QorControlPrefs& prefs = *currentPrefs();
        prefs.use_toolbox = true;
        prefs.home_pos = {10, 20, 30};
        prefs.a_home_angle = 90;
        prefs.manual_speed = 200;
        controller().mustHome = false;
    }
    ~ToolChangeFixture() {
        testsupport::joinLastWorker();
        setCurrentToolbox(previousTable_);
    }
    testsupport::RecordingController& controller() { return harness_.controller(); }
    ToolBoxTable& table() { return *table_; }

    testsupport::CommandHarness harness_;
    testsupport::ScopedLog log_;
    std::shared_ptr<ToolBoxTable> previousTable_;
    std::shared_ptr<ToolBoxTable> table_;
};

class ToolChangeCmd : public testing::Test, protected ToolChangeFixture {
  protected:
    // Posts the worker through the launcher, as the commands do, and waits for its end.
    void runWorker(int index) {
        ASSERT_TRUE(requestThread(toolChangeThread, new int(index), false));
        testsupport::joinLastWorker();
    }
};

// Bare head, up to the home Z where the change left it at half the manual speed, then home in all six
// axes at the manual speed.
const std::vector<std::string> kParkTrace = {"selectTool 0", "moveToPoint 0 0 30 0 0 0 100",
                                             "moveToPoint 10 20 30 1.5708 0 0 200"};

TEST_F(ToolChangeCmd, ALoadTakesTheToolOnItsHolderAndParksAtHome) {
    runWorker(kTool12);

    // The empty holder's unload selects the bare head before the load takes holder 1.
    std::vector<std::string> expected = {"selectTool 0", "selectTool 1"};
    expected.insert(expected.end(), kParkTrace.begin(), kParkTrace.end());
    EXPECT_EQ(controller().trace(), expected);
    EXPECT_EQ(table().tool_in_use, kTool12);
    EXPECT_EQ(table().holder_tool[1], kTool12);
    EXPECT_FALSE(controller().running);
    EXPECT_TRUE(controller().autoToolZ);
}

TEST_F(ToolChangeCmd, AFailedChangeMovesNothingAndGivesTheControllerBack) {
    currentPrefs()->tool_changing = true;
    testsupport::FakeScriptRunner scripts;
    scripts.answer = ScriptResult::kFailed;

    runWorker(kTool12);

    ASSERT_EQ(scripts.runs.size(), 1u);
    for (const std::string& line : controller().trace()) {
        EXPECT_EQ(line.rfind("moveTo", 0), std::string::npos) << line;
    }
    EXPECT_EQ(table().tool_in_use, -1);
    EXPECT_FALSE(controller().running);
    EXPECT_TRUE(g_worker_finished.load());
}

TEST_F(ToolChangeCmd, ARunningControllerIsLeftAloneWithBothMarksSet) {
    controller().beginWork(controller().running);
    g_worker_started = false;

    runWorker(kTool12);

    EXPECT_TRUE(g_worker_started.load());
    EXPECT_TRUE(g_worker_finished.load());
    EXPECT_TRUE(controller().trace().empty());
    EXPECT_EQ(table().tool_in_use, -1);
    controller().endWork(controller().running);
}

TEST_F(ToolChangeCmd, TheHolderTextNamesEachLoadedHolderInOrder) {
    EXPECT_EQ(spindleToolText(), "");
    loadTwoHolders(table());
    EXPECT_EQ(spindleToolText(), "Sp1=T12 Sp2=T7 ");
    table().holder_tool[5] = 94;
    EXPECT_EQ(spindleToolText(), "Sp1=T12 Sp2=T7 Sp5=T100 ");
}

class ToolChangeCmdGui : public testsupport::GuiTest, protected ToolChangeFixture {
  protected:
    void TearDown() override { hideMessage(); }
    // The tool change file as the commands left it.
    static std::unique_ptr<ToolBoxTable> savedTable() {
        return std::unique_ptr<ToolBoxTable>(ToolBoxTable::loadFile(toolboxFilePath().c_str()));
    }
};

// The robot closes the please-wait when it sees it there; a quick change may hide it first.
const PromptStep kCloseWait{"message_dialog", PromptAnswer::Close};

TEST_F(ToolChangeCmdGui, NumbersAreTruncatedBeforeTheirRangeIsTested) {
    currentPrefs()->tool_changing = true;
    struct Case {
        void (*command)(GtkAction*, gpointer);
        const char* prompt;
        const char* answer;
    } cases[] = {
        {on_load_tool_nr_activate, "Change/Load Tool Number [] ?", "0"},
        {on_load_tool_nr_activate, "Change/Load Tool Number [] ?", "5.9"},
        {on_load_tool_nr_activate, "Change/Load Tool Number [] ?", "100"},
        {on_force_loaded_tool_activate, "Force Loaded Tool Number (0 = none) [] ?", "5.5"},
        {on_force_loaded_tool_activate, "Force Loaded Tool Number (0 = none) [] ?", "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        PromptRobot robot(
            {{"value_dialog", PromptAnswer::Value, c.answer}, {"message_dialog", PromptAnswer::Ok}});

        c.command(nullptr, nullptr);

        EXPECT_EQ(robot.transcript(),
                  (std::vector<std::string>{
                      "value_dialog \"" + std::string(c.prompt) + "\" [0.0000] -> value " + c.answer,
                      "message_dialog \"Invalid Tool Number.\" [stop] -> ok"}));
        EXPECT_TRUE(controller().trace().empty());
        EXPECT_EQ(table().tool_in_use, -1);
    }
    EXPECT_EQ(log_.text().find("Forcing"), std::string::npos);
}

TEST_F(ToolChangeCmdGui, LoadingTwelvePostsIndexSixAndSavesTheWarehouse) {
    PromptRobot robot({{"value_dialog", PromptAnswer::Value, "12.7"}, kCloseWait});

    on_load_tool_nr_activate(nullptr, nullptr);

    EXPECT_EQ(robot.transcript().at(0),
              "value_dialog \"Change/Load Tool Number [] ?\" [0.0000] -> value 12.7");
    EXPECT_EQ(table().tool_in_use, kTool12);
    const std::unique_ptr<ToolBoxTable> saved = savedTable();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tool_in_use, kTool12);
    EXPECT_EQ(saved->holder_tool[1], kTool12);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog));
}

TEST_F(ToolChangeCmdGui, AnUnloadAsksWhichToolOnlyWithTwoHoldersLoaded) {
    currentPrefs()->tool_changing = true;
    testsupport::FakeScriptRunner scripts;
    struct Case {
        const char* name;
        bool twoHolders;
        std::vector<PromptStep> script;
        int unloaded;  // the index whose unload program ran, -1 none
        const char* refusal;
    } cases[] = {
        {"one holder", false, {kCloseWait}, kTool12, nullptr},
        {"the tool in use",
         true,
         {{"value_dialog", PromptAnswer::Value, "12"}, kCloseWait},
         kTool12,
         nullptr},
        {"another holder's",
         true,
         {{"value_dialog", PromptAnswer::Value, "7.5"}, kCloseWait},
         kTool7,
         nullptr},
        {"on no holder",
         true,
         {{"value_dialog", PromptAnswer::Value, "20"}, {"message_dialog", PromptAnswer::Ok}},
         -1,
         "message_dialog \"Choosen tool is not loaded\" [stop] -> ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table() = ToolBoxTable();
        loadTwoHolders(table());
        if (!c.twoHolders) {
            table().holder_tool[2] = -1;
        }
        scripts.runs.clear();
        PromptRobot robot(c.script);

        on_unload_tool_in_use_activate(nullptr, nullptr);

        if (c.twoHolders) {
            EXPECT_EQ(robot.transcript().at(0),
                      "value_dialog \"Unload Tool Number [Sp1=T12 Sp2=T7 ] ?\" [12.0000] -> value " +
                          c.script[0].text);
        }
        if (c.refusal) {
            EXPECT_EQ(robot.transcript().at(1), c.refusal);
            EXPECT_TRUE(scripts.runs.empty());
            EXPECT_EQ(table().tool_in_use, kTool12);
            continue;
        }
        ASSERT_EQ(scripts.runs.size(), 1u) << transcriptOf(robot);
        EXPECT_EQ(scripts.runs[0].path, "unload_tool.cnc");
        EXPECT_EQ(scripts.runs[0].variable(1013), c.unloaded);
        EXPECT_EQ(table().holder_tool[table().entries[c.unloaded].holder], -1);
    }
}

TEST_F(ToolChangeCmdGui, ForcingNoToolMakesTheOtherHoldersToolTheOneInUse) {
    currentPrefs()->tool_changing = true;
    loadTwoHolders(table());
    PromptRobot robot({{"value_dialog", PromptAnswer::Value, "0"}, {"question_dialog", PromptAnswer::Yes}});

    on_force_loaded_tool_activate(nullptr, nullptr);

    EXPECT_EQ(
        robot.transcript(),
        (std::vector<std::string>{
            "value_dialog \"Force Loaded Tool Number (0 = none) [Sp1=T12 Sp2=T7 ] ?\" [12.0000] -> value 0",
            "question_dialog \"Please confirm if tool 0 is really loaded ?\" [question] -> yes"}));
    EXPECT_EQ(table().tool_in_use, kTool7);
    EXPECT_EQ(table().holder_tool[1], -1);
    EXPECT_NE(log_.text().find("WARNING: Forcing active tool to 0.\n"), std::string::npos) << log_.text();
    EXPECT_TRUE(controller().trace().empty());
    const std::unique_ptr<ToolBoxTable> saved = savedTable();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tool_in_use, kTool7);
}

// The worker's load program runs until the GUI has gone round a number of times after the
// please-wait was closed: more than the message window's own hiding runs.
struct HeldLoadProgram {
    std::atomic<bool> released{false};
    int passesLeft = 10;
};

gboolean releaseAfterPasses(gpointer data) {
    auto* held = static_cast<HeldLoadProgram*>(data);
    if (--held->passesLeft > 0) {
        return TRUE;
    }
    held->released = true;
    return FALSE;
}

// The operator closes the please-wait while the load program still runs. The command returns with
// the file holding the change.
TEST_F(ToolChangeCmdGui, AClosedPleaseWaitSavesTheWarehouseAfterTheChange) {
    currentPrefs()->tool_changing = true;
    HeldLoadProgram held;
    testsupport::FakeScriptRunner scripts;
    scripts.during = [&held](QorControl&) {
        while (!held.released) {
            std::this_thread::yield();
        }
    };
    showMessage("", true, false, false);
    hideMessage();
    const gulong onHide = g_signal_connect_swapped(
        g_message_dialog, "hide",
        G_CALLBACK(+[](HeldLoadProgram* program) { g_timeout_add(0, releaseAfterPasses, program); }), &held);
    PromptRobot robot({{"value_dialog", PromptAnswer::Value, "12"}, {"message_dialog", PromptAnswer::Close}});

    on_load_tool_nr_activate(nullptr, nullptr);

    const std::unique_ptr<ToolBoxTable> saved = savedTable();
    g_signal_handler_disconnect(g_message_dialog, onHide);
    EXPECT_TRUE(held.released) << "the command returned before the worker ended";
    EXPECT_TRUE(testsupport::pumpUntil([&held] { return held.released.load(); }));
    held.released = true;
    testsupport::joinLastWorker();
    EXPECT_TRUE(robot.done()) << transcriptOf(robot);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tool_in_use, kTool12);
    EXPECT_EQ(saved->holder_tool[1], kTool12);
    EXPECT_TRUE(saved->entries[kTool12].active);
}

}  // namespace
