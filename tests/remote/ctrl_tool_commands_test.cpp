// The tool, head and intensity commands over a loopback client against the recording controller:
// what each line makes the controller do (its trace), the intensity in the operator's ranges, the
// warehouse's tool changes and the argument errors.
#include "config/toolbox_current.h"
#include "control/controller_use.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/remote_job_fixture.h"
#include "tests/support/remote/recording_gui_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

class RemoteToolCmd : public ctrltest::RemoteJobTest {
  protected:
    RemoteToolCmd() {
        previous_toolbox_ = currentToolbox();
        port_.setWorkHook([this](bool starting) {
            hooks_.push_back(std::string(starting ? "1" : "0") +
                             " running=" + std::to_string(int(controller_.running)));
            return true;
        });
    }
    ~RemoteToolCmd() override { setCurrentToolbox(previous_toolbox_); }

    // Sets the raw span and last value of the active intensity channel, or of the spindle channel.
    void setIntensityRaw(int channel, int minimum, int maximum, int last) {
        IntensityChannel& c = controller_.intensityChannels[channel];
        c.minIntensity = minimum;
        c.maxIntensity = maximum;
        c.lastValue = last;
    }

    testsupport::RecordingGuiPort port_;
    std::vector<std::string> hooks_;
    std::shared_ptr<ToolBoxTable> previous_toolbox_;
};

struct ToolCase {
    int selected;  // the controller's tool before the line
    const char* command;
    const char* reply;
    Trace trace;
};

TEST_F(RemoteToolCmd, EachLineMakesItsToolCalls) {
    const ToolCase cases[] = {
        {0, "selectTool 2", "OK: Tool 2", {"selectTool 2"}},
        {0, "selectTool", "ERROR: No Tool", {}},
        {0, "enableTool", "ERROR: Tool not selected", {}},
        {0, "disableTool", "ERROR: Tool not selected", {}},
        {3, "enableTool", "OK: Tool enabled", {"enableTool 0"}},
        {3, "disableTool", "OK: Tool disabled", {"disableTool 0"}},
        {3, "getSelectedTool", "OK: Tool 3 selected", {}},
        {0, "setToolOrientation 90", "OK: Orientation 90.000000", {"positionCAxis 1.5708"}},
        {0, "setToolOrientation", "ERROR: No Angle", {}},
        {0, "setToolOrientation nan", "ERROR: No Angle", {}},
        {0, "headUp", "OK: Head Up", {"headUp"}},
        {0, "headDown", "OK: Head Down", {"headDown"}},
        {0, "headStatus", "OK: Head Status = Up", {}},  // no head output
    };
    for (const ToolCase& c : cases) {
        controller_.currentTool = c.selected;
        controller_.clearTrace();
        EXPECT_EQ(ask(c.command), c.reply) << c.command;
        EXPECT_EQ(controller_.trace(), c.trace) << c.command;
    }
}

// The head and tool commands run as moves do: the machine taken for work and marked running around them.
TEST_F(RemoteToolCmd, EachMovingLineRunsAsAMove) {
    controller_.currentTool = 3;
    for (const char* command :
         {"selectTool 2", "enableTool", "disableTool", "setToolOrientation 90", "headUp", "headDown"}) {
        hooks_.clear();
        EXPECT_EQ(ask(command).substr(0, 3), "OK:") << command;
        EXPECT_EQ(hooks_, (std::vector<std::string>{"1 running=1", "0 running=1"})) << command;
        EXPECT_FALSE(controller_.running) << command;
    }
}

