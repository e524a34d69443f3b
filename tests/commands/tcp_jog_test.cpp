// The tool-centre-point jog's controls on the real jog dialog under Xvfb: the toggle and its refusals,
// its label and reset on every entry into jog mode, the advance and retract buttons, the hook against
// the toggle from another thread, and the dialog's picture with TCP jog on.
#include "commands/tcp_jog.h"

#include "app/jog_display.h"
#include "config/toolbox_current.h"
#include "geometry/angles.h"
#include "tests/commands/jog_mode_fixture.h"
#include "tests/commands/tcp_jog_fixture.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/gui/saved_picture.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

namespace {

using jogtest::JogOperator;
using jogtest::jogWidget;
using jogtest::setActive;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;

// Tests run as a step handed to a JogOperator, which has to exist before clickJogButton enters jog
// mode. The step works the real widgets while the dialog is up and copies what it sees into
// locals, most of them checked once the call returns. TCP jog counts as on while the global chain
// pointer is not null, and at entry the chain file in the profile folder decides whether the
// toggle is offered. The chain and the current toolbox outlive a test, so TearDown clears both.
class TcpJogControlsGui : public jogtest::JogModeFixture {
  protected:
    void SetUp() override {
        JogModeFixture::SetUp();
        // Tool 1 gets the 100 mm that the tests use as the chain's H, and writeChain defaults to
        // the same tool number, so file and length belong together.
        controller().tools[1].offset.z = tcptest::kToolLength;
    }
    void TearDown() override {
        JogModeFixture::TearDown();
        tcptest::setJogTcpChain(nullptr, 0);
        setCurrentToolbox(nullptr);
    }
    void writeChain(int tool = 1) { tcptest::writeTiltingHead(harness_.folder(), tool); }
    static bool tcpOn() { return std::atomic_load(&g_jog_tcp_chain) != nullptr; }
    static bool shown(const char* name) { return GTK_WIDGET_VISIBLE(jogWidget(name)); }
    static bool active(const char* name) {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(jogWidget(name))) != FALSE;
    }
};

TEST_F(TcpJogControlsGui, TheToggleTurnsTcpJogOnOnlyWithAChainAndNoHeadTool) {
    const struct Case {
        const char* name;
        bool chainFile;
        int headTool;
        std::vector<std::string> transcript;
        bool on;
    } cases[] = {
        {"chain", true, 0, {}, true},
        {"no chain file", false, 0, {}, false},
        // The switch back to inactive runs the handler again, which refuses once more.
        {"head tool selected",
         true,
         2,
         {"message_dialog \"Please unselect the current tool before enabling TCP\" [stop] -> ok",
          "message_dialog \"Please unselect the current tool before enabling TCP\" [stop] -> ok"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case's chain file would turn the missing-file case into a successful one.
        std::filesystem::remove_all(harness_.folder() + "/qorcontrol_kinematics");
        if (c.chainFile) {
            writeChain();
        }
        // The refusal runs twice and needs two answers; in the other cases the empty transcript
        // proves that neither was used.
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}, {"message_dialog", PromptAnswer::Ok}});
        // Whichever way c.on goes, at least one of these starts out wrong, so a step that never
        // ran cannot pass.
        bool on = false, toggleActive = true, buttonsShown = true;
        JogOperator jogger({[&] {
            // Entry hides the toggle when there is no chain file, so it is shown by hand to reach
            // the handler's own refusal.
            gtk_widget_show(jogWidget("tcp_togglebutton"));
            controller().currentTool = c.headTool;
            setActive("tcp_togglebutton");
            on = tcpOn();
            toggleActive = active("tcp_togglebutton");
            buttonsShown = shown("tcp_adv_button") && shown("tcp_ret_button");
            controller().currentTool = 0;
            setActive("tcp_togglebutton", false);
        }});
        clickJogButton();
        EXPECT_EQ(robot.transcript(), c.transcript);
        EXPECT_EQ(on, c.on);
        EXPECT_EQ(toggleActive, c.on);
        EXPECT_EQ(buttonsShown, c.on);
    }
}

