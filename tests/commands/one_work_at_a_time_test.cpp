// The machine does one piece of work at a time, whichever of the operator's commands starts it: the
// real main window under Xvfb, bare and under openbox, over the bus-drive controller on the simulated
// QorBUS-UDP machine, with the command server on loopback. At the command's first change of the
// machine (its first moving tick, or its spindle switched on: the card's hooks, on whatever thread
// makes it) a client asks for a move and a tool, or the operator types F4 through the X server, the
// work held there until the window has taken it; no timing decides where. And the other way round:
// at the first moving tick of a client's command that moves or switches the machine, the operator
// presses Execute and starts the job (on the GTK thread, which pumps while the test waits for the
// client's reply), or types F4.
#include "tests/commands/machine_held_elsewhere.h"
#include "tests/commands/one_work_fixture.h"

#include "app/start_options.h"
#include "app/worker_threads.h"
#include "commands/material_thickness.h"
#include "control/controller_feed.h"
#include "control/controller_use.h"
#include "jobs/polyline.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/gui/gtk_step_beside.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace oneworkatatime {

constexpr double kParkLiftMm = 10;  // the second head's park script lifts Z this much
constexpr int kSpareDrive = 7;      // X2's, so it steps no other axis's drive
constexpr int kGantrySlaveDrive = 6;
constexpr int64_t kGantryOutOfLine = 2000;  // steps the slave stands behind X

// What happens at the command's first change of the machine.
enum class Play {
    Alone,      // nothing: the heights the command reaches by itself
    Remote,     // a client asks for a move, then for the bare head
    Emergency,  // the operator types F4
    Stop,       // a client's emergency stop, asked from a thread of its own while the work waits for it
    Busy,       // nothing, but another thread held the machine for work before the command began
    Operator,   // the operator presses Execute in the manual controls, then starts the job
};

const char* playName(Play play) {
    static const char* const kNames[] = {
        "alone",           "a client's move and tool", "F4",
        "a client's stop", "the machine busy",         "Execute and the job's start"};
    return kNames[int(play)];
}

// The moving ticks of a run, on whatever thread pushes them, and the play at the command's first
// change of the machine: its first moving tick, or the watched output switched on.
class WorkWatch {
  public:
    WorkWatch(Play play, QorControl& controller, ctrltest::TestClient& client, int watchedOutput)
        : play_(play),
          controller_(controller),
          client_(client),
          watchedOutput_(watchedOutput),
          emergencyKey_(controller) {}

    // On the pushing thread, after each tick has moved the drives.
    void onTick(const std::vector<int>& tick, int64_t z) {
        if (!moves(tick)) {
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            movers_.push_back(std::this_thread::get_id());
            zAfter_.push_back(z);
        }
        if (watchedOutput_ < 0) {
            reachInstant();
        }
    }
    // On the writing thread.
    void onOutput(unsigned n, bool on) {
        if (on && int(n) == watchedOutput_) {
            reachInstant();
        }
    }

    // Read once the run has ended: the threads that pushed moving ticks, and how many of those ticks the
    // window's own thread pushed.
    size_t movingThreads() const { return std::set<std::thread::id>(movers_.begin(), movers_.end()).size(); }
    size_t windowThreadTicks() const {
        size_t count = 0;
        for (const std::thread::id& mover : movers_) {
            count += mover == windowThread_ ? 1 : 0;
        }
        return count;
    }
    size_t movingTicks() const { return movers_.size(); }
    size_t movingTicksAfterInstant() const { return reached_ ? movers_.size() - ticksAtInstant_ : 0; }
    // Where Z came to rest or turned, in drive steps.
    std::vector<int64_t> heights(int64_t zStart) const {
        std::vector<int64_t> reached;
        int64_t before = zStart;
        for (size_t i = 0; i < zAfter_.size(); ++i) {
            const int64_t step = zAfter_[i] - before;
            const int64_t next = i + 1 < zAfter_.size() ? zAfter_[i + 1] - zAfter_[i] : 0;
            if (step != 0 && (next == 0 || (next > 0) != (step > 0))) {
                reached.push_back(zAfter_[i]);
            }
            before = zAfter_[i];
        }
        return reached;
    }

