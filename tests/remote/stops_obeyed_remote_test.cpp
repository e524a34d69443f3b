// A remote moveHome counts as accepted when the server takes the command, before its thread takes the
// machine: a stop asked between the two is the homing's to obey, not a stop it recovers from. The
// instant is held open by the operator's work, which holds the machine until the test lets it go; the
// command's thread waits for it meanwhile. The machine is the bus-homing tests' simulated one, X and
// Y on their switches, so that a homing which went on would run to its end.
#include "control/controller_use.h"
#include "tests/control/bus_homing_fixture.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class StopsObeyedRemoteBus : public bushoming::BusHomingTest {
  protected:
    StopsObeyedRemoteBus() {
        std::strcpy(prefs->server_username_a[0], "user1");
        std::strcpy(prefs->server_password_a[0], "secret1");
        build({kAxisX, kAxisY}).mustHome = false;
        g_controller = &c();
        runner_ = std::make_unique<ctrltest::ServerRunner>();
        client_ = runner_->login();
    }
    ~StopsObeyedRemoteBus() override {
        client_.reset();
        runner_.reset();
        g_controller = nullptr;
    }

    ctrltest::TestClient& client() { return *client_; }
    size_t movingTicks() {
        return size_t(std::count_if(m().ticks().begin(), m().ticks().end(), [](const std::vector<int>& tick) {
            return std::any_of(tick.begin(), tick.end(), [](int steps) { return steps != 0; });
        }));
    }

  private:
    std::unique_ptr<ctrltest::ServerRunner> runner_;
    std::unique_ptr<ctrltest::TestClient> client_;
};

TEST_F(StopsObeyedRemoteBus, AStopBetweenAMoveHomesAcceptanceAndItsHoldEndsTheHoming) {
    std::optional<ControllerUse> operatorsWork(std::in_place, ControllerHold::kWork);
    ASSERT_TRUE(*operatorsWork);
    ASSERT_TRUE(client().send("moveHome\r\n"));
    ASSERT_TRUE(ctrltest::commandTaken());
    const size_t moving = movingTicks();
    c().emergencyStop();
    operatorsWork.reset();
    EXPECT_EQ(client().line(), "ERROR: Emergency\r\n");
    const ControllerUse look;  // taken after the command's thread has let the machine go
    ASSERT_TRUE(look);
    EXPECT_EQ(movingTicks(), moving) << "no tick after the stop";
    EXPECT_TRUE(c().mustHome) << "homing stays forced";
    EXPECT_TRUE(c().stopRequested) << "the stop stays asked until a reset";
}

void switchedByOutput(ToolRecord& tool, unsigned output) {
    tool.active = true;
    tool.outputCount = 1;
    tool.outputs[0] = int(output);
}

// The tool and head commands too: a stop raised while the command waits for the machine ends it even
// when the stop is cleared (the operator's reset, the work letting go) before the command's thread takes
// the machine, so none of its outputs goes on.
TEST_F(StopsObeyedRemoteBus, AStopSinceAToolCommandsAcceptanceEndsItThoughClearedBeforeItRuns) {
    struct Row {
        const char* line;
        unsigned output;             // the one the command switches on
        void (*setUp)(QorControl&);  // the tool it switches
    };
    const Row rows[] = {
        {"selectTool 2", 5,
         [](QorControl& c) {
             ToolRecord& spindle = c.tools[2];
             spindle.active = spindle.hasStart = true;
             spindle.startOutput = 5;
             c.autoToolZ = true;
         }},
        {"enableTool", 6,
         [](QorControl& c) {
             switchedByOutput(c.tools[1], 6);
             c.currentTool = 1;
         }},
        {"headDown", 4, [](QorControl& c) { switchedByOutput(c.tools[0], 4); }},
    };
    for (const Row& row : rows) {
        row.setUp(c());
        std::vector<unsigned> switchedOn;
        m().setOutputHook([&switchedOn](unsigned n, bool on) {
            if (on) {
                switchedOn.push_back(n);
            }
        });
        std::optional<ControllerUse> operatorsWork(std::in_place, ControllerHold::kWork);
        ASSERT_TRUE(*operatorsWork);
        ASSERT_TRUE(client().send(std::string(row.line) + "\r\n"));
        ASSERT_TRUE(ctrltest::commandTaken());
        c().emergencyStop();
        c().reset();
        operatorsWork.reset();
        EXPECT_EQ(client().line(), "ERROR: Emergency\r\n") << row.line;
        const ControllerUse look;  // taken after the command's thread has let the machine go
        m().setOutputHook(nullptr);
        EXPECT_EQ(std::count(switchedOn.begin(), switchedOn.end(), row.output), 0) << row.line;
    }
}

}  // namespace