// While other work holds the machine and runs (the operator's job), the lock holder's command passes the
// busy check that refuses another client's, and waits for the machine: the work lets it go only once the
// command's thread has asked for it and been refused, and no call of the command comes before.
TEST_F(RemoteToolCmd, TheLockHoldersCommandWaitsForTheRunningWork) {
    ASSERT_EQ(ask("lock"), "OK: Controller locked");
    ctrltest::TestClient other(server().boundPort());
    other.welcome();
    ASSERT_EQ(other.ask("USER user1 secret1"), "OK: Welcome");
    std::atomic<bool> workHeld{false};
    std::atomic<bool> ranBesideTheWork{false};
    controller_.onCall = [&] {
        if (workHeld) {
            ranBesideTheWork = true;
        }
    };
    {
        const ControllerUse work(ControllerHold::kWork);
        ASSERT_TRUE(work);
        workHeld = true;
        controller_.beginWork(controller_.running);
        EXPECT_EQ(other.ask("selectTool 3"), "ERROR: Controller is running");
        const unsigned refused = workGuardsRefused();
        ASSERT_TRUE(client().send("selectTool 2\r\n"));
        EXPECT_TRUE(ctrltest::waitUntil([&] { return workGuardsRefused() != refused || ranBesideTheWork; }));
        EXPECT_FALSE(ranBesideTheWork) << "ran beside the work";
        controller_.endWork(controller_.running);
        workHeld = false;
    }
    EXPECT_EQ(client().line(), "OK: Tool 2\r\n");
    EXPECT_EQ(controller_.trace(), Trace{"selectTool 2"});
}

TEST_F(RemoteToolCmd, AStopDuringTheOperationRepliesEmergency) {
    controller_.stopAfterCalls = 1;
    EXPECT_EQ(ask("headDown"), "ERROR: Emergency");
    EXPECT_EQ(controller_.trace(), Trace{"headDown"});
}

TEST_F(RemoteToolCmd, HeadStatusReadsTheHeadOutputBack) {
    ToolRecord& head = controller_.tools[0];
    head.active = true;
    head.outputCount = 1;
    head.outputs[0] = 4;
    EXPECT_EQ(ask("headStatus"), "OK: Head Status = Up");
    controller_.recordingDriver().writeOutput(4, true);
    EXPECT_EQ(ask("headStatus"), "OK: Head Status = Down");
}

TEST_F(RemoteToolCmd, IntensityInfoFromThePreferences) {
    EXPECT_EQ(ask("getToolIntensityInfo"), "OK: {\"range_min\": 0, \"range_max\": 0, \"label\":\"-\" }");
    prefs_->enable_intensity = true;
    prefs_->intensity_min_lim = 5;
    prefs_->intensity_range = 200;
    std::strcpy(prefs_->intensity_label, "Laser \"A\" power, in watts per square millimetre");
    EXPECT_EQ(
        ask("getToolIntensityInfo"),
        "OK: {\"range_min\":5, \"range_max\":200, \"label\":\"Laser 'A' power, in watts per square mil\" }");
}

struct IntensityCase {
    const char* name;
    int channel;  // the active intensity channel
    int minimum;  // its raw span
    int maximum;
    int last;      // its last raw value
    double scale;  // the controller's intensity scale
    const char* reply;
};

TEST_F(RemoteToolCmd, IntensityInTheOperatorsRange) {
    prefs_->intensity_range = 100;
    prefs_->sp2_intensity_range = 40;
    prefs_->intensity_range2 = 0;  // counts as 1
    SecondIntensityChannel& aux = controller_.intensity2Channels[0];
    aux.minIntensity = 0;
    aux.maxIntensity = 1000;
    aux.lastValue = 500;
    const IntensityCase cases[] = {
        {"quarter", 0, 0, 1000, 250, 1, "OK: Intensity=25.000 Aux= 0.500"},
        {"offset span", 0, 200, 1200, 700, 1, "OK: Intensity=50.000 Aux= 0.500"},
        {"scaled", 0, 0, 1000, 250, 0.5, "OK: Intensity=50.000 Aux= 0.500"},
        {"second spindle", 1, 0, 1000, 250, 1, "OK: Intensity=10.000 Aux= 0.500"},
        {"no span", 0, 300, 300, 300, 1, "OK: Intensity= 0.000 Aux= 0.500"},
        {"never written", 0, 0, 1000, -1, 1, "OK: Intensity= 0.000 Aux= 0.500"},
    };
    for (const IntensityCase& c : cases) {
        controller_.intensityChannel = c.channel;
        controller_.intensityScale = c.scale;
        setIntensityRaw(c.channel, c.minimum, c.maximum, c.last);
        EXPECT_EQ(ask("getToolIntensity"), c.reply) << c.name;
    }
}

