// The status and drive commands over a loopback client: the status line as the controller, the job
// and the GUI's edit mode stand; the replies without a controller and the wait for one; alarms,
// resets and drives on the bus controller.
#include "control/controller_use.h"
#include "geometry/angles.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "remote/ctrl_server.h"
#include "tests/remote/remote_bus_fixture.h"
#include "tests/remote/remote_job_fixture.h"
#include "tests/support/remote/recording_gui_port.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kHeadOutput = 7;

// Lets a test put the controller, the head output and the GUI port into a known state, then read
// back either the whole status line or one value of it.
class RemoteStatusCmd : public ctrltest::RemoteJobTest {
  protected:
    // Tool slot 0 (the head) with its output, and the output's state on the driver.
    void setHead(bool active, int outputCount, bool on) {
        ToolRecord& head = controller_.tools[0];
        head.active = active;
        head.outputCount = outputCount;
        // The output number is written even when outputCount is 0, so the row without outputs
        // differs from the others in the count alone.
        head.outputs[0] = kHeadOutput;
        controller_.recordingDriver().writeOutput(kHeadOutput, on);
    }
    // The value of key in the status line.
    std::string statusValue(const std::string& key) {
        // Each call sends a new getStatus, and that has an effect of its own: once a reply has
        // reported job_changed=1, the next one says 0.
        const std::string line = ask("getStatus");
        // The space in front keeps enabled from matching inside tool_enabled or spindle_enabled.
        // The key must therefore follow a space in the line, which running, right after the
        // bracket, does not.
        const size_t at = line.find(" " + key + "=");
        if (at == std::string::npos) {
            return "missing in " + line;
        }
        // Skips the space, the key and the equals sign: for alarm that is 5 + 2 characters, which
        // lands on the 4 of " alarm=4". The value then ends at the next space, or at the closing
        // bracket for the last key.
        const size_t from = at + key.size() + 2;
        return line.substr(from, line.find_first_of(" )", from) - from);
    }

    testsupport::RecordingGuiPort port_;
};

// The numbers differ from field to field (tool 3, alarm 4, last_done 7, edit mode 6), so a value
// printed under the wrong key shows up.
TEST_F(RemoteStatusCmd, TheStatusLineOfASetState) {
    controller_.beginWork(controller_.running);
    controller_.beginWork(controller_.homing);
    controller_.mustHome = false;
    // Reported as emergency; the must-home flag cleared above gives both must_home=0 and
    // enabled=1.
    controller_.stopRequested = true;
    controller_.paused = true;
    controller_.currentTool = 3;
    controller_.toolEnabled = true;
    controller_.alarmIndex = 4;
    controller_.spindleRunning = true;
    setHead(true, 1, true);
    controller_.publishView();  // as a running job's thread does, since the server then reads no field
    const std::shared_ptr<Job> job = installJob({line({{0, 0, 0}, {1, 0, 0}})});
    job->state = kJobExecuting;
    job->last_done_id = 7;
    port_.setEditMode(6);
    EXPECT_EQ(ask("getStatus"),
              "OK: Status(running=1 homming=1 must_home=0 emergency=1 enabled=1 paused=1 sel_tool=3 "
              "tool_enabled=1 head_down=1 simulation=1 job_status=2 alarm=4 last_done=7 job_changed=1 "
              "edit_mode=6 spindle_enabled=1)");
    EXPECT_EQ(statusValue("job_changed"), "0") << "reported once";
    job->changed = true;
    EXPECT_EQ(statusValue("job_changed"), "1");
    // A program job reports the block it executed last.
    job->cnc_program = std::make_unique<CncProgram>("/nonexistent/none.cnc", nullptr, false, nullptr, false);
    // last_done_id still holds 7, so 42 can only come from the program's context.
    job->cnc_program->context.block_nr = 42;
    EXPECT_EQ(statusValue("last_done"), "42");
}