    std::string moveReply;
    std::string toolReply;
    bool typed = false;
    bool takenWhileHeld = false;
    bool operatorTaken = false;  // both of the operator's commands ran while the work was held

  private:
    void reachInstant() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (reached_) {
                return;
            }
            reached_ = true;
            ticksAtInstant_ = movers_.size();
        }
        if (play_ == Play::Remote) {
            moveReply = client_.ask("moveTo 200 100");
            toolReply = client_.ask("selectTool 0");
        } else if (play_ == Play::Stop) {
            std::thread([this] { controller_.emergencyStop(); }).join();
        } else if (play_ == Play::Operator) {
            operatorTaken =
                testsupport::runGtkStepBeside(pressExecute) && testsupport::runGtkStepBeside(pressStart);
        } else if (play_ == Play::Emergency) {
            // The window's own thread, held here, could never take the key.
            const EmergencyKey::Typed key = emergencyKey_.type(std::this_thread::get_id() != windowThread_);
            typed = key.typed;
            takenWhileHeld = key.taken;
        }
    }

    const Play play_;
    QorControl& controller_;
    ctrltest::TestClient& client_;
    const int watchedOutput_;
    const EmergencyKey emergencyKey_;
    const std::thread::id windowThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::vector<std::thread::id> movers_;
    std::vector<int64_t> zAfter_;
    bool reached_ = false;
    size_t ticksAtInstant_ = 0;
};

// ... with the camera, whose working height is 10 mm, looking for targets drawn with tool 5.
void cameraMachine(QorControlPrefs& p) {
    tableMachine(p);
    p.target_location_enabled = true;
    p.target_location_working_z = 10;
}

// ... with the material's thickness measured at its start point.
void measuringMachine(QorControlPrefs& p) {
    tableMachine(p);
    p.mat_thick_measuring_enabled = true;
}

// The head stands at the machine's home (Z 30) and a tool change in 3-D lifts it to the home Z: one
// 15 mm higher.
void homeZAbove(QorControl&) {
    currentPrefs()->home_pos.z = kHomeZ + 15;
}

void zToolOn(QorControl& c) {
    zToolSelected(c);
    c.toolEnabled = true;
}

// Into jog mode from the toolbar and out again at once, as the operator closes the dialog.
void jogInAndOut() {
    const jogtest::JogOperator closesTheDialog({});
    gtk_button_clicked(GTK_BUTTON(gtk_bin_get_child(GTK_BIN(lookup_widget(g_main_window, "jog_button")))));
}

// The targets of a job it has none of: the camera goes to its height, and finds nothing to look at.
void locateTargets() {
    cutJob(kZTool);
    activate("locate_targets");
}

// A probe that touches the material 4 mm below where the head stands, and measures nothing there.
int touchingProbe(QorControl& controller, int, point3d*, double*) {
    PathPoint head;
    controller.getPosition(head);
    controller.moveTo({head.x, head.y, head.z - 4}, 50);
    return 0;
}

void measureThickness() {
    const MaterialThicknessRoutine routine = std::exchange(g_material_thickness_routine, touchingProbe);
    activate("auto_measure_material_thickness");
    g_material_thickness_routine = routine;
}

struct WindowCommand {
    const char* name;
    void (*machine)(QorControlPrefs&);
    void (*setUp)(QorControl&);  // the controller, before the command
    void (*run)();               // the operator's command; returns once its work has ended
    int watchedOutput = -1;      // the first change of the machine: this output on (none: a moving tick)
};

const WindowCommand kCommands[] = {
    {"ExecuteWithAToolChangeIn3D", tableMachine, homeZAbove,
     [] { execute("tool2_radiobutton", "tool_off_radiobutton", true); }},
    {"ExecuteWithTheToolOn", tableMachine, zToolSelected,
     [] { execute("tool1_radiobutton", "tool_on_radiobutton", false); }},
    {"ExecuteWithAPulse", tableMachine, zToolSelected,
     [] { execute("tool1_radiobutton", "tool_pulse_radiobutton", false); }},
    {"LocateTargets", cameraMachine, nullptr, locateTargets},
    {"LeavingJogWithAHeadTool", tableMachine, zToolOn, jogInAndOut},
    {"MeasuringWithAToolLeftSelected", measuringMachine, zToolOn, measureThickness},
    {"StartingADrawingWithASpindleTool", tableMachine, spindleToolSelected, startJob, int(kSpindleOutput)},
};

