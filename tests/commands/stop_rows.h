// What the rows of a stop that leaves nothing on share: a machine of its own for each row, the
// bus-drive controller on the simulated QorBUS-UDP card, its drives referenced (the stop switches the
// drives off and keeps their reference) or not (the stop resets the controller), published to the real
// main window, with the command server on loopback; what a row leaves on before its stop, and F4 typed
// at an instant of another thread's work. What is on is read from the card's outputs.
#pragma once

#include "tests/commands/one_work_fixture.h"

#include "control/controller_feed.h"
#include "tests/support/control/feed_harness.h"

#include <atomic>
#include <memory>
#include <string>

// Named, not anonymous: the folder's test files share translation units.
namespace stoprows {

using namespace oneworkatatime;

constexpr unsigned kDirectionOutput = 8;
constexpr unsigned kHeadOutput = 12;

// The spindle tool, its spindle's direction switched by an output of its own.
inline void spindleWithDirection(QorControl& c, double startDelayMs) {
    spindleTool(c);
    c.tools[kSpindleTool].startDelay = startDelayMs;
    c.intensityChannels[0].spindleDirectionOutput = int(kDirectionOutput);
}

// One machine of a row, published to the window, with a command server whose first client is logged in.
class RowMachine {
  public:
    explicit RowMachine(Drives drives)
        : harness_(testsupport::HarnessMachine::Bus, tableMachine), remote_(harness_.prefs()) {
        controller().mustHome = false;
        if (drives == Drives::Referenced) {
            referenceDrives(controller());
        }
    }
    ~RowMachine() {
        machine().setOutputHook(nullptr);
        machine().setTickHook(nullptr);
        g_controller = nullptr;
    }
    RowMachine(const RowMachine&) = delete;
    RowMachine& operator=(const RowMachine&) = delete;

    void publish() { g_controller = &controller(); }
    QorControlFeed& controller() { return harness_.controller(); }
    testsupport::SimMachineDriver& machine() { return *harness_.machine(); }
    LoopbackServer& remote() { return remote_; }

  private:
    testsupport::FeedHarness harness_;
    LoopbackServer remote_;
};

// F4 typed at an instant of another thread's work, and taken while that work was held there.
struct TypedF4 {
    std::atomic<bool> typed{false};
    std::atomic<bool> taken{false};

    void type(const EmergencyKey& key) {
        const EmergencyKey::Typed result = key.type(true);
        typed = result.typed;
        taken = result.taken;
    }
};

// Something the machine has on at rest, and the output that shows it.
struct LeftOn {
    const char* what;
    unsigned output;
    void (*switchOn)(QorControl& c);
};

const LeftOn kLeftOn[] = {
    {"the spindle on", kSpindleOutput,
     [](QorControl& c) {
         spindleWithDirection(c, 0);
         c.selectTool(kSpindleTool, true);
     }},
    {"a tool enabled", kZToolOutput,
     [](QorControl& c) {
         zToolSelected(c);
         c.enableTool(true);
     }},
    {"the head down", kHeadOutput,
     [](QorControl& c) {
         ToolRecord& head = c.tools[0];
         head.active = true;
         head.outputCount = 1;
         head.outputs[0] = int(kHeadOutput);
         c.headDown();
     }},
};

// Whatever a row may have left on.
inline bool anythingOn(testsupport::SimMachineDriver& machine) {
    for (unsigned output : {kSpindleOutput, kDirectionOutput, kZToolOutput, kHeadOutput}) {
        if (machine.output(output)) {
            return true;
        }
    }
    return false;
}

// F4 typed through the X server at a client's move's first moving tick, on the referenced machine: the
// stop switches the drives, the tools and the spindle off and keeps the tool selected.
inline void f4DuringAClientsMove(RowMachine& row, ctrltest::TestClient& client) {
    const EmergencyKey key(row.controller());
    TypedF4 f4;
    std::atomic<bool> first{true};
    row.machine().setTickHook([&](size_t) {
        if (first.exchange(false)) {
            f4.type(key);
        }
    });
    client.send("moveTo 500 500\r\n");
    EXPECT_EQ(replyPumping(client), kEmergency) << "the move the stop met";
    row.machine().setTickHook(nullptr);
    EXPECT_TRUE(f4.typed && f4.taken) << "F4 typed and taken during the move";
}

}  // namespace stoprows
