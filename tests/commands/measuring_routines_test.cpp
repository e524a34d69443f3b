// The probe routines on a recording controller whose probe touches at once where the head stands, as
// the Null Driver's does: every controller call in order and the result, for tool length, radius and
// material thickness, the safe approach, a sensor that never reports ready and a probe that fails.
#include <gtest/gtest.h>

#include "commands/measuring_routines.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "program/tool_measuring.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/unowned.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::DriverCall;
using testsupport::RecordedCall;
using Trace = std::vector<std::string>;

// The probe touches where the head stands, without moving.
class TouchAtOnceController : public testsupport::RecordingController {
  public:
    // The base records the call and decides on success; a failure is passed on with the result
    // left alone here. On success the head goes back to where it stood and that point is reported
    // as the touch. A measured length is therefore start Z minus sensor Z, for example -10 - (-50)
    // = 40.
    bool driveMoveTo(const point3d* target, point3d* result, double speed, int input, int input2) override {
        if (!RecordingController::driveMoveTo(target, result, speed, input, input2)) {
            return false;
        }
        setMachinePosition(before_);
        *result = {before_.x, before_.y, before_.z};
        return true;
    }
    // The base has to move first, because the touch point is the position reached after the move.
    void moveToPoint(const PathPoint& target, double speed) override {
        RecordingController::moveToPoint(target, speed);
        before_ = machinePosition();
    }

  private:
    // Follows moveToPoint only. A position set directly with setMachinePosition does not change
    // it.
    PathPoint before_;
};

// The three sensors and their start positions.
void configureSensors(QorControlPrefs& p) {
    // The numbers are chosen so that results can be worked out by hand. Length gives -10 - (-50) =
    // 40. The radius start and sensor lie 3 apart in X and 4 in Y, giving 5. The table is looked
    // for from -28 where -30 is expected, giving an offset of 2.
    p.limit_min = {0, 0, -100};
    p.tool_measuring_enabled = true;
    p.tool_measuring_start_x = 100;
    p.tool_measuring_start_y = 200;
    p.tool_measuring_start_z = -10;
    p.tool_measuring_sensor_z = -50;
    p.tool_measuring_speed = 20;
    p.radius_measuring_enabled = true;
    p.radius_measuring_start_x = 50;
    p.radius_measuring_start_y = 60;
    p.radius_measuring_start_z = -20;
    p.radius_measuring_sensor_x = 53;
    p.radius_measuring_sensor_y = 64;
    p.radius_measuring_speed = 5;
    p.radius_measuring_finetune_input = 16;
    p.mat_thick_measuring_enabled = true;
    p.mat_thick_measuring_start_z = -5;
    p.mat_thick_measuring_sensor_z = -30;
    p.mat_thick_measuring_speed = 8;
    p.mat_thick_measuring_finetune_input = 17;
    p.mat_thick_det_table_start_x = 10;
    p.mat_thick_det_table_start_y = 20;
    p.mat_thick_det_table_start_z = -28;
}

class ProbeRoutines : public testing::Test {
  public:
    // The global toolbox points at a member without owning it, so the destructor must put the
    // previous one back. Its body runs before the members are destroyed, which keeps the global
    // from dangling.
    ProbeRoutines() : previousToolbox_(currentToolbox()) {
        configureSensors(*prefs_);
        setCurrentToolbox(testsupport::unowned(&toolbox_));
    }
    ~ProbeRoutines() override { setCurrentToolbox(previousToolbox_); }

    // A set-up program that moves the head to X 120, Y 220 and the target 10 further down.
    void useSetupProgram(QorControlPrefs& p) {
        // The head moves in X and Y only and keeps its Z. The change to #3010 is relative, so
        // every run of the program lowers the target by another 10.
        const std::string path = folder_.file("setup.cnc");
        ASSERT_TRUE(testsupport::writeFile(path, "%\nG0 X120 Y220\n#3010 = [#3010 - 10]\nM30\n"));
        std::snprintf(p.measure_setup_script, sizeof p.measure_setup_script, "%s", path.c_str());
    }
    void placeHead(double x, double y, double z) {
        PathPoint p;
        p.x = x;
        p.y = y;
        p.z = z;
        controller_.setMachinePosition(p);
        controller_.moveToPoint(p, 0);  // the touch point follows the head
        // Drops the move made just above, so that a trace starts with the first call of the
        // routine under test.
        controller_.clearTrace();
    }