// A row in GoogleTest's messages.
void PrintTo(const WindowCommand& command, std::ostream* out) {
    *out << command.name;
}

// ... with the orientation axis C.
void orientingMachine(QorControlPrefs& p) {
    tableMachine(p);
    p.enable_orient = true;
}

// The second head's X2 beside X, the second head the active one: a reset puts the first back, parking
// the second with its script before.
void secondHeadActive(QorControl& c) {
    QorControlAxis& x2 = *c.axes[kAxisX2];
    x2.enabled = true;
    x2.drive = kSpareDrive;
    c.swapHeads();
    std::strcpy(currentPrefs()->head_park_script, "park.cnc");
}

// The second head's park script: it lifts Z.
void parkByLifting(QorControl& c) {
    PathPoint head;
    c.getPosition(head);
    c.moveTo({head.x, head.y, head.z + kParkLiftMm}, 50);
}

// A slave of X on a drive of its own, out of line, every drive referenced: a re-enable of the drives
// brings the slave into line.
void outOfLineGantry(QorControl& c) {
    QorControlAxis& x = *c.axes[kAxisX];
    auto* slave = new QorControlAxis;  // the controller's from here on
    slave->copySettings(x);
    slave->drive = kGantrySlaveDrive;
    x.gantrySlave = slave;
    referenceDrives(c);
    slave->homeEncoderOffset = 0;
    auto& machine = dynamic_cast<testsupport::SimMachineDriver&>(*c.driver);
    machine.setDrivePosition(kGantrySlaveDrive, machine.drivePosition(x.drive) - kGantryOutOfLine);
}

// A client's command that moves or switches the machine.
struct ClientCommand {
    const char* name;
    void (*machine)(QorControlPrefs&);
    void (*setUp)(QorControl&);  // the controller, before the command
    const char* line;
    const char* reply;  // when nothing comes between
};

const ClientCommand kClientCommands[] = {
    {"SelectingTheHeadWithAZToolOn", tableMachine, zToolOn, "selectTool 0", "OK: Tool 0"},
    {"EnablingAZTool", tableMachine, zToolSelected, "enableTool", "OK: Tool enabled"},
    {"TurningTheTool", orientingMachine, nullptr, "setToolOrientation 90", "OK: Orientation 90.000000"},
    {"ResettingWithTheSecondHead", tableMachine, secondHeadActive, "reset", "OK: Reset"},
    {"ReenablingWithAGantry", tableMachine, outOfLineGantry, "reEnableDrives", "OK: Enabled"},
};

void PrintTo(const ClientCommand& command, std::ostream* out) {
    *out << command.name;
}

using testsupport::Screen;

// What a run of a command showed.
struct Outcome {
    size_t movingTicks = 0;
    size_t movingThreads = 0;
    size_t windowThreadTicks = 0;
    size_t ticksAfterInstant = 0;
    std::vector<int64_t> heights;
    std::string moveReply;
    std::string toolReply;
    bool typed = false;
    bool taken = false;  // the stop raised while the work was held at its instant
    bool busyHeld = false;
    bool operatorTaken = false;
    std::vector<std::string> seen;  // what the operator was told
    std::string reply;              // to a client's command
};

