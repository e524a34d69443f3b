// The manual controls under Xvfb: execute reads what was typed (uncommitted) in display units and
// degrees, limits the speed, changes tools in 3-D by way of the home Z, fires a pulse at the reached
// point and refuses targets outside the tool's or the shared area; opening, the measuring point and
// the escape from the material.
#include "tests/commands/manual_move_fixture.h"

#include "app/job_run_worker.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller_use.h"
#include "tests/support/control/work_marks.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/jobs/fake_shared_area_client.h"
#include "tests/support/temp_dir.h"

#include <memory>
#include <optional>

namespace {

using manualtest::chooseManual;
using manualtest::typeInto;
using testsupport::DrivePromptAnswerer;
using Lines = std::vector<std::string>;

class ManualMoveCmdGui : public manualtest::ManualMoveFixture {
  protected:
    void typeTarget(const std::string& x, const std::string& y, const std::string& z) {
        typeInto(g_manual_controls_dialog, "x_spinbutton", x);
        typeInto(g_manual_controls_dialog, "y_spinbutton", y);
        typeInto(g_manual_controls_dialog, "z_spinbutton", z);
    }
};

// Inches and degrees typed, not committed: X 1 is 25.4 mm, A 90 is pi/2; a speed above manual_speed
// (200 mm/s, 12 m/min) goes at manual_speed and the field shows it.
TEST_F(ManualMoveCmdGui, ExecuteMovesToTheTypedTargetInMillimetresAndRadians) {
    currentPrefs()->length_units = 25.4;
    openManualControls();
    typeTarget("1", "2", "0");
    typeInto(g_manual_controls_dialog, "a_spinbutton", "90");
    typeInto(g_manual_controls_dialog, "speed_spinbutton", "30");
    controller().clearTrace();

    execute();

    EXPECT_EQ(controller().trace(),
              (Lines{"headUp", "moveToPoint 25.4 50.8 0 1.5708 0 0 200", "disableTool 0"}));
    EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(manualtest::manualWidget("speed_spinbutton"))),
                     12);
    EXPECT_DOUBLE_EQ(controller().machinePosition().a, M_PI / 2);
    EXPECT_FALSE(controller().running);
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(g_manual_controls_dialog));
}

// A new tool in 3-D: the head goes up to the home Z without a tool, the tool changes, and the move
// keeps that Z, whatever was typed.
TEST_F(ManualMoveCmdGui, ChangingToolIn3DLiftsToHomeZAndIgnoresTheTypedZ) {
    currentPrefs()->enable_mode_3d = true;
    currentPrefs()->home_pos.z = 80;
    controller().setMachinePosition(PathPoint{10, 20, 5, 0, 0, 0, 0, 0, 0});
    openManualControls();
    typeTarget("100", "200", "-3");
    chooseManual("tool2_radiobutton");
    chooseManual("head_down_radiobutton");
    controller().clearTrace();

    execute();

    EXPECT_EQ(controller().trace(),
              (Lines{"headDown", "selectTool 0", "moveTo 10 20 80 10000", "selectTool 2",
                     "moveToPoint 100 200 80 0 0 0 200", "disableTool 0"}));
    EXPECT_EQ(controller().currentTool, 2);
}

// The pulse fires once where the move ended; "on" switches the tool on there.
TEST_F(ManualMoveCmdGui, ToolStateActsOnceAtTheReachedPoint) {
    const struct {
        const char* radio;
        const char* last;
    } cases[] = {
        {"tool_pulse_radiobutton", "movePath 10000 10000 0 30,40,0"},
        {"tool_on_radiobutton", "enableTool 0"},
    };
    openManualControls();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        typeTarget("30", "40", "0");
        chooseManual(c.radio);
        controller().clearTrace();
        execute();
        const Lines& trace = controller().trace();
        ASSERT_EQ(trace.size(), 3u) << ::testing::PrintToString(trace);
        EXPECT_EQ(trace[1], "moveToPoint 30 40 0 0 0 0 200");
        EXPECT_EQ(trace[2], c.last);
    }
}

// The calls that found the running mark clear: made beside the marked work that the command server's
// moves and tool selections are refused for.
class RunningMarkWatch : public testsupport::RecordingController {
  public:
    std::vector<std::string> unmarked;

