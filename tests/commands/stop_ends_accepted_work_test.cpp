// A stop ends every command accepted before it: a client's tool or head command that waits on its thread
// for the window's work, or whose line the server holds behind another client's move, or that comes to an
// idle machine with a stop pending, is answered "ERROR: Emergency" and switches nothing on; and a stop
// that ends the command's own descent leaves its tool off. The real main window under Xvfb, bare and under
// openbox, over the simulated QorBUS-UDP machine, with the command server on loopback. Each instant is a
// hook's: the first moving tick of the work the command meets, where F4 is typed through the X server or
// a third client asks for the stop, the work held there until the stop is raised.
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/commands/one_work_fixture.h"

#include "control/controller_feed.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/gui/main_loop.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

// Named, not anonymous: the folder's test files share translation units.
namespace stopendsaccepted {

using namespace oneworkatatime;
using testsupport::Screen;

constexpr unsigned kHeadOutput = 12;
constexpr double kSlowStartMs = 200;

// The spindle tool, its start waited for after its output goes on.
void slowlyStartingSpindle(QorControl& c) {
    spindleTool(c);
    c.tools[kSpindleTool].startDelay = kSlowStartMs;
}

// The head, lowered by an output.
void headWithOutput(QorControl& c) {
    ToolRecord& head = c.tools[0];
    head.active = true;
    head.outputCount = 1;
    head.outputs[0] = int(kHeadOutput);
}

struct StoppedCommand {
    const char* name;
    void (*setUp)(QorControl&);
    const char* line;
    unsigned output;  // the one it switches on
    int selects;      // the tool it selects, or -1
    bool descends;    // it moves Z before it switches
};

const StoppedCommand kStoppedCommands[] = {
    {"SelectingASpindleTool", slowlyStartingSpindle, "selectTool 2", kSpindleOutput, kSpindleTool, false},
    {"EnablingAZTool", zToolSelected, "enableTool", kZToolOutput, -1, true},
    {"LoweringTheHead", headWithOutput, "headDown", kHeadOutput, -1, false},
};

void PrintTo(const StoppedCommand& command, std::ostream* out) {
    *out << command.name;
}

// How the stop meets the command.
enum class Meeting {
    BehindTheWindow,  // the lock holder's command waits for Execute's move; F4 at the move's first tick
    HeldThenF4,       // its line held behind another client's move; F4 at the move's first tick
    HeldThenStop,     // ... a third client's emergencyStop there
    StopPending,      // the machine idle, a client's emergencyStop asked before
    F4DuringDescent,  // F4 at the command's own first moving tick
};

const char* meetingName(Meeting meeting) {
    static const char* const kNames[] = {"waiting behind the window's work, then F4",
                                         "held behind a client's move, then F4",
                                         "held behind a client's move, then a client's stop",
                                         "the idle machine with a stop pending", "F4 during the descent"};
    return kNames[int(meeting)];
}

// What the run showed after the stop: the command's output switched on, moving ticks of threads other than
// the one whose tick the stop met, the tool state, where Z stands and the command's reply.
struct Outcome {
    int switchedOn = 0;
    int othersTicks = 0;
    int tool = 0;
    bool toolEnabled = false;
    double z = 0;
    bool typed = true;
    bool taken = true;
    std::string reply;
};

// On the machine's hooks, whatever thread calls them: counts after the stop, and makes the meeting's
// move at the first moving tick.
class StopRecorder {
  public:
    StopRecorder(QorControl& controller, unsigned output, std::function<void(Outcome&)> atFirstTick)
        : controller_(controller),
          output_(output),
          stopsBefore_(controller.stopsSoFar()),
          atFirstTick_(std::move(atFirstTick)) {}

    void onTick(const std::vector<int>& tick) {
        if (!moves(tick)) {
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopped() && std::this_thread::get_id() != firstMover_) {
                ++outcome_.othersTicks;
            }
            if (firstMover_ != std::thread::id()) {
                return;
            }
            firstMover_ = std::this_thread::get_id();
        }
        if (atFirstTick_) {
            atFirstTick_(outcome_);
        }
    }
    void onOutput(unsigned n, bool on) {
        if (on && n == output_ && stopped()) {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++outcome_.switchedOn;
        }
    }
    // Once the hooks are off.
    Outcome outcome() const { return outcome_; }

  private:
    bool stopped() { return controller_.stopsSoFar() != stopsBefore_; }

    QorControl& controller_;
    const unsigned output_;
    const uint64_t stopsBefore_;
    const std::function<void(Outcome&)> atFirstTick_;
    std::mutex mutex_;
    std::thread::id firstMover_;
    Outcome outcome_;
};