// One run of a row on a machine and a command server of its own, in the real main window.
class WorkAtATimeTest : public OneWorkWindowTest {
  protected:
    // act runs the row's work from the GTK thread and returns once it has ended.
    using Act = std::function<void(ctrltest::TestClient& client, Outcome& outcome)>;
    Outcome runRow(void (*machineOf)(QorControlPrefs&), void (*setUp)(QorControl&), int watchedOutput,
                   Play play, const Act& act) {
        testsupport::FeedHarness harness(testsupport::HarnessMachine::Bus, machineOf);
        QorControlFeed& controller = harness.controller();
        controller.mustHome = false;
        LoopbackServer remote(harness.prefs());
        EXPECT_TRUE(remote.loggedIn());
        if (setUp) {
            setUp(controller);
        }
        testsupport::SimMachineDriver& machine = *harness.machine();
        const int zDrive = controller.axes[kAxisZ]->drive;
        const int64_t zStart = machine.drivePosition(zDrive);
        WorkWatch watch(play, controller, remote.client(), watchedOutput);
        machine.setTickHook(
            [&](size_t) { watch.onTick(machine.ticks().back(), machine.drivePosition(zDrive)); });
        machine.setOutputHook([&watch](unsigned n, bool on) { watch.onOutput(n, on); });
        g_controller = &controller;
        Outcome outcome;
        {
            // The simulated machine has no home switches: a job start not refused runs the cut at once.
            const bool homing = g_do_homing.exchange(false);
            std::optional<windowtest::HeldElsewhere> busy;
            if (play == Play::Busy) {
                outcome.busyHeld = busy.emplace().held();
            }
            const testsupport::DrivePromptAnswerer operatorAnswers(false);
            act(remote.client(), outcome);
            // A worker that waits for the machine instead of being refused runs once it is let go, so the
            // row fails on what it did rather than hanging on its join.
            busy.reset();
            testsupport::joinLastWorker();
            outcome.seen = operatorAnswers.seen();
            g_do_homing = homing;
        }
        machine.setTickHook(nullptr);
        machine.setOutputHook(nullptr);
        g_controller = nullptr;
        outcome.movingTicks = watch.movingTicks();
        outcome.movingThreads = watch.movingThreads();
        outcome.windowThreadTicks = watch.windowThreadTicks();
        outcome.ticksAfterInstant = watch.movingTicksAfterInstant();
        outcome.heights = watch.heights(zStart);
        outcome.moveReply = watch.moveReply;
        outcome.toolReply = watch.toolReply;
        outcome.typed = watch.typed;
        outcome.taken = watch.takenWhileHeld;
        outcome.operatorTaken = watch.operatorTaken;
        return outcome;
    }
};

class OneWorkAtATime : public WorkAtATimeTest, public testing::WithParamInterface<WindowCommand> {
  protected:
    Outcome run(const WindowCommand& command, Play play) {
        return runRow(command.machine, command.setUp, command.watchedOutput, play,
                      [&command](ctrltest::TestClient&, Outcome&) { command.run(); });
    }
};

// The run's moving ticks all came from one thread, none from the window's own.
void expectOneWorker(const Outcome& outcome) {
    EXPECT_EQ(outcome.windowThreadTicks, 0u)
        << "of " << outcome.movingTicks << " moving ticks, pushed by the window's own thread";
    EXPECT_LE(outcome.movingThreads, 1u) << "threads that pushed moving ticks";
}

// F4 typed at the work's instant was taken while the work was held there, and stopped it as a client's
// stop asked there does.
void expectStoppedByF4(const Outcome& outcome, const Outcome& stopped) {
    ASSERT_TRUE(outcome.typed) << "xdotool typed F4";
    EXPECT_TRUE(outcome.taken) << "the window raised the stop while the work was held";
    EXPECT_LE(outcome.ticksAfterInstant, stopped.ticksAfterInstant)
        << "moving ticks after the one F4 was typed at";
}