    testsupport::ScopedPrefs prefs_;
    testsupport::TempDir folder_;
    ToolBoxTable toolbox_;
    std::shared_ptr<ToolBoxTable> previousToolbox_;
    TouchAtOnceController controller_;
};

TEST_F(ProbeRoutines, EachRoutineMovesAndAnswersAsItsPreferencesSay) {
    // setUp changes the defaults that the loop has just restored, run calls one routine, and
    // result and trace are what must come out. A case without preSetup runs with no
    // QORCONTROL_PRE_SETUP value.
    struct Case {
        const char* name;
        std::function<void(QorControlPrefs&, ProbeRoutines&)> setUp;
        std::function<double(QorControl&)> run;
        double result;
        Trace trace;
        std::optional<std::string> preSetup = std::nullopt;  // QORCONTROL_PRE_SETUP
    };
    const auto length = [](QorControl& c) { return measureToolLength(c, nullptr); };
    // A driveMoveTo entry lists the target, the speed and the two inputs; a moveToPoint entry ends
    // with its speed. The usual order is tool off, across at Z 0, down to the start Z, probe, then
    // back up by the same two heights. Length backs off at 100 and radius at 10000. A head at -60
    // rises to 0 before it crosses, while one at 102, 201, -11 is only about 2.4 from the start
    // and crosses at its own height.
    const Case cases[] = {
        {"tool length from home height",
         [](QorControlPrefs&, ProbeRoutines&) {},
         length,
         40,
         {"selectTool 0", "moveToPoint 100 200 0 0 0 0 10000", "moveToPoint 100 200 -10 0 0 0 10000",
          "driveMoveTo 100 200 -50 20 15 -1", "moveToPoint 100 200 -10 0 0 0 100",
          "moveToPoint 100 200 0 0 0 0 100"}},
        {"tool length from below the safe height: up first",
         [](QorControlPrefs&, ProbeRoutines& t) { t.placeHead(700, 500, -60); },
         length,
         40,
         {"selectTool 0", "moveToPoint 700 500 0 0 0 0 10000", "moveToPoint 100 200 0 0 0 0 10000",
          "moveToPoint 100 200 -10 0 0 0 10000", "driveMoveTo 100 200 -50 20 15 -1",
          "moveToPoint 100 200 -10 0 0 0 100", "moveToPoint 100 200 0 0 0 0 100"}},
        {"a start under 5 away is reached without retract",
         [](QorControlPrefs&, ProbeRoutines& t) { t.placeHead(102, 201, -11); },
         length,
         40,
         {"selectTool 0", "moveToPoint 100 200 -11 0 0 0 10000", "moveToPoint 100 200 -10 0 0 0 10000",
          "driveMoveTo 100 200 -50 20 15 -1", "moveToPoint 100 200 -10 0 0 0 100",
          "moveToPoint 100 200 0 0 0 0 100"}},
        {"start X -1000000 takes the current X",
         [](QorControlPrefs& p, ProbeRoutines& t) {
             // Only X is replaced by the head's 300; Y still comes from the preferences as 200.
             p.tool_measuring_start_x = -1000000;
             t.placeHead(300, 400, 0);
         },
         length,
         40,
         {"selectTool 0", "moveToPoint 300 200 0 0 0 0 10000", "moveToPoint 300 200 -10 0 0 0 10000",
          "driveMoveTo 300 200 -50 20 15 -1", "moveToPoint 300 200 -10 0 0 0 100",
          "moveToPoint 300 200 0 0 0 0 100"}},
        {"start Y -999999 is taken literally",
         [](QorControlPrefs& p, ProbeRoutines& t) {
             // One away from the special value of the case above, which shows that the comparison
             // is exact and not a range.
             p.tool_measuring_start_y = -999999;
             t.placeHead(300, 400, 0);
         },
         length,
         40,
         {"selectTool 0", "moveToPoint 100 -999999 0 0 0 0 10000", "moveToPoint 100 -999999 -10 0 0 0 10000",
          "driveMoveTo 100 -999999 -50 20 15 -1", "moveToPoint 100 -999999 -10 0 0 0 100",
          "moveToPoint 100 -999999 0 0 0 0 100"}},
        {"an offset adds to X and Y",
         [](QorControlPrefs&, ProbeRoutines&) {},
         [](QorControl& c) {
             // The offset shifts the whole approach, the probe and the retreat alike: 100 - 30 =
             // 70 and 200 + 12 = 212.
             const ProbeOffset offset{-30, 12};
             return measureToolLength(c, &offset);
         },
         40,
         {"selectTool 0", "moveToPoint 70 212 0 0 0 0 10000", "moveToPoint 70 212 -10 0 0 0 10000",
          "driveMoveTo 70 212 -50 20 15 -1", "moveToPoint 70 212 -10 0 0 0 100",
          "moveToPoint 70 212 0 0 0 0 100"}},
        {"tool length with its enable output and ready input",
         [](QorControlPrefs& p, ProbeRoutines& t) {
             // The input is already on, so the wait succeeds and the probe follows. The trace
             // shows a delay of 250 after switching on and another after switching off; the output
             // writes themselves go to the driver's log and not to the trace.
             p.tool_measuring_enable_output = 7;
             p.tool_measuring_ready_input = 9;
             t.controller_.recordingDriver().setInput(9, true);
         },
         length,
         40,
         {"selectTool 0", "moveToPoint 100 200 0 0 0 0 10000", "moveToPoint 100 200 -10 0 0 0 10000",
          "delay 250", "waitDigitalInput 9 1 10000", "driveMoveTo 100 200 -50 20 15 -1",
          "moveToPoint 100 200 -10 0 0 0 100", "moveToPoint 100 200 0 0 0 0 100", "delay 250"}},
        {"the set-up program moves the head and the target before the probe, the target after it",
         [](QorControlPrefs& p, ProbeRoutines& t) {
             // The program runs twice. The first run lowers the target from -50 to -60, which is
             // where the probe is driven. The second, after the retreat, lowers it to -70 and
             // accounts for the last move in the trace. The length is taken against that final
             // target: -10 - (-70) = 60.
             p.enable_measure_setup_script = true;
             t.useSetupProgram(p);
         },
         length,
         60,
         {"selectTool 0", "moveToPoint 100 200 0 0 0 0 10000", "moveToPoint 100 200 -10 0 0 0 10000",
          "moveToPoint 120 220 -10 0 0 0 10000", "driveMoveTo 120 220 -60 20 15 -1",
          "moveToPoint 120 220 -10 0 0 0 100", "moveToPoint 120 220 0 0 0 0 100",
          "moveToPoint 120 220 0 0 0 0 10000"}},
        {"a start outside the limits is taken from where the pre-setup left the head",
         [](QorControlPrefs& p, ProbeRoutines& t) {
             // X -50 is below the minimum of 0, and the whole start, Z included, then comes from
             // the head at 120, 220, 0. The first move in the trace is the program's own. Here its
             // change to #3010 does not reach the target, which stays -50, so the length is 0 -
             // (-50) = 50.
             p.tool_measuring_start_x = -50;
             t.useSetupProgram(p);
         },
         length,
         50,
         {"selectTool 0", "moveToPoint 120 220 0 0 0 0 10000", "moveToPoint 120 220 0 0 0 0 10000",
          "moveToPoint 120 220 0 0 0 0 10000", "driveMoveTo 120 220 -50 20 15 -1",
          "moveToPoint 120 220 0 0 0 0 100", "moveToPoint 120 220 0 0 0 0 100"},
         ""},
        {"measuring switched off",
         [](QorControlPrefs& p, ProbeRoutines&) { p.tool_measuring_enabled = false; },
         length,
         -1,
         {}},
        {"the warehouse in use without a tool in use",
         [](QorControlPrefs& p, ProbeRoutines&) { p.use_toolbox = true; },
         length,
         -1,
         {}},
        {"a failed probe: -1 after the moves back",
         [](QorControlPrefs&, ProbeRoutines& t) { t.controller_.driveMoveSucceeds = false; },
         length,
         -1,
         {"selectTool 0", "moveToPoint 100 200 0 0 0 0 10000", "moveToPoint 100 200 -10 0 0 0 10000",
          "driveMoveTo 100 200 -50 20 15 -1", "moveToPoint 100 200 -10 0 0 0 100",
          "moveToPoint 100 200 0 0 0 0 100"}},
        {"a stop during the approach ends at once",
         [](QorControlPrefs&, ProbeRoutines& t) { t.controller_.stopAfterCalls = 2; },
         length,
         -1,
         {"selectTool 0", "moveToPoint 100 200 0 0 0 0 10000"}},
        {"radius: the XY distance from the start to the sensor",
         [](QorControlPrefs&, ProbeRoutines&) {},
         measureToolRadius,
         5,
         {"selectTool 0", "moveToPoint 50 60 0 0 0 0 10000", "moveToPoint 50 60 -20 0 0 0 10000",
          "driveMoveTo 53 64 -20 5 16 -1", "moveToPoint 50 60 -20 0 0 0 10000",
          "moveToPoint 50 60 0 0 0 0 10000"}},
        {"radius: the warehouse tool's measure_zoff raises the start Z",
         [](QorControlPrefs& p, ProbeRoutines& t) {
             // The probe runs level, so the offset raises both the start and the drive from -20 to
             // -20 + 4 = -16. The radius stays 5, since it depends on X and Y alone.
             p.use_toolbox = true;
             t.toolbox_.tool_in_use = 3;
             t.toolbox_.entries[3].measure_zoff = 4;
         },
         measureToolRadius,
         5,
         {"selectTool 0", "moveToPoint 50 60 0 0 0 0 10000", "moveToPoint 50 60 -16 0 0 0 10000",
          "driveMoveTo 53 64 -16 5 16 -1", "moveToPoint 50 60 -16 0 0 0 10000",
          "moveToPoint 50 60 0 0 0 0 10000"}},
        {"radius: a failed probe",
         [](QorControlPrefs&, ProbeRoutines& t) { t.controller_.driveMoveSucceeds = false; },
         measureToolRadius,
         -1,
         {"selectTool 0", "moveToPoint 50 60 0 0 0 0 10000", "moveToPoint 50 60 -20 0 0 0 10000",
          "driveMoveTo 53 64 -20 5 16 -1", "moveToPoint 50 60 -20 0 0 0 10000",
          "moveToPoint 50 60 0 0 0 0 10000"}},
        {"thickness, count 0 with table detection: 0 after detecting",
         [](QorControlPrefs& p, ProbeRoutines&) { p.mat_thick_detect_table = true; },
         [](QorControl& c) { return double(measureMaterialThickness(c, 0, nullptr, nullptr)); },
         0,
         {"selectTool 0", "moveToPoint 10 20 -28 0 0 0 10000", "driveMoveTo 10 20 -40 8 17 -1",
          "moveToPoint 10 20 -28 0 0 0 10000"}},
        {"thickness, count 0 without detection: 0 after the tool-off only",
         [](QorControlPrefs&, ProbeRoutines&) {},
         [](QorControl& c) { return double(measureMaterialThickness(c, 0, nullptr, nullptr)); },
         0,
         {"selectTool 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedEnv preSetup("QORCONTROL_PRE_SETUP", c.preSetup);
        // Hides the fixture's prefs_ for one case, so that preferences changed by a case are gone
        // before the next one.
        testsupport::ScopedPrefs prefs;
        configureSensors(*prefs);
        // The toolbox and the controller are shared by all cases and have to be reset by hand. A
        // new case that changes another field of theirs needs a reset here too.
        toolbox_.tool_in_use = -1;
        toolbox_.entries[3].measure_zoff = 0;
        controller_.driveMoveSucceeds = true;
        controller_.stopAfterCalls = -1;
        controller_.stopRequested = false;
        // placeHead drives the controller itself, so the failure and stop settings are cleared
        // first. setUp comes last because a case may move the head again or ask for a stop.
        placeHead(0, 0, 0);
        c.setUp(*prefs, *this);

        // Exact comparison is fine here, as the preferences are whole numbers and the one square
        // root is that of 9 + 16.
        EXPECT_EQ(c.run(controller_), c.result);
        EXPECT_EQ(controller_.trace(), c.trace);
    }
}

// Each point is probed from its own start, the sensor enabled from the first to the last; the
// thickness counts from the table found at the detection's start Z, whose offset is stored.
TEST_F(ProbeRoutines, ThicknessMeasuresEachPointAboveTheDetectedTable) {
    // The sensor offsets apply to the detection as well as to the points: 10, 20 becomes 11, 19
    // and 100, 100 becomes 101, 99.
    prefs_->mat_thick_detect_table = true;
    prefs_->mat_thick_measuring_sensor_xoff = 1;
    prefs_->mat_thick_measuring_sensor_yoff = -1;
    prefs_->mat_thick_measuring_enable_output = 4;
    prefs_->mat_thick_measuring_enable_delay = 50;
    point3d points[] = {{100, 100, 0}, {200, 300, 0}};
    double tableOffset = 0;

    // The return value is the number of points measured, not a thickness; the thicknesses are
    // written to the Z of the points.
    EXPECT_EQ(measureMaterialThickness(controller_, 2, points, &tableOffset), 2);

    EXPECT_EQ(tableOffset, 2);  // found at -28 where -30 was expected
    // The probe touches at its start Z of -5 and the table was found at -28, so the thickness is
    // -5 - (-28) = 23. Counting from the expected -30 would give 25.
    EXPECT_EQ(points[0].z, 23);
    EXPECT_EQ(points[1].z, 23);
    EXPECT_EQ(controller_.trace(),
              (Trace{"selectTool 0", "moveToPoint 11 19 -28 0 0 0 10000", "delay 50",
                     "driveMoveTo 11 19 -40 8 17 -1", "moveToPoint 11 19 -28 0 0 0 10000", "delay 50",
                     "moveToPoint 101 99 -5 0 0 0 10000", "delay 50", "driveMoveTo 101 99 -30 8 17 -1",
                     "moveToPoint 101 99 -5 0 0 0 10000", "moveToPoint 201 299 -5 0 0 0 10000",
                     "driveMoveTo 201 299 -30 8 17 -1", "moveToPoint 201 299 -5 0 0 0 10000", "delay 50"}));
    // Two on and off pairs: one around the table detection and one around both points together.
    // Each of the four switches has its delay of 50 in the trace above.
    EXPECT_EQ(controller_.recordingDriver().callsOf(DriverCall::WriteOutput),
              (std::vector<RecordedCall>{{DriverCall::WriteOutput, 4, 1},
                                         {DriverCall::WriteOutput, 4, 0},
                                         {DriverCall::WriteOutput, 4, 1},
                                         {DriverCall::WriteOutput, 4, 0}}));
}

// A sensor that never reports ready: its output goes on and off again after the 10 s wait, and
// nothing is probed.
TEST_F(ProbeRoutines, ASensorNeverReadyIsSwitchedOffWithoutProbing) {
    struct Case {
        const char* name;
        std::function<double()> run;
    } cases[] = {
        {"length", [this] { return measureToolLength(controller_, nullptr); }},
        {"radius", [this] { return measureToolRadius(controller_); }},
        {"thickness",
         [this] {
             // The point lives only for the call, which is enough because the routine is finished
             // with it when it returns.
             point3d point{5, 5, 0};
             return double(measureMaterialThickness(controller_, 1, &point, nullptr));
         }},
    };
    // All three sensors share output 6 and input 8. No test code switches that input on, so the
    // wait runs out.
    prefs_->tool_measuring_enable_output = prefs_->radius_measuring_enable_output =
        prefs_->mat_thick_measuring_enable_output = 6;
    prefs_->tool_measuring_ready_input = prefs_->radius_measuring_ready_input =
        prefs_->mat_thick_measuring_ready_input = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output writes are compared as a whole list, so those of the previous routine must be
        // gone.
        controller_.recordingDriver().clearLog();
        placeHead(0, 0, 0);

        EXPECT_EQ(c.run(), -1);

        const Trace& trace = controller_.trace();
        // The wait is made once, without a retry, and is the last entry: neither a probe nor a
        // move back follows it, and the head stays where the approach left it.
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "waitDigitalInput 8 1 10000"), 1);
        EXPECT_EQ(trace.back(), "waitDigitalInput 8 1 10000");
        EXPECT_EQ(
            controller_.recordingDriver().callsOf(DriverCall::WriteOutput),
            (std::vector<RecordedCall>{{DriverCall::WriteOutput, 6, 1}, {DriverCall::WriteOutput, 6, 0}}));
    }
}

// A program's measuring action reaches the routines through g_tool_measuring, on g_controller.
TEST_F(ProbeRoutines, TheProgramsMeasuringActionReachesThemOnTheControllerInUse) {
    // Both globals outlive the test while controller_ does not, so they are saved here and
    // restored at the end. The checks in between are non-fatal, so a failing one cannot skip the
    // restoring.
    ToolMeasuring* const previousMeasuring = g_tool_measuring;
    QorControl* const previousController = g_controller;
    g_controller = &controller_;
    installToolMeasuring();

    // Offsets of 0, 0 give the same 40 as a direct call without an offset.
    EXPECT_EQ(g_tool_measuring->measureToolLength(0, 0), 40);
    EXPECT_EQ(g_tool_measuring->measureToolRadius(), 5);
    // The controller is looked up at the time of each call, not remembered at installation. With
    // none set the answer is -1, the same as for a failed measurement.
    g_controller = nullptr;
    EXPECT_EQ(g_tool_measuring->measureToolLength(0, 0), -1);

    g_controller = previousController;
    g_tool_measuring = previousMeasuring;
}

}  // namespace
