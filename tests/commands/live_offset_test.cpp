// The live Z and radial adjustments: the Z step from the environment (bad values fall back), the
// direction down takes on machines homed at either end of Z, the limits, the radial range, the
// opening refusals and the keys that reach the main window from both dialogs.
#include "commands/live_offset.h"

#include "tests/commands/manual_move_fixture.h"

#include "config/qorcontrol_prefs.h"
#include "tests/support/control/work_marks.h"
#include "tests/support/dialogs/event_senders.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/temp_dir.h"

#include <gdk/gdkkeysyms.h>

#include <optional>

namespace {

using manualtest::click;
using testsupport::DrivePromptAnswerer;
using testsupport::ScopedEnv;
using Lines = std::vector<std::string>;

TEST(LiveOffsetCmd, ZStepFromTheEnvironment) {
    const struct {
        std::optional<std::string> text;
        double step;
    } cases[] = {
        {std::nullopt, 0.25}, {"0.1", 0.1},  {"2", 2},      {"nan", 0.25},   {"-1", 0.25},
        {"0", 0.25},          {"inf", 0.25}, {"abc", 0.25}, {"1e400", 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(unset)"));
        ScopedEnv step("QORCONTROL_Z_ADJUST_STEP", c.text);
        EXPECT_EQ(zAdjustStep(), c.step);
    }
}

TEST(LiveOffsetCmd, DownPointsAwayFromTheHomeEnd) {
    EXPECT_EQ(zDownDirection(0, 0, 100), 1);       // home at the bottom: the material lies toward +Z
    EXPECT_EQ(zDownDirection(100, -50, 100), -1);  // home at the top
    EXPECT_EQ(zDownDirection(0, -100, 0), -1);
}

class LiveOffsetCmdGui : public manualtest::ManualMoveFixture {
  protected:
    void SetUp() override {
        ManualMoveFixture::SetUp();
        // Home at the top of Z: down is -Z.
        currentPrefs()->enable_mode_3d = true;
        currentPrefs()->home_pos.z = 100;
        currentPrefs()->limit_min.z = -50;
        currentPrefs()->limit_max.z = 100;
    }
    void openZ() {
        activate("manual_z_adjustment");
        ASSERT_TRUE(g_manual_offset_dialog && GTK_WIDGET_VISIBLE(g_manual_offset_dialog));
    }
    double zTarget() { return controller().correctionTarget.z; }
};

// The dialog opens with no job running; each button moves the target, "fast" four steps at once.
TEST_F(LiveOffsetCmdGui, ZStepsMoveTheTargetWithinTheLimits) {
    ScopedEnv step("QORCONTROL_Z_ADJUST_STEP", "0.1");
    controller().setMachinePosition(PathPoint{0, 0, 10, 0, 0, 0, 0, 0, 0});
    openZ();
    const struct {
        const char* button;
        double change;
    } cases[] = {
        {"fast_up_button", 0.4}, {"up_button", 0.1}, {"down_button", -0.1}, {"fast_down_button", -0.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        controller().correctionPending = false;
        const double before = zTarget();
        click(g_manual_offset_dialog, c.button);
        EXPECT_NEAR(zTarget() - before, c.change, 1e-12);
        EXPECT_TRUE(controller().correctionPending);
    }

    // Near the top, up would leave the Z range; near the bottom, down would.
    const struct {
        double z;
        const char* button;
    } beyond[] = {{99.95, "up_button"}, {-49.95, "down_button"}};
    for (const auto& c : beyond) {
        SCOPED_TRACE(c.button);
        controller().setMachinePosition(PathPoint{0, 0, c.z, 0, 0, 0, 0, 0, 0});
        controller().correctionPending = false;
        const double before = zTarget();
        click(g_manual_offset_dialog, c.button);
        EXPECT_EQ(zTarget(), before);
        EXPECT_FALSE(controller().correctionPending);
    }
}

// A step that is no number must not reach the target: "nan" steps 0.25.
TEST_F(LiveOffsetCmdGui, ANanStepMovesByTheDefault) {
    ScopedEnv step("QORCONTROL_Z_ADJUST_STEP", "nan");
    openZ();
    click(g_manual_offset_dialog, "up_button");
    EXPECT_EQ(zTarget(), 0.25);
}

TEST_F(LiveOffsetCmdGui, ZAdjustmentRefusals) {
    const struct {
        bool spline, mode3d;
        const char* text;
    } cases[] = {
        {true, true, "Manual Z Adjustment not available in Spline Interpolation Mode."},
        {false, false, "Error: Z Axis / 3D Mode isn't enabled !\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        currentPrefs()->spline_interpolator = c.spline;
        currentPrefs()->enable_mode_3d = c.mode3d;
        DrivePromptAnswerer operatorSaw(true);
        activate("manual_z_adjustment");
        EXPECT_EQ(operatorSaw.seen(), Lines{std::string("stop: ") + c.text});
        EXPECT_FALSE(g_manual_offset_dialog && GTK_WIDGET_VISIBLE(g_manual_offset_dialog));
    }
}

// Only while a job runs, and then the buttons keep the adjustment within half a millimetre.
TEST_F(LiveOffsetCmdGui, RadialAdjustmentOpensOnlyWhileRunningAndStaysWithinHalfAMillimetre) {
    const struct {
        const char* name;
        bool job, running, spline;
        const char* text;
    } refusals[] = {
        {"no job", false, true, false, "There is no current Job !"},
        {"idle", true, false, false, "Controller isn't running !"},
        {"splines", true, true, true, "Radial Adjustment not available in Spline Interpolation Mode."},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        setCurrentJob(c.job ? manualtest::drawingJob() : nullptr);
        testsupport::markWork(controller(), controller().running, c.running);
        currentPrefs()->spline_interpolator = c.spline;
        DrivePromptAnswerer operatorSaw(true);
        activate("manual_radial_adjustment");
        EXPECT_EQ(operatorSaw.seen(), Lines{std::string("stop: ") + c.text});
        EXPECT_FALSE(g_radial_adjustment_dialog && GTK_WIDGET_VISIBLE(g_radial_adjustment_dialog));
    }
    currentPrefs()->spline_interpolator = false;
    activate("manual_radial_adjustment");
    ASSERT_TRUE(g_radial_adjustment_dialog && GTK_WIDGET_VISIBLE(g_radial_adjustment_dialog));
    controller().endWork(controller().running);

    GtkWidget* entry = lookup_widget(g_radial_adjustment_dialog, "adjustment_entry");
    for (int press = 0; press < 11; ++press) {
        click(g_radial_adjustment_dialog, "right_button");
    }
    EXPECT_DOUBLE_EQ(controller().radialAdjustment, 0.5);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "0.500");
    click(g_radial_adjustment_dialog, "clear_button");
    EXPECT_EQ(controller().radialAdjustment, 0);
    for (int press = 0; press < 12; ++press) {
        click(g_radial_adjustment_dialog, "left_button");
    }
    EXPECT_DOUBLE_EQ(controller().radialAdjustment, -0.5);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "-0.500");
}

// Control with keypad plus moves the main window's speed slider from inside either dialog.
TEST_F(LiveOffsetCmdGui, MainWindowKeysWorkInsideBothDialogs) {
    openZ();
    setCurrentJob(manualtest::drawingJob());
    controller().beginWork(controller().running);
    activate("manual_radial_adjustment");
    controller().endWork(controller().running);
    GtkRange* speed = GTK_RANGE(lookup_widget(g_main_window, "speed_hscale"));
    gtk_range_set_value(speed, 50);
    for (GtkWidget* dialog : {g_manual_offset_dialog, g_radial_adjustment_dialog}) {
        SCOPED_TRACE(gtk_widget_get_name(dialog));
        const double before = gtk_range_get_value(speed);
        ASSERT_TRUE(testsupport::sendKey(dialog, GDK_KP_Add, GDK_CONTROL_MASK));
        EXPECT_EQ(gtk_range_get_value(speed), before + 1);
    }
}

TEST_F(LiveOffsetCmdGui, Screenshot) {
    controller().correctionApplied.z = -1.25;
    openZ();
    ASSERT_TRUE(testsupport::showAndPaint(g_manual_offset_dialog));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(lookup_widget(g_manual_offset_dialog, "offset_entry"))),
                 "-1.250");
    EXPECT_TRUE(testsupport::savePicture(g_manual_offset_dialog,
                                         testsupport::artifactPath("manual_z_adjustment.png")));
}

}  // namespace