TEST_F(RemoteToolCmd, SetIntensityAndSpindle) {
    prefs_->intensity_range = 200;
    prefs_->sp2_intensity_range = 50;
    prefs_->intensity_range2 = 400;
    const std::pair<const char*, Trace> cases[] = {
        {"setToolIntensity 50", {"setToolIntensity 0.25"}},
        {"setToolIntensity 50 100", {"setToolIntensity 0.25", "setSpindleSpeed 0.25"}},
        {"setToolIntensity 50 nan", {"setToolIntensity 0.25"}},
    };
    for (const auto& [command, trace] : cases) {
        controller_.clearTrace();
        EXPECT_EQ(ask(command), "OK") << command;
        EXPECT_EQ(controller_.trace(), trace) << command;
    }
    controller_.intensityChannel = 1;
    controller_.clearTrace();
    EXPECT_EQ(ask("setToolIntensity 25"), "OK");
    EXPECT_EQ(controller_.trace(), Trace{"setToolIntensity 0.5"});
    controller_.clearTrace();
    EXPECT_EQ(ask("setToolIntensity"), "ERROR: No Intenity value");
    EXPECT_EQ(ask("setToolIntensity inf 3"), "ERROR: No Intenity value");
    EXPECT_TRUE(controller_.trace().empty());
}

// Beside a move the server writes no channel the moving thread rewrites: it asks, and the controller
// applies the latest request at its own next hand-over, once.
TEST_F(RemoteToolCmd, BesideAMoveTheIntensityIsHandedOver) {
    prefs_->intensity_range = 200;
    prefs_->intensity_range2 = 400;
    controller_.beginWork(controller_.running);
    controller_.clearTrace();
    EXPECT_EQ(ask("setToolIntensity 20"), "OK");
    EXPECT_EQ(ask("setToolIntensity 50 100"), "OK");
    EXPECT_TRUE(controller_.trace().empty());
    controller_.handOver();
    EXPECT_EQ(controller_.trace(), (Trace{"setToolIntensity 0.25", "setSpindleSpeed 0.25"}));
    controller_.clearTrace();
    controller_.handOver();
    EXPECT_TRUE(controller_.trace().empty());
}

TEST_F(RemoteToolCmd, WarehouseSwitchedOffAnswersBeforeTheNumber) {
    setCurrentToolbox(std::make_shared<ToolBoxTable>());
    for (const char* command : {"loadTool", "loadTool 7", "loadTool 100"}) {
        EXPECT_EQ(ask(command), "ERROR: Toolbox disabled") << command;
    }
    prefs_->use_toolbox = true;
    EXPECT_EQ(ask("loadTool 7"), "ERROR: Toolbox disabled");  // tool changing is off
    EXPECT_EQ(ask("getLoadedTool"), "OK: Tool 0 loaded");
    EXPECT_TRUE(controller_.trace().empty());
}

TEST_F(RemoteToolCmd, LoadsAWarehouseTool) {
    prefs_->use_toolbox = true;
    prefs_->tool_changing = true;
    auto toolbox = std::make_shared<ToolBoxTable>();
    toolbox->entries[1].holder = 2;
    toolbox->holder_tool[2] = 1;  // tool 7 waits on holder 2
    setCurrentToolbox(toolbox);
    for (const char* command : {"loadTool", "loadTool 5", "loadTool 100", "loadTool -7"}) {
        EXPECT_EQ(ask(command), "ERROR: Invalid tool number") << command;
    }
    EXPECT_TRUE(hooks_.empty());
    EXPECT_EQ(ask("loadTool 7"), "OK: Tool 7 loaded");
    EXPECT_EQ(controller_.trace(), Trace{"selectTool 2"});
    EXPECT_EQ(hooks_, (std::vector<std::string>{"1 running=1", "0 running=1"}));
    EXPECT_FALSE(controller_.running);
    EXPECT_EQ(ask("getLoadedTool"), "OK: Tool 7 loaded");
}

}  // namespace
