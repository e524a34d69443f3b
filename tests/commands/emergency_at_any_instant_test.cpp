// An Emergency, from the window's F4 or a client's emergencyStop, leaves nothing on and never hangs,
// whenever it comes: at a run's last instant, with a spindle script and the soft PLC for the stop's own
// steps; between a client's command's end and the release of its hold on the machine; on the idle
// machine; and the tool it switched off comes back on when selected again. What is on is read from the
// simulated card's outputs.
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/commands/stop_rows.h"

#include "control/plc_host.h"
#include "control/script_runner.h"
#include "program/flow_control.h"
#include "tests/control/plc/modules/scenarios.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

// Named, not anonymous: the folder's test files share translation units.
namespace emergencyatanyinstant {

using namespace stoprows;

constexpr unsigned kRunningOutput = 10;
constexpr unsigned kSpindleTurningInput = 5;

// The spindle-off script of a spindle switched by scripts: it waits while the spindle's input says it
// turns, then switches the start off. Its wait's jump polls the alarms, and so runs the PLC's cycle,
// which reads the controller's view, before a stop test can end the script.
std::string spindleOffScript() {
    return "N10 G202 L10 I" + std::to_string(1000 + kSpindleTurningInput) + "\nM" +
           std::to_string(2000 + kSpindleOutput) + "\n";
}

// Where the stop comes from.
enum class StopFrom { F4, AnotherClient };

const char* stopName(StopFrom from) {
    return from == StopFrom::F4 ? "F4" : "another client's emergencyStop";
}

// The stop asked from elsewhere at an instant of a work, on the work's thread, once it is taken: F4 typed
// through the X server and taken by the window, or another client's command answered.
class AskedStop {
  public:
    AskedStop(StopFrom from, RowMachine& row)
        : from_(from), key_(row.controller()), other_(row.remote().login()) {}

    void ask() {
        if (from_ == StopFrom::F4) {
            f4_.type(key_);
            taken = f4_.typed && f4_.taken;
        } else {
            taken = other_ && other_->ask("emergencyStop") == "OK: Stop";
        }
    }

    // From the test's thread, on the idle machine: true once the stop is answered or the window has
    // taken F4 (which moves the stop count as it switches the drives off).
    bool askAtRest(QorControl& controller) {
        if (from_ == StopFrom::AnotherClient) {
            return other_ && askPumping(*other_, "emergencyStop") == "OK: Stop";
        }
        const uint64_t before = controller.stopsSoFar();
        return key_.type(false).typed &&
               testsupport::pumpUntil([&] { return controller.stopsSoFar() != before; });
    }

    std::atomic<bool> taken{false};