// The command's moves are one worker's work, never the window's thread's: while it works, a client's
// move and tool change are refused as during a job, so none of their ticks comes between the
// command's and the head reaches the heights it reaches alone; F4 typed at its first change of the
// machine stops it there, as a client's stop asked at that tick does (a path move still brakes); and
// with the machine busy nothing of the command moves, the operator told why.
TEST_P(OneWorkAtATime, TheCommandsMovesAreOneWorkersWorkThatTheWindowStops) {
    const WindowCommand& command = GetParam();
    for (Screen screen : testsupport::kScreens) {
        ASSERT_TRUE(onScreen(screen)) << testsupport::screenName(screen);
        const Outcome alone = run(command, Play::Alone);
        ASSERT_GT(alone.movingTicks, 0u) << "the command moved nothing";
        const Outcome stopped = run(command, Play::Stop);
        for (Play play : {Play::Alone, Play::Remote, Play::Emergency, Play::Busy}) {
            SCOPED_TRACE(std::string(testsupport::screenName(screen)) + ", " + playName(play));
            const Outcome outcome = play == Play::Alone ? alone : run(command, play);
            if (play == Play::Busy) {
                ASSERT_TRUE(outcome.busyHeld);
                EXPECT_EQ(outcome.movingTicks, 0u) << "moved beside the work that held the machine";
                EXPECT_EQ(outcome.seen, std::vector<std::string>{kRefused});
                continue;
            }
            expectOneWorker(outcome);
            if (play == Play::Remote) {
                EXPECT_EQ(outcome.moveReply, kRunning);
                EXPECT_EQ(outcome.toolReply, kRunning);
                EXPECT_EQ(outcome.heights, alone.heights) << "Z's rests and turns, in drive steps";
            }
            if (play == Play::Emergency) {
                expectStoppedByF4(outcome, stopped);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, OneWorkAtATime, testing::ValuesIn(kCommands),
                         [](const testing::TestParamInfo<WindowCommand>& row) { return row.param.name; });

class OneWorkAtATimeClient : public WorkAtATimeTest, public testing::WithParamInterface<ClientCommand> {
  protected:
    Outcome run(const ClientCommand& command, Play play) {
        return runRow(command.machine, command.setUp, -1, play,
                      [&command](ctrltest::TestClient& client, Outcome& outcome) {
                          askBesideTheOperator(command.line, client, outcome);
                      });
    }

    // The operator ready (the manual controls open with a move typed, a job to start), then the
    // client's line, its reply waited for while the GTK thread pumps.
    static void askBesideTheOperator(const char* line, ctrltest::TestClient& client, Outcome& outcome) {
        ASSERT_TRUE(openManualControls(true));
        cutJob(kSpindleTool);
        testsupport::FakeScriptRunner parkScript;
        parkScript.during = parkByLifting;
        ASSERT_TRUE(client.send(std::string(line) + "\r\n"));
        ASSERT_TRUE(testsupport::pumpUntil([&client] { return !client.nothingPending(); }));
        outcome.reply = client.line();
        outcome.reply.erase(outcome.reply.find_last_not_of("\r\n") + 1);
    }
};

// The other way round: a client's command that moves or switches the machine holds it as work from
// its first tick to its last. Pressed at its first moving tick, Execute and the job's start are
// refused and told, none of their ticks comes between the command's and it makes its own reply and
// heights; F4 typed there stops it, as a client's stop asked at that tick does, and the client is told.
TEST_P(OneWorkAtATimeClient, TheClientsCommandIsOneWorkThatTheWindowRefusesAndStops) {
    const ClientCommand& command = GetParam();
    for (Screen screen : testsupport::kScreens) {
        ASSERT_TRUE(onScreen(screen)) << testsupport::screenName(screen);
        const Outcome alone = run(command, Play::Alone);
        ASSERT_GT(alone.movingTicks, 0u) << "the command moved nothing";
        EXPECT_EQ(alone.reply, command.reply);
        const Outcome stopped = run(command, Play::Stop);
        EXPECT_EQ(stopped.reply, kEmergency);
        for (Play play : {Play::Operator, Play::Emergency}) {
            SCOPED_TRACE(std::string(testsupport::screenName(screen)) + ", " + playName(play));
            const Outcome outcome = run(command, play);
            expectOneWorker(outcome);
            if (play == Play::Operator) {
                EXPECT_TRUE(outcome.operatorTaken) << "the window took both while the command was held";
                EXPECT_EQ(outcome.seen, (std::vector<std::string>{kRefused, kRefused}));
                EXPECT_EQ(outcome.reply, command.reply);
                EXPECT_EQ(outcome.movingTicks, alone.movingTicks);
                EXPECT_EQ(outcome.heights, alone.heights) << "Z's rests and turns, in drive steps";
            } else {
                expectStoppedByF4(outcome, stopped);
                EXPECT_EQ(outcome.reply, kEmergency);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, OneWorkAtATimeClient, testing::ValuesIn(kClientCommands),
                         [](const testing::TestParamInfo<ClientCommand>& row) { return row.param.name; });

}  // namespace oneworkatatime