    void headUp() override {
        noted([&] { RecordingController::headUp(); });
    }
    void headDown() override {
        noted([&] { RecordingController::headDown(); });
    }
    void selectTool(int tool, bool flag) override {
        noted([&] { RecordingController::selectTool(tool, flag); });
    }
    void moveTo(const point3d& target, double speed) override {
        noted([&] { RecordingController::moveTo(target, speed); });
    }
    void moveToPoint(const PathPoint& target, double speed) override {
        noted([&] { RecordingController::moveToPoint(target, speed); });
    }
    void movePath(const PointList& path, double speed, double maxSpeed, bool noFilter) override {
        noted([&] { RecordingController::movePath(path, speed, maxSpeed, noFilter); });
    }
    void enableTool(bool flag) override {
        noted([&] { RecordingController::enableTool(flag); });
    }
    void disableTool(bool flag) override {
        noted([&] { RecordingController::disableTool(flag); });
    }

  private:
    template <typename Call>
    void noted(Call call) {
        const bool marked = running;
        call();
        if (!marked) {
            unmarked.push_back(trace().back());
        }
    }
};

// Every step of Execute, the tool change's lift to the home Z and the tool state after the move
// included, is the work of one worker marked running, as a job is.
TEST_F(ManualMoveCmdGui, ExecuteWorksTheMachineOnlyMarkedRunning) {
    const struct {
        const char* name;
        const char* tool;
        const char* state;
        Lines trace;
    } cases[] = {
        {"tool change in 3-D",
         "tool2_radiobutton",
         "tool_off_radiobutton",
         {"headUp", "selectTool 0", "moveTo 10 20 80 10000", "selectTool 2",
          "moveToPoint 100 200 80 0 0 0 200", "disableTool 0"}},
        {"tool on",
         "tool0_radiobutton",
         "tool_on_radiobutton",
         {"headUp", "moveToPoint 100 200 -3 0 0 0 200", "enableTool 0"}},
        {"pulse",
         "tool0_radiobutton",
         "tool_pulse_radiobutton",
         {"headUp", "moveToPoint 100 200 -3 0 0 0 200", "movePath 10000 10000 0 100,200,-3"}},
    };
    currentPrefs()->enable_mode_3d = true;
    currentPrefs()->home_pos.z = 80;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningMarkWatch watch;
        watch.mustHome = false;
        watch.splineInterpolator = false;
        watch.setMachinePosition(PathPoint{10, 20, 5, 0, 0, 0, 0, 0, 0});
        g_controller = &watch;
        openManualControls();
        typeTarget("100", "200", "-3");
        chooseManual(c.tool);
        chooseManual(c.state);
        watch.clearTrace();

        execute();

        testsupport::joinLastWorker();
        g_controller = &controller();
        EXPECT_EQ(watch.trace(), c.trace);
        EXPECT_EQ(watch.unmarked, Lines{});
        EXPECT_FALSE(watch.running);
    }
}

// Another work holds the machine (a remote wait's work guard): Execute's worker is refused, the
// operator is told, and nothing of the command runs, neither the head nor the tool state.
TEST_F(ManualMoveCmdGui, ExecuteRefusedByAnotherWorkDoesNothing) {
    openManualControls();
    typeTarget("30", "40", "0");
    chooseManual("head_down_radiobutton");
    chooseManual("tool_on_radiobutton");
    controller().clearTrace();
    DrivePromptAnswerer operatorSaw(true);
    {
        const ControllerUse otherWork(ControllerHold::kWork);
        execute();
    }

    EXPECT_EQ(operatorSaw.seen(), Lines{"stop: Controller is running !"});
    EXPECT_EQ(controller().trace(), Lines{});
}