  private:
    const StopFrom from_;
    const EmergencyKey key_;
    TypedF4 f4_;
    std::unique_ptr<ctrltest::TestClient> other_;
};

class EmergencyAtAnyInstant : public OneWorkWindowTest {};

// The run's end, on a thread of its own: a hang fails the row within the watchdog's bound and ends the
// process, since the hung thread holds the controller for good.
void endOfRunReturns(const std::function<void()>& run) {
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    std::thread worker([&] {
        run();
        ended.set_value();
    });
    if (end.wait_for(std::chrono::seconds(testsupport::kWatchdogSeconds)) != std::future_status::ready) {
        ADD_FAILURE() << "the run's end never returned: the stop it performed hangs";
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    }
    worker.join();
}

// A stop asked by another thread at a run's last instant, after its last stop test, on referenced drives:
// the run's end performs it with the spindle-off script and the PLC cycle that script's wait runs, and
// returns with the spindle off.
TEST_F(EmergencyAtAnyInstant, AStopAtARunsLastInstantIsPerformedWithItsScriptAndThePlcAndTheEndReturns) {
    testsupport::TempDir dir;
    const std::string script = dir.path() + "/spindle_off.cnc";
    ASSERT_TRUE(testsupport::writeFile(script, spindleOffScript()));
    testsupport::FeedHarness harness(testsupport::HarnessMachine::Bus, [&](QorControlPrefs& p) {
        tableMachine(p);
        p.plc_enabled = true;
        std::snprintf(p.spindle_script, sizeof p.spindle_script, "%s", script.c_str());
    });
    QorControlFeed& c = harness.controller();
    testsupport::SimMachineDriver& machine = *harness.machine();
    ASSERT_TRUE(loadPlcProgram(TEST_SCENARIO_PLC));
    setPlcFrequency(10);
    c.numericRegisters[15] = kScenarioIdle;
    installCncScriptRunner();
    c.mustHome = false;
    referenceDrives(c);
    ToolRecord& tool = c.tools[kSpindleTool];
    tool.active = tool.hasStart = tool.useSpindleScripts = true;
    tool.startOutput = int(kSpindleOutput);
    c.selectTool(kSpindleTool, false);
    machine.writeOutput(kSpindleOutput, true);  // as its spindle-on script left it
    tool.spindleScriptOn = true;
    g_last_alarm_scan = 0;
    harness.clock().advance(harness.clock().ticksOf(1000));  // the PLC's cycle is due
    const double plcCycles = c.numericRegisters[0];

    endOfRunReturns([&c] {
        c.setRunning(true);
        std::thread([&c] { c.emergencyStop(); }).join();  // a client's stop
        c.setRunning(false);
    });
    EXPECT_FALSE(machine.output(kSpindleOutput)) << "the spindle left running";
    EXPECT_FALSE(tool.spindleScriptOn);
    EXPECT_GT(c.numericRegisters[0], plcCycles) << "the script's wait ran the PLC's cycle";
    EXPECT_EQ(harness.log().find("Cannot run"), std::string::npos) << harness.log();
    installScriptRunner(nullptr);
    unloadPlcProgram();
}

// The stop comes as a client's command has ended its run but still holds the machine: at the
// machine-running lamp's off-write, with the tool change's spindle and direction on. The command is
// answered "ERROR: Emergency" and its hold's release performs the stop.
TEST_F(EmergencyAtAnyInstant, AStopBetweenAClientsCommandsEndAndItsReleaseIsPerformed) {
    ASSERT_TRUE(onScreen(testsupport::Screen::Bare));
    for (Drives drives : {Drives::Referenced, Drives::NotReferenced}) {
        for (StopFrom from : {StopFrom::F4, StopFrom::AnotherClient}) {
            SCOPED_TRACE(std::string(stopName(from)) + ", " + drivesName(drives));
            RowMachine row(drives);
            QorControlFeed& c = row.controller();
            spindleWithDirection(c, 200);
            c.runningOutputEnabled = true;
            c.runningOutput = int(kRunningOutput);
            c.runningOutputDelay = 0;
            AskedStop stop(from, row);
            std::atomic<bool> asked{false};
            row.machine().setOutputHook([&](unsigned n, bool on) {
                if (n == kRunningOutput && !on && !asked.exchange(true)) {
                    stop.ask();
                }
            });
            row.publish();
            const testsupport::DrivePromptAnswerer operatorAnswers(false);
            ctrltest::TestClient& client = row.remote().client();
            EXPECT_EQ(askPumping(client, "selectTool 2"), kEmergency);
            ASSERT_TRUE(asked) << "the running lamp never went off";
            EXPECT_TRUE(stop.taken) << "the stop was asked while the command held the machine";
            EXPECT_FALSE(row.machine().output(kSpindleOutput)) << "the spindle left running";
            EXPECT_FALSE(row.machine().output(kDirectionOutput)) << "its direction left on";
        }
    }
}

// On the idle machine F4 and a client's emergencyStop switch off whatever was left on at once; the
// client is still answered "OK: Stop".
TEST_F(EmergencyAtAnyInstant, AnEmergencyOnTheIdleMachineLeavesNothingOn) {
    ASSERT_TRUE(onScreen(testsupport::Screen::Bare));
    for (const LeftOn& leftOn : kLeftOn) {
        for (StopFrom from : {StopFrom::F4, StopFrom::AnotherClient}) {
            SCOPED_TRACE(std::string(stopName(from)) + " with " + leftOn.what);
            RowMachine row(Drives::Referenced);
            leftOn.switchOn(row.controller());
            ASSERT_TRUE(row.machine().output(leftOn.output));
            row.publish();
            AskedStop stop(from, row);
            EXPECT_TRUE(stop.askAtRest(row.controller()));
            EXPECT_FALSE(anythingOn(row.machine()));
        }
    }
}

// The referenced drives' stop keeps the spindle tool selected with its spindle off: once the drives are
// enabled again, the client's selection of that tool starts the spindle as a first selection does.
TEST_F(EmergencyAtAnyInstant, TheToolAReferencedStopSwitchedOffStartsAgainWhenSelected) {
    ASSERT_TRUE(onScreen(testsupport::Screen::Bare));
    RowMachine row(Drives::Referenced);
    spindleWithDirection(row.controller(), 0);
    row.publish();
    const testsupport::DrivePromptAnswerer operatorAnswers(false);
    ctrltest::TestClient& client = row.remote().client();
    EXPECT_EQ(askPumping(client, "selectTool 2"), "OK: Tool 2");
    ASSERT_TRUE(row.machine().output(kSpindleOutput));
    f4DuringAClientsMove(row, client);
    ASSERT_FALSE(row.machine().output(kSpindleOutput));
    EXPECT_EQ(row.controller().currentTool, kSpindleTool) << "the stop kept the tool";
    EXPECT_EQ(askPumping(client, "reEnableDrives"), "OK: Enabled");
    EXPECT_EQ(askPumping(client, "selectTool 2"), "OK: Tool 2");
    EXPECT_TRUE(row.machine().output(kSpindleOutput)) << "the spindle the client was told of is off";
    EXPECT_TRUE(row.machine().output(kDirectionOutput));
}

}  // namespace emergencyatanyinstant