TEST_F(RemoteStatusCmd, NoJobAndTheHomingState) {
    EXPECT_EQ(ask("getStatus"),
              "OK: Status(running=0 homming=0 must_home=1 emergency=0 enabled=0 paused=0 sel_tool=0 "
              "tool_enabled=0 head_down=0 simulation=1 job_status=-1 alarm=-1 last_done=-1 job_changed=0 "
              "edit_mode=0 spindle_enabled=0)");
    // enabled follows the must-home flag, whatever the drives do.
    controller_.mustHome = false;
    EXPECT_EQ(statusValue("enabled"), "1");
    expectReplies({{"isHoming", "OK: Done"}});
    // The must-home flag is still clear, so the change from Done to HomingNow comes from the
    // homing work alone.
    controller_.beginWork(controller_.homing);
    expectReplies({{"isHoming", "OK: HomingNow"}});
}

TEST_F(RemoteStatusCmd, HeadDownNeedsTheSwitchAnOutputAndTheOutputOn) {
    struct Case {
        bool active;
        int outputs;
        bool on;
        const char* headDown;
    };
    // The first row meets all three conditions; each later row takes away exactly one and must
    // read 0.
    const Case cases[] = {
        {true, 1, true, "1"},
        {false, 1, true, "0"},
        {true, 0, true, "0"},
        {true, 1, false, "0"},
    };
    for (const Case& k : cases) {
        setHead(k.active, k.outputs, k.on);
        EXPECT_EQ(statusValue("head_down"), k.headDown) << k.active << k.outputs << k.on;
    }
}

TEST_F(RemoteStatusCmd, PositionFormats) {
    // Angles are held in radians and reported in degrees: kPi / 2 gives A=90.00, -kPi / 4 gives
    // B=-45.00 and 0.5 gives C=28.648.
    controller_.setMachinePosition({1.5, -2.25, 3, kPi / 2, -kPi / 4, 0.5, 0, 0, 0});
    controller_.blockNumber = 12;
    QorControlAxis& c = *controller_.axes[kAxisC];
    c.enabled = true;
    c.letter = 'C';
    c.stepDistance = 0.001;
    // getPosition takes C from the axis's steps instead: 1571 * 0.001 = 1.571 rad, which is 90.012
    // degrees. The two C values differ so that the sources cannot be confused.
    c.position = 1571;  // 1.571 rad
    controller_.currentSpeed = 123.4567;
    expectReplies({
        {"getPosition", "OK: Position X= 1.500 Y=-2.250 Z= 3.000 C=90.012"},
        {"getPosition6D", "OK: Position X= 1.500 Y=-2.250 Z= 3.000 A= 90.00 B=-45.00 C=28.648 N=12"},
        {"getInstantSpeed", "OK: Speed=123.457"},
    });
}

TEST_F(RemoteStatusCmd, WithoutAControllerSomeAnswerAndTheOthersWaitForOne) {
    g_controller = nullptr;
    expectReplies({
        {"getEmergency", "OK: Ready"},
        {"isHoming", "OK: MustHome"},
        {"reEnableDrives", "ERROR: Unsuported by driver"},
    });
    // reset answered at once before and did nothing; now it waits like the rest.
    for (const char* command : {"reset", "enable", "getStatus"}) {
        // Sent without reading, because ask would block until its time-out while no controller is
        // there to answer.
        client().send(std::string(command) + "\r\n");
        EXPECT_TRUE(client().nothingPending()) << command;
        // Ends the wait: the command sent above is answered now, with no second send.
        replaceController(&controller_);
        EXPECT_EQ(client().line().substr(0, 3), "OK:") << command;
        // Takes the controller away again, so the next command has to wait too.
        g_controller = nullptr;
    }
}