// Refusals after the head was set: nothing moves, the operator is told why.
TEST_F(ManualMoveCmdGui, RefusesTargetsOutsideTheToolOrTheSharedArea) {
    openManualControls();
    {
        currentPrefs()->tools_share_warea = false;
        controller().tools[1].offset = point3d{600, 0, 0};
        typeTarget("1000", "10", "0");
        chooseManual("tool1_radiobutton");
        DrivePromptAnswerer operatorSaw(true);
        controller().clearTrace();
        execute();
        EXPECT_EQ(operatorSaw.seen(), Lines{"stop: Error: Position outside tool working area"});
        EXPECT_EQ(controller().trace(), Lines{"headUp"});
        currentPrefs()->tools_share_warea = true;
        chooseManual("tool0_radiobutton");
    }
    using Master = testsupport::FakeSharedAreaClient;
    const struct {
        const char* name;
        Master::Grant grant;
    } cases[] = {
        {"refused", Master::refusal()},
        {"granted short of the target", Master::area(point3d{0, 0, 0}, point3d{50, 50, 0})},
    };
    currentPrefs()->shared_wa_enabled = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!GTK_WIDGET_VISIBLE(g_manual_controls_dialog)) {
            gtk_widget_show(g_manual_controls_dialog);
        }
        Master master;
        master.grants = {c.grant};
        typeTarget("100", "60", "0");
        DrivePromptAnswerer operatorSaw(true);
        controller().clearTrace();
        execute();
        EXPECT_EQ(operatorSaw.seen(), Lines{"stop: Cannot obtain requested area from shared-WA server"});
        EXPECT_EQ(controller().trace(), Lines{"headUp"});
        // The head then asks for the place where it stands.
        EXPECT_EQ(master.requestsOf("requestArea").size(), 2u);
    }
}

TEST_F(ManualMoveCmdGui, OpeningFollowsTheMachineState) {
    {
        testsupport::ScopedEnv disabled("QORCONTROL_DISABLE_MANUAL_MOVE", "1");
        bool jogged = false;
        jogtest::JogOperator jogger({[&] { jogged = true; }});
        gtk_button_clicked(
            GTK_BUTTON(gtk_bin_get_child(GTK_BIN(lookup_widget(g_main_window, "manual_button")))));
        EXPECT_TRUE(jogged);
        EXPECT_FALSE(g_manual_controls_dialog && GTK_WIDGET_VISIBLE(g_manual_controls_dialog));
    }
    controller().beginWork(controller().running);
    {
        DrivePromptAnswerer operatorSaw(true);
        activate("manual_controls");
        EXPECT_EQ(operatorSaw.seen(), Lines{"stop: Controller is running !"});
    }
    currentPrefs()->enable_mode_3d = true;
    activate("manual_controls");
    EXPECT_TRUE(g_manual_offset_dialog && GTK_WIDGET_VISIBLE(g_manual_offset_dialog));
    EXPECT_FALSE(g_manual_controls_dialog && GTK_WIDGET_VISIBLE(g_manual_controls_dialog));
    controller().endWork(controller().running);

    // Opening hides the live adjustments and cancels them.
    controller().correctionTarget.z = 1.5;
    controller().correctionPending = true;
    controller().radialAdjustment = 0.2;
    controller().autoToolZ = false;
    openManualControls();
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_manual_offset_dialog));
    EXPECT_EQ(controller().correctionTarget.z, 0);
    EXPECT_FALSE(controller().correctionPending);
    EXPECT_EQ(controller().radialAdjustment, 0);
    EXPECT_TRUE(controller().autoToolZ);
}

TEST_F(ManualMoveCmdGui, SwitchToJogHidesTheDialogAndJogs) {
    openManualControls();
    bool manualShownWhileJogging = true;
    jogtest::JogOperator jogger(
        {[&] { manualShownWhileJogging = GTK_WIDGET_VISIBLE(g_manual_controls_dialog); }});
    manualtest::click(g_manual_controls_dialog, "switch_to_jog_button");
    EXPECT_EQ(jogger.stepsRun(), 1u);
    EXPECT_FALSE(manualShownWhileJogging);
}

// The typed X and Y (centimetres here) become the measuring start, saved at once; the job measures
// its material again.
TEST_F(ManualMoveCmdGui, MeasuringPointIsStoredSavedAndTheJobForgetsItsPoints) {
    currentPrefs()->length_units = 10;
    auto job = manualtest::programJob(0, 0, 1);
    job->n_measure_points = 2;
    job->cnc_program->measure_points = {point3d{1, 2, 3}};
    setCurrentJob(job);
    openManualControls();
    typeInto(g_manual_controls_dialog, "x_spinbutton", "12.5");
    typeInto(g_manual_controls_dialog, "y_spinbutton", "-3");

    manualtest::click(g_manual_controls_dialog, "measure_point_button");

    EXPECT_DOUBLE_EQ(currentPrefs()->mat_thick_measuring_start_x, 125);
    EXPECT_DOUBLE_EQ(currentPrefs()->mat_thick_measuring_start_y, -30);
    EXPECT_EQ(job->measurePointCount(), 0);
    EXPECT_EQ(job->n_measure_points, 0);
    std::unique_ptr<QorControlPrefs> saved(QorControlPrefs::load(prefsFilePath().c_str()));
    ASSERT_TRUE(saved);
    EXPECT_DOUBLE_EQ(saved->mat_thick_measuring_start_x, 125);
    EXPECT_DOUBLE_EQ(saved->mat_thick_measuring_start_y, -30);
}

