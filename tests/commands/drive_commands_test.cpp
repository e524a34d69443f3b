// The drive scripts and re-enabling the drives, over the recording controller with real /bin/sh
// scripts: a failing script ends the command with its log line only, a script of two characters is
// none, and the bus drives move with the controller marked running.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/pixmaps.h"
#include "commands/drive_commands.h"
#include "commands/drive_recovery_state.h"
#include "commands/homing_commands.h"
#include "config/qorcontrol_prefs.h"
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/gui/gui_session.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRunningOutput = 5;

// Re-enables its drives, noting whether it was marked running meanwhile.
class RealigningController : public testsupport::RecordingController {
  public:
    bool reenableDrives() override {
        ++reenables;
        runningInside = running;
        if (drivesKnowPositions) {
            mustHome = false;
        }
        return true;
    }
    int reenables = 0;
    bool runningInside = false;
    bool drivesKnowPositions = false;  // absolute encoders: re-enabled, the axes are referenced
};

class DriveScriptsPeer : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        menuAction_ = gtk_action_new("move_home", "Move Home", nullptr, nullptr);
    }
    void TearDown() override {
        testsupport::joinLastWorker();
        hideMessage();
        g_object_unref(menuAction_);
        g_controller = &harness_.controller();
    }
    bool homed() {
        const auto& trace = harness_.controller().trace();
        return std::find(trace.begin(), trace.end(), "homeAll") != trace.end();
    }
    static void setScript(char* script, const std::string& line) { std::strncpy(script, line.c_str(), 511); }

    testsupport::CommandHarness harness_;
    testsupport::ScopedLog log_;
    GtkAction* menuAction_ = nullptr;
};

// Homing's reset script: a failure is only logged; a line of two characters is no command (">m"
// would make the file m).
TEST_F(DriveScriptsPeer, TheResetScriptRunsBeforeHomingAndItsFailureEndsIt) {
    const std::string failing = harness_.folder() + "/reset.sh";
    std::FILE* script = std::fopen(failing.c_str(), "w");
    std::fputs("exit 3\n", script);
    std::fclose(script);
    struct Case {
        std::string line;
        const char* marker;  // a file the line makes when it runs
        bool runs;
        bool homes;
    } cases[] = {
        {"sh " + failing, nullptr, true, false},
        {">m", "m", false, true},
        {">mm", "mm", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        testsupport::ScopedLog log;
        harness_.controller().clearTrace();
        setScript(currentPrefs()->reset_drives_script, c.line);

        on_move_home_activate(menuAction_, nullptr);

        EXPECT_EQ(homed(), c.homes);
        const std::string failure = "'" + c.line + "' returned error status 3\n";
        EXPECT_EQ(log.text().find(failure) != std::string::npos, !c.homes) << log.text();
        if (c.marker) {
            EXPECT_EQ(access((harness_.folder() + "/" + c.marker).c_str(), F_OK) == 0, c.runs);
        }
    }
}

// Bringing the drives back is no run: marked running, the machine-running output is left alone.
TEST_F(DriveScriptsPeer, OnlyABusDriveOverUdpIsReenabledAndMarkedRunningMeanwhile) {
    RealigningController bus;
    bus.runningOutputEnabled = true;
    bus.runningOutput = kRunningOutput;
    g_controller = &bus;
    struct Case {
        const char* name;
        int driverType;
        const char* rearmScript;
        std::vector<std::string> shown;
        int reenables;
    } cases[] = {
        {"Null Driver", 0, "", {"stop: Operation supported only supported by QorDrive V3 !"}, 0},
        {"QorBUS-UDP, failing rearm script", 4, "exit 3", {}, 0},
        {"QorBUS-UDP", 4, "", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedLog log;
        bus.reenables = 0;
        bus.recordingDriver().clearLog();
        g_drive_recovery_pending = true;
        currentPrefs()->driver_type = c.driverType;
        setScript(currentPrefs()->rearm_drives_script, c.rearmScript);
        testsupport::DrivePromptAnswerer operatorAnswers(false);

        on_reneable_drives_activate(nullptr, nullptr);

        EXPECT_EQ(operatorAnswers.seen(), c.shown);
        EXPECT_EQ(bus.reenables, c.reenables);
        EXPECT_EQ(log.text().find("'exit 3' returned error status 3\n") != std::string::npos,
                  std::strlen(c.rearmScript) > 0)
            << log.text();
        if (c.reenables) {
            EXPECT_TRUE(bus.runningInside);
            EXPECT_FALSE(bus.running);
            EXPECT_FALSE(g_drive_recovery_pending);
            EXPECT_TRUE(bus.recordingDriver().callsOf(testsupport::DriverCall::WriteOutput).empty())
                << "the running output left alone";
        }
    }
}

// Drives that keep their home offsets: a call from code re-enables them first, and asks nothing and
// homes nothing when that referenced the axes.
TEST_F(DriveScriptsPeer, DrivesKeepingTheirOffsetsAreOnlyReenabledWhenThatReferencesThem) {
    RealigningController bus;
    bus.drivesKnowPositions = true;
    g_controller = &bus;
    currentPrefs()->driver_type = 4;
    g_drives_keep_home_offsets = true;
    testsupport::DrivePromptAnswerer operatorAnswers(false);

    on_move_home_activate(nullptr, nullptr);

    g_drives_keep_home_offsets = false;
    EXPECT_EQ(bus.reenables, 1);
    EXPECT_FALSE(bus.mustHome);
    EXPECT_TRUE(std::find(bus.trace().begin(), bus.trace().end(), "homeAll") == bus.trace().end());
    EXPECT_TRUE(operatorAnswers.seen().empty());
}

}  // namespace