TEST_F(RemoteStatusCmd, StoppingTheServerEndsTheWaitForAController) {
    g_controller = nullptr;
    // A server of the test's own, since it gets stopped here. Port 0 lets the system choose a free
    // port, which boundPort then tells.
    CtrlServer server(0, "127.0.0.1");
    std::thread loop([&] { server.run(); });
    ctrltest::TestClient waiting(server.boundPort());
    waiting.welcome();
    ASSERT_EQ(waiting.ask("USER user1 secret1"), "OK: Welcome");
    waiting.send("getStatus\r\n");
    server.requestStop();
    loop.join();  // hangs while the wait goes on
    // The command must end without a reply. A closed connection would fail this as well, since
    // nothingPending is false at the end of a stream.
    EXPECT_TRUE(waiting.nothingPending());
}

using RemoteStatusCmdBus = ctrltest::RemoteBusTest;

TEST_F(RemoteStatusCmdBus, ReadAlarmsPollsOnlyWhenAskedTo) {
    constexpr int kAlarmInput = 20;
    AlarmEntry& entry = c().alarms[2];
    entry.active = true;
    entry.input = kAlarmInput;
    entry.inputExists = true;
    // The input is on before the first command, so the two "No alarms set." replies show that the
    // arguments 2 and x did not poll it.
    m().setInput(kAlarmInput, true);
    EXPECT_EQ(ask("readAlarms 2"), "OK: No alarms set.");
    EXPECT_EQ(ask("readAlarms x"), "OK: No alarms set.");
    EXPECT_EQ(ask("readAlarms 1"), "OK: Alarm 2 active: Y Drive Fault");
    EXPECT_EQ(ask("readAlarms"), "OK: Alarm 2 active: Y Drive Fault") << "the alarm the poll recorded";
}

// The reset's own stop only forces homing: its release performs no second reset, nor the referenced
// drives' stop, which would switch them off.
TEST_F(RemoteStatusCmdBus, ResetKeepsTheHomedStateOnlyWithDriveHomeOffsets) {
    struct Case {
        bool homed;
        int offset;
        const char* mustHome;
    };
    // Only a homed machine with a non-zero offset stays homed; the other two rows each lack one of
    // these.
    const Case cases[] = {
        {true, 250, "0"},
        {true, 0, "1"},
        {false, 250, "1"},
    };
    using testsupport::DriverCall;
    for (const Case& k : cases) {
        c().axes[kAxisX]->homeEncoderOffset = k.offset;
        c().mustHome = !k.homed;
        // Cleared for each row, so that the single Reset counted below belongs to this row's
        // command.
        m().clearLog();
        EXPECT_EQ(ask("reset"), "OK: Reset");
        // Made a std::string because comparing two const char* would compare addresses, not text.
        EXPECT_EQ(ask("isHoming"), std::string(k.mustHome) == "1" ? "OK: MustHome" : "OK: Done")
            << k.homed << ' ' << k.offset;
        EXPECT_EQ(m().callsOf(DriverCall::Reset).size(), 1u) << k.homed << ' ' << k.offset;
        EXPECT_TRUE(m().callsOf(DriverCall::EnableDrives).empty()) << k.homed << ' ' << k.offset;
    }
}

TEST_F(RemoteStatusCmdBus, DrivesAreSwitchedAndReported) {
    // Starts as homed, so the flag found set after enable was set by that command.
    c().mustHome = false;
    EXPECT_EQ(ask("enable"), "OK: Enable");
    EXPECT_TRUE(c().mustHome) << "switching the drives asks for homing";
    EXPECT_EQ(ask("disable"), "OK: Disable");
    const std::vector<testsupport::RecordedCall> switched =
        m().callsOf(testsupport::DriverCall::EnableDrives);
    // One call for enable and one for disable.
    ASSERT_EQ(switched.size(), 2u);
    // The expected reply follows the simulated machine's own ready state, not a fixed value.
    EXPECT_EQ(ask("checkDrivesEnabled"), m().isReady() ? "OK: Enabled = 1" : "OK: Enabled = 0");
}

}  // namespace