// 2 mm along (3, 4, 0) from (10, 20, 5) at home_speed, with the controller held for work and marked
// running while it moves, then a stop that leaves the machine needing homing.
TEST_F(ManualMoveCmdGui, EscapeMovesTwoMillimetresAlongTheVectorThenStops) {
    controller().setMachinePosition(PathPoint{10, 20, 5, 0, 0, 0, 0, 0, 0});
    setCurrentJob(manualtest::programJob(3, 4, 0));
    controller().clearTrace();
    g_measure_length_request = true;  // a length measurement the last run asked for

    activate("escape_from_material");

    EXPECT_EQ(traced("moveToPoint"), Lines{"moveToPoint 11.2 21.6 5 0 0 0 40"});
    EXPECT_TRUE(controller().runningAtLastMoveToPoint);
    EXPECT_TRUE(controller().workHeldAtLastMoveToPoint);
    EXPECT_FALSE(controller().running);
    EXPECT_TRUE(controller().mustHome);
    EXPECT_FALSE(g_measure_length_request);
}

// A controller built without a driver (its configuration failed) is refused instead of ending the
// program.
TEST_F(ManualMoveCmdGui, EscapeWithoutADriverIsRefused) {
    setCurrentJob(manualtest::programJob(3, 4, 0));
    controller().clearTrace();
    std::unique_ptr<IBDriver> driver = std::move(controller().driver);
    DrivePromptAnswerer operatorSaw(true);

    activate("escape_from_material");

    controller().driver = std::move(driver);
    EXPECT_EQ(operatorSaw.seen(),
              Lines{"stop: Error: Interface board not detected. Please check cablings !"});
    EXPECT_TRUE(controller().trace().empty()) << ::testing::PrintToString(controller().trace());
    EXPECT_FALSE(controller().mustHome);
}

// A machine that another work holds (a worker taking it, a remote wait) is refused as a running one.
TEST_F(ManualMoveCmdGui, EscapeRefusals) {
    enum class Busy { No, Running, WorkHeld };
    const struct {
        const char* name;
        std::shared_ptr<Job> job;
        Busy busy;
        const char* text;
    } cases[] = {
        {"running", manualtest::programJob(1, 0, 0), Busy::Running, "Controller is running !"},
        {"held for work elsewhere", manualtest::programJob(1, 0, 0), Busy::WorkHeld,
         "Controller is running !"},
        {"no job", nullptr, Busy::No, "There is no current Job !"},
        {"empty job", std::make_shared<Job>(), Busy::No, "There is no current Job !"},
        {"drawing", manualtest::drawingJob(), Busy::No, "Current Job must be working in Full CNC mode !"},
        {"no vector", manualtest::programJob(1e-7, 0, 0), Busy::No,
         "Escape vector not defined in CNC program !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrentJob(c.job);
        testsupport::markWork(controller(), controller().running, c.busy == Busy::Running);
        std::optional<ControllerUse> work;
        if (c.busy == Busy::WorkHeld) {
            work.emplace(ControllerHold::kWork);
        }
        controller().clearTrace();
        DrivePromptAnswerer operatorSaw(true);
        activate("escape_from_material");
        EXPECT_EQ(operatorSaw.seen(), Lines{std::string("stop: ") + c.text});
        EXPECT_TRUE(controller().trace().empty()) << ::testing::PrintToString(controller().trace());
        EXPECT_FALSE(controller().mustHome);
        controller().endWork(controller().running);
    }
}

TEST_F(ManualMoveCmdGui, Screenshot) {
    currentPrefs()->enable_mode_3d = true;
    openManualControls();
    ASSERT_TRUE(testsupport::showAndPaint(g_manual_controls_dialog));
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(manualtest::manualWidget("z_spinbutton")));
    EXPECT_TRUE(
        testsupport::savePicture(g_manual_controls_dialog, testsupport::artifactPath("manual_controls.png")));
}

}  // namespace
