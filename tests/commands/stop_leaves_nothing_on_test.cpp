// A stop leaves nothing on: the real main window under Xvfb over the simulated QorBUS-UDP machine, its
// drives referenced (the stop switches the drives off and keeps their reference) or not (the stop resets
// the controller), with the command server on loopback; what is on is read from the card's outputs.
// F4 typed through the X server as a spindle's start output goes on, with its start delay still to run,
// leaves the spindle and its direction off whoever started it; and after a stop, a client's command
// that switches something off still switches it off.
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/commands/stop_rows.h"

#include <atomic>
#include <memory>
#include <ostream>
#include <string>

// Named, not anonymous: the folder's test files share translation units.
namespace stopleavesnothingon {

using namespace stoprows;

// Who switches the spindle on; each returns once the work has ended, with the client's reply when a
// client asked.
struct SpindleStart {
    const char* name;
    std::string (*start)(ctrltest::TestClient& client);
    const char* reply;
};

const SpindleStart kSpindleStarts[] = {
    {"AClientsToolChange",
     [](ctrltest::TestClient& client) {
         client.send("selectTool 2\r\n");
         return replyPumping(client);
     },
     kEmergency},
    {"TheWindowsExecuteWithAToolChange",
     [](ctrltest::TestClient&) {
         execute("tool2_radiobutton", "tool_off_radiobutton", false);
         return std::string();
     },
     ""},
    {"AJobsSpindleTool",
     [](ctrltest::TestClient&) {
         startJob();
         return std::string();
     },
     ""},
};

void PrintTo(const SpindleStart& start, std::ostream* out) {
    *out << start.name;
}

class StopLeavesNothingOn : public OneWorkWindowTest, public testing::WithParamInterface<SpindleStart> {};

// A delay under 300 ms makes no stop test of its own; a longer one does at each of its slices.
TEST_P(StopLeavesNothingOn, F4AtTheSpindlesStartLeavesItAndItsDirectionOff) {
    ASSERT_TRUE(onScreen(testsupport::Screen::Bare));
    for (Drives drives : {Drives::Referenced, Drives::NotReferenced}) {
        for (double startDelayMs : {200.0, 400.0}) {
            SCOPED_TRACE(std::string(drivesName(drives)) + ", start delay " +
                         std::to_string(int(startDelayMs)));
            RowMachine row(drives);
            QorControlFeed& controller = row.controller();
            spindleWithDirection(controller, startDelayMs);
            const EmergencyKey key(controller);
            const uint64_t stopsBefore = controller.stopsSoFar();
            TypedF4 f4;
            std::atomic<int> switchedOnAfter{0};
            row.machine().setOutputHook([&](unsigned n, bool on) {
                if (on && controller.stopsSoFar() != stopsBefore) {
                    ++switchedOnAfter;
                } else if (on && n == kSpindleOutput) {
                    f4.type(key);
                }
            });
            row.publish();
            std::string reply;
            {
                const testsupport::DrivePromptAnswerer operatorAnswers(false);
                reply = GetParam().start(row.remote().client());
                testsupport::joinLastWorker();
            }
            ASSERT_TRUE(f4.typed) << "the spindle's start output never went on";
            EXPECT_TRUE(f4.taken) << "the window raised the stop while the start was held";
            EXPECT_EQ(reply, GetParam().reply);
            EXPECT_FALSE(row.machine().output(kSpindleOutput)) << "the spindle left running";
            EXPECT_FALSE(row.machine().output(kDirectionOutput)) << "its direction left on";
            EXPECT_EQ(switchedOnAfter, 0) << "outputs switched on after the stop";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, StopLeavesNothingOn, testing::ValuesIn(kSpindleStarts),
                         [](const testing::TestParamInfo<SpindleStart>& row) { return row.param.name; });

// A client's command that switches off what the machine has on.
struct OffCommand {
    const char* line;
    const LeftOn& leftOn;
};

const OffCommand kOffCommands[] = {
    {"selectTool 0", kLeftOn[0]},
    {"disableTool", kLeftOn[1]},
    {"headUp", kLeftOn[2]},
};

// How the stop came before the command.
enum class EarlierStop {
    ServedOnTheIdleMachine,  // another client's emergencyStop
    F4DuringAClientsMove,    // typed at the move's first moving tick
};

const char* earlierStopName(EarlierStop stop) {
    return stop == EarlierStop::ServedOnTheIdleMachine ? "a client's stop on the idle machine"
                                                       : "F4 during a client's move";
}

// The stop, on the referenced machine.
void stopBefore(EarlierStop stop, RowMachine& row) {
    std::unique_ptr<ctrltest::TestClient> other = row.remote().login();
    ASSERT_TRUE(other);
    if (stop == EarlierStop::ServedOnTheIdleMachine) {
        EXPECT_EQ(other->ask("emergencyStop"), "OK: Stop");
    } else {
        f4DuringAClientsMove(row, *other);
    }
}

// The stop refuses the command ("ERROR: Emergency") but not what it switches off.
TEST_F(StopLeavesNothingOn, AfterAStopAClientsCommandStillSwitchesOff) {
    ASSERT_TRUE(onScreen(testsupport::Screen::Bare));
    for (const OffCommand& command : kOffCommands) {
        for (EarlierStop stop : {EarlierStop::ServedOnTheIdleMachine, EarlierStop::F4DuringAClientsMove}) {
            SCOPED_TRACE(std::string(command.line) + " after " + earlierStopName(stop));
            RowMachine row(Drives::Referenced);
            command.leftOn.switchOn(row.controller());
            ASSERT_TRUE(row.machine().output(command.leftOn.output));
            row.publish();
            const testsupport::DrivePromptAnswerer operatorAnswers(false);
            stopBefore(stop, row);
            ctrltest::TestClient& client = row.remote().client();
            client.send(std::string(command.line) + "\r\n");
            EXPECT_EQ(replyPumping(client), kEmergency);
            EXPECT_FALSE(row.machine().output(command.leftOn.output)) << "left on";
        }
    }
}

}  // namespace stopleavesnothingon