TEST_F(TcpJogControlsGui, EveryEntryLeavesTheToggleInactiveAndNamesTheWarehouseTool) {
    auto toolbox = std::make_shared<ToolBoxTable>();
    toolbox->tool_in_use = 1;
    toolbox->entries[1].comp_h = 100;
    // Both files stay in place for both cases, so the label depends on the toolbox setting and not
    // on which chain can be found.
    writeChain(1);
    writeChain(7);
    const struct Case {
        const char* name;
        bool useToolbox;
        const char* label;
    } cases[] = {
        {"head tool 1", false, " TCP "},
        {"warehouse tool 7", true, " T C P\n  T7\nH100.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        currentPrefs()->use_toolbox = c.useToolbox;
        setCurrentToolbox(c.useToolbox ? toolbox : nullptr);
        bool wasOn = false;
        {
            // The first run ends with TCP jog still on, which gives the second entry something to
            // reset; the block destroys its operator before the next one is set up.
            JogOperator first({[&] {
                setActive("tcp_togglebutton");
                wasOn = tcpOn();
            }});
            clickJogButton();
        }
        bool onAgain = true, toggleActive = true, toggleShown = false;
        std::string label;
        JogOperator second({[&] {
            onAgain = tcpOn();
            toggleActive = active("tcp_togglebutton");
            toggleShown = shown("tcp_togglebutton");
            label = gtk_button_get_label(GTK_BUTTON(jogWidget("tcp_togglebutton")));
        }});
        clickJogButton();
        EXPECT_TRUE(wasOn);
        EXPECT_FALSE(onAgain);
        EXPECT_FALSE(toggleActive);
        EXPECT_TRUE(toggleShown);
        EXPECT_EQ(label, c.label);
    }
}

TEST_F(TcpJogControlsGui, WithoutAChainFileEntryHidesTheToggleAndEndsTcpJog) {
    // TCP jog is switched on directly, because no chain file exists here for the toggle to load.
    // The entry then has a live chain to drop.
    tcptest::setJogTcpChain(tcptest::tiltingHead(), tcptest::kToolLength);
    bool on = true, toggleShown = true;
    JogOperator jogger({[&] {
        on = tcpOn();
        toggleShown = shown("tcp_togglebutton");
    }});
    clickJogButton();
    EXPECT_FALSE(on);
    EXPECT_FALSE(toggleShown);
}

// Continuous jog selected: the step is 2 mm along the tool axis, which with A at 90 degrees lies
// along X.
TEST_F(TcpJogControlsGui, AdvanceAndRetractStepAlongTheToolAxis) {
    writeChain();
    const struct Case {
        const char* button;
        double a;  // degrees
        point3d axis;
        const char* logLine;
    } cases[] = {
        {"tcp_adv_button", 0, {0, 0, -1}, "TCP tcp_adv_button +1: 0.000 0.000 -1.000 (dist=2.000)\n"},
        {"tcp_ret_button", 0, {0, 0, 1}, "TCP tcp_ret_button -1: 0.000 0.000 1.000 (dist=2.000)\n"},
        {"tcp_adv_button", 90, {1, 0, 0}, "TCP tcp_adv_button +1: 1.000 0.000 -0.000 (dist=2.000)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.a));
        PathPoint head = restingPathPoint();
        // The head's angle decides the axis: at A 0 the tool points down, so advancing is -Z and
        // retracting +Z; at 90 degrees it points along +X.
        head.a = radians(c.a);
        controller().setMachinePosition(head);
        PathPoint sent = restingPathPoint();
        JogOperator jogger({[&] {
            setActive("move_free_radiobutton");
            setActive("tcp_togglebutton");
            gtk_button_pressed(GTK_BUTTON(jogWidget(c.button)));
            sent = controller().seekTarget();
        }});
        // The log grows across cases; the search starts at this length so that an earlier line
        // cannot satisfy it.
        const size_t logged = log_.text().size();
        clickJogButton();
        // The move is sent as a unit direction in x, y and z with the distance in f, so a 2 mm
        // step along X is (1, 0, 0) and f 2. The tolerance takes up the rounding at 90 degrees,
        // which also shows as -0.000 in the expected log line.
        EXPECT_NEAR(sent.x, c.axis.x, 1e-9);
        EXPECT_NEAR(sent.y, c.axis.y, 1e-9);
        EXPECT_NEAR(sent.z, c.axis.z, 1e-9);
        EXPECT_EQ(sent.a, 0);
        EXPECT_EQ(sent.s, 0);
        EXPECT_EQ(sent.f, 2);
        EXPECT_NE(log_.text().find(c.logLine, logged), std::string::npos) << log_.text();
    }
}

// The chain a toggle drops must outlive the hook's call that still uses it.
TEST_F(TcpJogControlsGui, TheHookRunsWhileTheToggleReplacesTheChain) {
    writeChain();
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::thread hook([&] {
        while (!stop) {
            PathPoint target = restingPathPoint(), increment = restingPathPoint();
            // A non-zero A increment makes the tick a rotary one, the kind that is corrected
            // through the chain.
            target.a = increment.a = 0.001;
            tcpJogCorrection(target, increment);
            ++calls;
        }
    });
    int toggles = 0;
    JogOperator jogger({[&] {
        for (; toggles < 1000; ++toggles) {
            // Even counts switch on and odd ones off, so the chain is installed 500 times, dropped
            // 500 times, and ends off.
            setActive("tcp_togglebutton", toggles % 2 == 0);
        }
    }});
    clickJogButton();
    // The thread has to be joined before it goes out of scope, since destroying a joinable
    // std::thread terminates the process.
    stop = true;
    hook.join();
    EXPECT_EQ(toggles, 1000);
    EXPECT_GT(calls.load(), 0);
}

TEST_F(TcpJogControlsGui, TheDialogWithTcpJogOnScreenshot) {
    writeChain();
    const std::string path = testsupport::artifactPath("cmd_jog_tcp.png");
    std::filesystem::remove(path);
    JogOperator jogger({[&] {
        setActive("tcp_togglebutton");
        // A Z of -0.000001 printed plainly with three decimals would read -0.000.
        g_jog_tcp_tool_length = 1e-6;  // the tool point a hair below zero, as the chain's rounding leaves it
        updateJogCoordinates(false);   // as the refresh shows the tool point
        EXPECT_TRUE(testsupport::savePicture(g_jog_dialog, path));
        for (const char* axis : {"curr_x", "curr_y", "curr_z"}) {
            EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(jogWidget(axis))), std::string("0.000"))
                << axis << ": the chain's rounding shows no minus";
        }
    }});
    clickJogButton();
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
