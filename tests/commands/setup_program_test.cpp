// The measurement set-up program on a recording controller: the variables it is handed, the probe
// target's Z it hands back, a program that stops, none configured, and one that cannot be read.
#include <gtest/gtest.h>

#include "commands/setup_program.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "geometry/angles.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/unowned.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Runs the set-up program against a controller that records its moves, so a test reads the
// variables back from the trace as coordinates. A test first puts the script's path into the
// preferences, through useProgram or setScript, and then calls run, which passes the fixed target
// and the caller's position. The toolbox is global state and is swapped for the fixture's own
// while a test lasts.
class MeasureSetupProgram : public testing::Test {
  protected:
    // The previous toolbox is fetched in the initializer list, before the body replaces it. The
    // fixture's toolbox is a member, so it is handed over through a pointer that must not delete
    // it. The angles are in radians and reach the program as 90, 45 and 180.
    MeasureSetupProgram() : previousToolbox_(currentToolbox()) {
        setCurrentToolbox(testsupport::unowned(&toolbox_));
        target_.x = 1;
        target_.y = 2;
        target_.z = 3;
        target_.a = kPi / 2;
        target_.b = kPi / 4;
        target_.c = kPi;
    }
    // The destructor's body runs before the members are destroyed, so the global pointer never
    // refers to a dead toolbox_.
    ~MeasureSetupProgram() override { setCurrentToolbox(previousToolbox_); }

    // A failed ASSERT_TRUE leaves only this helper: the path is then not set, and the calling test
    // goes on.
    void useProgram(const std::string& text) {
        const std::string path = folder_.file("measure_setup.cnc");
        ASSERT_TRUE(testsupport::writeFile(path, text));
        setScript(path);
    }
    void setScript(const std::string& path) {
        std::snprintf(prefs_->measure_setup_script, sizeof prefs_->measure_setup_script, "%s", path.c_str());
    }
    // The position goes in and out: its Z may be changed by the program, so each run needs a fresh
    // one.
    bool run(point3d& position) {
        return runPreSetupProgram(controller_, kMeasureToolRadius, kSetupBeforeProbe, target_, position);
    }

    testsupport::ScopedPrefs prefs_;
    testsupport::TempDir folder_;
    ToolBoxTable toolbox_;
    std::shared_ptr<ToolBoxTable> previousToolbox_;
    testsupport::RecordingController controller_;
    PathPoint target_;
};

// The program sees the kind, the phase, the target (angles in degrees), the probe target, the head's
// tool and the warehouse tool in use; moves show them three by three.
TEST_F(MeasureSetupProgram, HandsItsVariablesToTheProgram) {
    // Five moves of three coordinates carry #3000 to #3014 in order, so every variable has its own
    // place in the trace.
    useProgram(
        "%\nG0 X#3000 Y#3001 Z#3002\nG0 X#3003 Y#3004 Z#3005\nG0 X#3006 Y#3007 Z#3008\n"
        "G0 X#3009 Y#3010 Z#3011\nG0 X#3012 Y#3013 Z#3014\nM30\n");
    struct Case {
        const char* name;
        int headTool;
        int toolInUse;
        const char* lastMove;
    } cases[] = {
        {"warehouse tool 12 in use", 2, 6, "moveToPoint 12 3.5 1.25 0 0 0 10000"},
        {"no warehouse tool in use", 0, -1, "moveToPoint 0 0 0 0 0 0 10000"},
    };
    // The entry stays filled for both cases. The zeros expected in the second one therefore come
    // from tool_in_use being -1, not from an empty entry.
    toolbox_.entries[6].comp_h = 3.5;
    toolbox_.entries[6].comp_r = 1.25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller is shared by the cases, and without this the second trace would still
        // hold the first one's moves.
        controller_.clearTrace();
        controller_.currentTool = c.headTool;
        toolbox_.tool_in_use = c.toolInUse;
        point3d position{7, 8, 9};

        EXPECT_TRUE(run(position));

        const std::string tool = std::to_string(c.headTool);
        // The first move reads kind 2, phase 1 and the target's X of 1. The fourth holds the probe
        // target's Y and Z, 8 and 9, then the head's tool, and the last one the warehouse tool's
        // number, comp_h and comp_r.
        EXPECT_EQ(controller_.trace(),
                  (Trace{"moveToPoint 2 1 1 0 0 0 10000", "moveToPoint 2 3 90 0 0 0 10000",
                         "moveToPoint 45 180 7 0 0 0 10000", "moveToPoint 8 9 " + tool + " 0 0 0 10000",
                         c.lastMove}));
    }
}

// The probe target's Z travels in #3010: it enters as -12, the program adds 5, and -7 comes back.
// A stopped program returns false, so the caller can tell it from one that merely left Z alone.
TEST_F(MeasureSetupProgram, TheProbeTargetTakesTheProgramsZ) {
    struct Case {
        const char* name;
        const char* program;
        int stopAfterCalls;
        bool result;
        double z;
    } cases[] = {
        {"#3010 raised by 5", "%\n#3010 = [#3010 + 5]\nG0 X1\nM30\n", -1, true, -7},
        {"#3010 left alone", "%\nG0 X1\nM30\n", -1, true, -12},
        {"stopped before its end", "%\nG0 X1\nG0 X2\nM30\n", 1, false, -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useProgram(c.program);
        // A stop request outlasts a run, so it is cleared before each case. A stopAfterCalls of 1
        // stops the program at its first move, and -1 lets it finish.
        controller_.stopRequested = false;
        controller_.stopAfterCalls = c.stopAfterCalls;
        point3d position{7, 8, -12};

        EXPECT_EQ(run(position), c.result);
        EXPECT_EQ(position.z, c.z);
        EXPECT_EQ(position.x, 7);
    }
}

TEST_F(MeasureSetupProgram, NoneConfiguredRunsNothing) {
    point3d position{7, 8, 9};

    // Having no program counts as success, so measuring goes on with the position as it was.
    EXPECT_TRUE(run(position));

    EXPECT_EQ(controller_.trace(), Trace{});
    EXPECT_EQ(position.z, 9);
}

// Measuring on with a wrong set-up is worse than not measuring: the machine stops.
TEST_F(MeasureSetupProgram, AMissingProgramIsLoggedAndStopsTheMachine) {
    testsupport::ScopedLog log;
    const std::string path = folder_.file("no_such_setup.cnc");
    setScript(path);
    // Cleared first, so that the true expected below can only come from the failed run.
    controller_.mustHome = false;
    point3d position{7, 8, 9};

    EXPECT_FALSE(run(position));

    EXPECT_NE(log.text().find("Cannot run " + path + "\n"), std::string::npos) << log.text();
    EXPECT_TRUE(controller_.stopRequested);
    EXPECT_TRUE(controller_.mustHome);
    EXPECT_EQ(position.z, 9);
}

}  // namespace