class StopEndsAcceptedWork : public OneWorkWindowTest, public testing::WithParamInterface<StoppedCommand> {
  protected:
    Outcome run(const StoppedCommand& command, Meeting meeting) {
        testsupport::FeedHarness harness(testsupport::HarnessMachine::Bus, tableMachine);
        QorControlFeed& controller = harness.controller();
        controller.mustHome = false;
        LoopbackServer remote(harness.prefs());
        EXPECT_TRUE(remote.loggedIn());
        command.setUp(controller);
        const std::unique_ptr<ctrltest::TestClient> other = remote.login();
        const std::unique_ptr<ctrltest::TestClient> stopper = remote.login();
        const EmergencyKey key(controller);
        const std::string line = std::string(command.line) + "\r\n";
        ctrltest::TestClient& client = remote.client();
        // The client whose line the command is.
        ctrltest::TestClient& asking =
            meeting == Meeting::HeldThenF4 || meeting == Meeting::HeldThenStop ? *other : client;
        auto typeF4 = [&key](Outcome& outcome) {
            const EmergencyKey::Typed typed = key.type(true);
            outcome.typed = typed.typed;
            outcome.taken = typed.taken;
        };
        std::function<void(Outcome&)> atFirstTick;
        if (meeting == Meeting::BehindTheWindow) {
            atFirstTick = [&](Outcome& outcome) {
                client.send(line);
                if (ctrltest::commandTaken()) {
                    typeF4(outcome);
                } else {
                    outcome.typed = false;
                }
            };
        } else if (meeting == Meeting::HeldThenF4 || meeting == Meeting::HeldThenStop) {
            // The reply to the line in front tells that the server holds the command's: one short send
            // arrives in one piece.
            atFirstTick = [&, meeting](Outcome& outcome) {
                other->send("isHoming\r\n" + line);
                other->line();
                if (meeting == Meeting::HeldThenF4) {
                    typeF4(outcome);
                } else {
                    stopper->ask("emergencyStop");
                }
            };
        } else if (meeting == Meeting::F4DuringDescent) {
            atFirstTick = typeF4;
        }
        testsupport::SimMachineDriver& machine = *harness.machine();
        StopRecorder watch(controller, command.output, atFirstTick);
        machine.setTickHook([&](size_t) { watch.onTick(machine.ticks().back()); });
        machine.setOutputHook([&watch](unsigned n, bool on) { watch.onOutput(n, on); });
        g_controller = &controller;
        std::string reply;
        {
            const testsupport::DrivePromptAnswerer operatorAnswers(false);
            reply = meet(meeting, controller, client, *stopper, line);
            if (&asking != &client) {
                reply = replyPumping(asking);
            }
            testsupport::joinLastWorker();
        }
        machine.setTickHook(nullptr);
        machine.setOutputHook(nullptr);
        g_controller = nullptr;
        Outcome outcome = watch.outcome();
        outcome.reply = reply;
        outcome.tool = controller.currentTool;
        outcome.toolEnabled = controller.toolEnabled;
        outcome.z = harness.position().z;
        return outcome;
    }

    // The work the command meets, from the GTK thread; the reply of the client's line.
    static std::string meet(Meeting meeting, QorControl& controller, ctrltest::TestClient& client,
                            ctrltest::TestClient& stopper, const std::string& line) {
        switch (meeting) {
            case Meeting::BehindTheWindow: {
                EXPECT_EQ(client.ask("lock"), "OK: Controller locked");
                const std::string tool = "tool" + std::to_string(controller.currentTool) + "_radiobutton";
                execute(tool.c_str(), "tool_off_radiobutton", true);
                break;
            }
            case Meeting::HeldThenF4:
            case Meeting::HeldThenStop:
                client.send("moveTo 500 500\r\n");
                EXPECT_EQ(replyPumping(client), kEmergency) << "the move the stop met";
                return "";
            case Meeting::StopPending:
                EXPECT_EQ(stopper.ask("emergencyStop"), "OK: Stop");
                client.send(line);
                break;
            case Meeting::F4DuringDescent:
                client.send(line);
                break;
        }
        return replyPumping(client);
    }
};

// Whichever way the stop meets the command, the command is answered "ERROR: Emergency", its output goes
// on no more after the stop, no other thread moves the machine after the tick the stop met, and a command
// the stop met before it ran has neither selected nor enabled a tool; a stop during the descent leaves the
// tool above its approach height, unplunged.
TEST_P(StopEndsAcceptedWork, NothingTheCommandAskedSwitchesOnAfterTheStop) {
    const StoppedCommand& command = GetParam();
    for (Screen screen : testsupport::kScreens) {
        ASSERT_TRUE(onScreen(screen)) << testsupport::screenName(screen);
        for (Meeting meeting : {Meeting::BehindTheWindow, Meeting::HeldThenF4, Meeting::HeldThenStop,
                                Meeting::StopPending, Meeting::F4DuringDescent}) {
            if (meeting == Meeting::F4DuringDescent && !command.descends) {
                continue;
            }
            SCOPED_TRACE(std::string(testsupport::screenName(screen)) + ", " + meetingName(meeting));
            const Outcome outcome = run(command, meeting);
            EXPECT_TRUE(outcome.typed) << "xdotool typed F4";
            EXPECT_TRUE(outcome.taken) << "the window raised the stop while the work was held";
            EXPECT_EQ(outcome.reply, kEmergency);
            EXPECT_EQ(outcome.switchedOn, 0) << "output " << command.output << " switched on after the stop";
            EXPECT_EQ(outcome.othersTicks, 0) << "moving ticks after the stop, of another thread";
            if (meeting == Meeting::F4DuringDescent) {
                EXPECT_GT(outcome.z, kZToolApproach) << "Z after the stopped descent";
            } else {
                EXPECT_NE(outcome.tool, command.selects) << "the tool selected";
                EXPECT_FALSE(outcome.toolEnabled);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, StopEndsAcceptedWork, testing::ValuesIn(kStoppedCommands),
                         [](const testing::TestParamInfo<StoppedCommand>& row) { return row.param.name; });

}  // namespace stopendsaccepted
