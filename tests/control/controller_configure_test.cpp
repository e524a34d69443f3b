/*
 * Checks what a controller makes of its preferences at construction: which axes, tools, zones,
 * alarms and intensity channels exist, and with what derived or clamped values. A test writes
 * preferences first, then builds the controller and reads its public fields, because the
 * configuration happens in the constructor. Most use the Null Driver through configured(); two
 * hand a simulated driver to QorControlFeed to stand in for bus drives. The large table gives each
 * row its own preferences and log, while the other controller tests change the fixture's. The
 * speed and torque table is tested on a bare axis.
 */
#include "control/controller.h"
#include "control/controller_feed.h"
#include "geometry/angles.h"
#include "tests/control/controller_fixture.h"
#include "tests/support/drivers/sim_machine_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ScopedEnv;

// The largest double means no limit: it is the current limit when none is enabled and the speed
// that closes the torque table.
constexpr double kNoLimit = std::numeric_limits<double>::max();

class ControllerConfigure : public testsupport::ControllerTest {
  protected:
    // A pulse controller over the Null Driver (8 drives), configured once from the preferences.
    std::unique_ptr<QorControl> configured() {
        // The preferences are read when this is called, so a test has to write them before;
        // changing them later does not reach a controller already built.
        prefs->driver_type = 1;
        return std::make_unique<QorControl>(*prefs, false);
    }
};

// One row of the large table: set changes otherwise default preferences, check then sees the
// finished controller and everything logged while it was built.
struct ConfigureCase {
    const char* what;
    std::function<void(QorControlPrefs&)> set;
    std::function<void(const QorControl&, const std::string& log)> check;
};

TEST_F(ControllerConfigure, EdgeCasesOfThePreferences) {
    const ConfigureCase cases[] = {
        {"20 vacuum areas: 12 zones", [](QorControlPrefs& p) { p.n_vacuum_areas = 20; },
         [](const QorControl& c, const std::string&) {
             // The division is by the capped count of 12, not by the 20 asked for: twelve equal
             // zones reach the table's edge at 1500, whereas twelve of twenty would end at 900.
             // Outputs count up from 8, so the last zone has 19.
             EXPECT_EQ(c.vacuumZoneCount, 12);
             EXPECT_EQ(c.vacuumZones[11].output, 8 + 11);
             EXPECT_DOUBLE_EQ(c.vacuumZones[11].upperRight.x, 1500);
         }},
        {"no vacuum areas: no zones and no margin", [](QorControlPrefs& p) { p.n_vacuum_areas = 0; },
         [](const QorControl& c, const std::string&) {
             EXPECT_EQ(c.vacuumZoneCount, 0);
             EXPECT_EQ(c.vacuumMargin, 0);
             // The zone table still has an entry 0 when the count is 0, so enabled has to be false
             // there as well.
             EXPECT_FALSE(c.vacuumZones[0].enabled);
         }},
        {"first boundary 0: equal zones, the others ignored",
         [](QorControlPrefs& p) {
             // With the first boundary at 0 the second is not looked at: 1500 in three zones gives
             // edges at 500 and 1000, not at 100.
             p.n_vacuum_areas = 3;
             p.vacuum_area_coords[1] = 100;
         },
         [](const QorControl& c, const std::string&) {
             EXPECT_DOUBLE_EQ(c.vacuumZones[1].lowerLeft.x, 500);
             EXPECT_DOUBLE_EQ(c.vacuumZones[1].upperRight.x, 1000);
             EXPECT_DOUBLE_EQ(c.vacuumZones[1].upperRight.y, 1000) << "the whole table across";
             EXPECT_DOUBLE_EQ(c.vacuumMargin, 125);
         }},
        {"given boundaries along Y",
         [](QorControlPrefs& p) {
             p.n_vacuum_areas = 3;
             p.vacuum_orient_y = true;
             p.vacuum_area_coords[0] = 100;
             p.vacuum_area_coords[1] = 700;
         },
         [](const QorControl& c, const std::string&) {
             // Two boundaries make three zones, 0 to 100, 100 to 700 and 700 to 1000; the last
             // edge is the table's own. Each zone then spans the full 1500 in X.
             EXPECT_DOUBLE_EQ(c.vacuumZones[0].lowerLeft.y, 0);
             EXPECT_DOUBLE_EQ(c.vacuumZones[0].upperRight.y, 100);
             EXPECT_DOUBLE_EQ(c.vacuumZones[1].upperRight.y, 700);
             EXPECT_DOUBLE_EQ(c.vacuumZones[2].upperRight.y, 1000);
             EXPECT_DOUBLE_EQ(c.vacuumZones[2].upperRight.x, 1500);
         }},
        {"two axes on one drive: the later is disabled", [](QorControlPrefs& p) { p.y_drive = 0; },
         [](const QorControl& c, const std::string& log) {
             // X comes first and keeps drive 0; Y, asking for the same one, is switched off and
             // the hardware counts as not ok.
             EXPECT_TRUE(c.axes[kAxisX]->enabled);
             EXPECT_FALSE(c.axes[kAxisY]->enabled);
             EXPECT_EQ(log, "Disabling Y Axis: Wrong input/drive number!\n");
             EXPECT_FALSE(c.hardwareOk);
         }},
        {"a disabled Z on X's drive is not checked", [](QorControlPrefs& p) { p.z_drive = 0; },
         [](const QorControl& c, const std::string& log) {
             // Z stays disabled because mode 3D is not on, and a disabled axis neither claims a
             // drive nor logs. The last row turns mode 3D on and there Z's drive number is
             // checked.
             EXPECT_FALSE(c.axes[kAxisZ]->enabled);
             EXPECT_EQ(log, "");
             EXPECT_TRUE(c.hardwareOk);
         }},
        {"V/Y gantry on a used drive: both off, hardware still ok",
         [](QorControlPrefs& p) {
             p.enable_gantry = true;
             p.gantry_master_axis = 'Y';
             p.uv_drive = 0;
         },
         [](const QorControl& c, const std::string& log) {
             // V asks for drive 0, which X holds. The master goes down with its slave, as one side
             // of a gantry must not move alone.
             EXPECT_FALSE(c.axes[kAxisY]->enabled);
             EXPECT_FALSE(c.axes[kAxisY]->gantrySlave->enabled);
             EXPECT_EQ(log, "Disabling gantry V and Y Axis: Wrong input/drive number!\n");
             // Unlike a plain clash of two axes, this one leaves hardwareOk true, so the flag
             // alone does not tell that Y is off.
             EXPECT_TRUE(c.hardwareOk);
         }},
        {"U/X gantry on a drive the driver lacks",
         [](QorControlPrefs& p) {
             p.enable_gantry = true;
             p.uv_drive = 8;
         },
         [](const QorControl& c, const std::string& log) {
             // The Null Driver has eight drives, 0 to 7, so 8 is the first number out of range.
             // This gantry refusal does clear hardwareOk.
             EXPECT_FALSE(c.axes[kAxisX]->enabled);
             EXPECT_EQ(log, "Disabling gantry U and X Axis: Wrong input/drive number!\n");
             EXPECT_FALSE(c.hardwareOk);
         }},
        {"equal intensity ends: the minimum one below",
         [](QorControlPrefs& p) {
             p.enable_intensity = true;
             p.min_intensity = 100;
             p.max_intensity = 100;
         },
         [](const QorControl& c, const std::string&) {
             // Equal ends would leave a span of zero between them; the minimum gives way, 100 to
             // 99, and the maximum is kept.
             EXPECT_EQ(c.intensityChannels[0].minIntensity, 99);
             EXPECT_EQ(c.intensityChannels[0].maxIntensity, 100);
         }},
        {"acceleration times below 5 ms", [](QorControlPrefs& p) { p.working_acc_time = 2; },
         [](const QorControl& c, const std::string&) {
             // The floor of 5 applies to the working time given as 2; the rapids time was not
             // touched and keeps its 200.
             EXPECT_EQ(c.workingAccTime, 5);
             EXPECT_EQ(c.rapidsAccTime, 200);
         }},
        {"relative home speed above 1", [](QorControlPrefs& p) { p.home_rot_rel_speed = 3; },
         [](const QorControl& c, const std::string&) { EXPECT_EQ(c.homeRotRelSpeed, 1); }},
        {"C turning range of one turn",
         [](QorControlPrefs& p) {
             p.enable_orient = true;
             p.c_rot_limit = 360;
         },
         [](const QorControl& c, const std::string&) {
             // The cast is unchecked, so it holds only because the C entry is built as an
             // orientation axis; the same cast on X would be undefined behaviour.
             auto& axis = static_cast<const QorControlOrientationAxis&>(*c.axes[kAxisC]);
             EXPECT_DOUBLE_EQ(axis.range, 2 * kPi);
             EXPECT_FALSE(axis.fixedLimits);
             // 360 is not beyond one turn, so the limits are not fixed and symmetric mode may set
             // them. The maximum stops 1e-5 short of the full turn, where the angle would be the
             // same as 0.
             EXPECT_DOUBLE_EQ(axis.maxLimit, 2 * kPi - 1e-5) << "set by the symmetric mode";
         }},
        {"C turning range beyond one turn: limits from the angles",
         [](QorControlPrefs& p) {
             p.enable_orient = true;
             p.c_rot_limit = 400;
             p.c_min_angle = -200;
             p.c_max_angle = 200;
         },
         [](const QorControl& c, const std::string&) {
             // Past 360 the two angles become the limits themselves, -200 to 200, and the range is
             // the 400 given. fixedLimits then keeps symmetric mode from replacing them.
             auto& axis = static_cast<const QorControlOrientationAxis&>(*c.axes[kAxisC]);
             EXPECT_DOUBLE_EQ(axis.minLimit, -200 * kPi / 180);
             EXPECT_DOUBLE_EQ(axis.range, 400 * kPi / 180);
             EXPECT_TRUE(axis.fixedLimits);
             EXPECT_FALSE(axis.symmetric);
         }},
        {"endless C is symmetric by half a turn", [](QorControlPrefs& p) { p.enable_orient = true; },
         [](const QorControl& c, const std::string&) {
             auto& axis = static_cast<const QorControlOrientationAxis&>(*c.axes[kAxisC]);
             EXPECT_TRUE(axis.symmetric);
             EXPECT_DOUBLE_EQ(axis.minLimit, -kPi / 2);
         }},
        {"tool heights are clamped into Z's limits, a second-head tool's into Z2's",
         [](QorControlPrefs& p) {
             p.limit_max.z = 50;
             p.tool_up_z[1] = 80;
             p.tool_down_z[1] = -5;
             p.tool_use_2nd_head[2] = true;
             p.z2_min_limit = 10;
             p.z2_max_limit = 30;
             p.tool_up_z[2] = 80;
         },
         [](const QorControl& c, const std::string&) {
             // Tool 1 is held to Z: 80 comes down to 50 and -5 up to 0. Tool 2 uses the second
             // head, so the same 80 ends at 30, and its down height, not set by this row, at Z2's
             // minimum of 10.
             EXPECT_EQ(c.tools[1].upZ, 50);
             EXPECT_EQ(c.tools[1].downZ, 0);
             EXPECT_EQ(c.tools[2].upZ, 30);
             EXPECT_EQ(c.tools[2].downZ, 10);
             EXPECT_TRUE(c.tools[2].secondHeadOnly);
         }},
        {"pause outputs separated by ';' and blanks",
         [](QorControlPrefs& p) { std::strcpy(p.on_pause_disable_outputs, "3;5 7"); },
         [](const QorControl& c, const std::string&) {
             // The list has a fixed length, and places without an output hold -1.
             EXPECT_THAT(c.pauseOffOutputs,
                         testing::ElementsAre(3, 5, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
         }},
        {"pause outputs end at the first place without a number",
         [](QorControlPrefs& p) { std::strcpy(p.on_pause_disable_outputs, "3;x;5"); },
         [](const QorControl& c, const std::string&) {
             // Reading ends at the x, so the 5 after it is lost and its place holds -1 like the
             // unused ones.
             EXPECT_EQ(c.pauseOffOutputs[0], 3);
             EXPECT_EQ(c.pauseOffOutputs[1], -1);
             EXPECT_EQ(c.pauseOffOutputs[2], -1);
         }},
        {"drive numbers -1 and 99: both off, nothing outside the table",
         [](QorControlPrefs& p) {
             // Both numbers lie outside the drive table, so the range has to be checked before
             // they are used as an index. Mode 3D is switched on because Z's drive is only checked
             // when Z is enabled.
             p.x_drive = -1;
             p.enable_mode_3d = true;
             p.z_drive = 99;
         },
         [](const QorControl& c, const std::string& log) {
             EXPECT_FALSE(c.axes[kAxisX]->enabled);
             EXPECT_FALSE(c.axes[kAxisZ]->enabled);
             EXPECT_TRUE(c.axes[kAxisY]->enabled);
             EXPECT_EQ(log,
                       "Disabling X Axis: Wrong input/drive number!\n"
                       "Disabling Z Axis: Wrong input/drive number!\n");
         }},
    };
    for (const ConfigureCase& c : cases) {
        testsupport::ScopedPrefs casePrefs;
        // Opened before the controller is built, because the messages that the checks compare are
        // written during construction.
        testsupport::ScopedLog caseLog;
        c.set(*casePrefs);
        // Set after the row's own changes, so every row runs on the same driver whatever it sets.
        casePrefs->driver_type = 1;
        casePrefs->interface_base_port = 0;
        QorControl controller(*casePrefs, false);
        // Most checks in the lambdas carry no message of their own; the trace adds the row's name
        // to a failure inside them.
        SCOPED_TRACE(c.what);
        c.check(controller, caseLog.text());
    }
}

// The variable counts only when the current limit is on; otherwise the input stays -1. Text
// without digits reads as input 0, not as -1, and a number too large for an int ends at the
// largest one, 2147483647.
TEST_F(ControllerConfigure, AuxiliaryCurrentInputOnlyWithTheCurrentLimit) {
    const struct {
        const char* value;
        bool limited;
        int input;
    } cases[] = {{"7", false, -1}, {"7", true, 7}, {"seven", true, 0}, {"99999999999", true, 2147483647}};
    for (const auto& c : cases) {
        // In place before configured() is called, as the variable is read while the controller is
        // built.
        ScopedEnv aux("SPINDLE_AUX_CURR_INPUT", c.value);
        prefs->enable_spindle_current_limit = c.limited;
        std::unique_ptr<QorControl> controller = configured();
        EXPECT_EQ(controller->intensityChannels[0].auxCurrentInput, c.input) << c.value << c.limited;
        EXPECT_EQ(controller->intensityChannels[1].auxCurrentInput, -1) << "spindle 2 has none";
        EXPECT_EQ(controller->intensityChannels[0].currentLimit, c.limited ? 50 : kNoLimit);
    }
}

TEST_F(ControllerConfigure, DerivedAxisValues) {
    prefs->x_turn_steps = 200;
    prefs->x_microsteps = 10;
    prefs->x_turn_dist = 5;
    prefs->x_max_rpm = 600;
    prefs->home_pos.x = 10;
    std::unique_ptr<QorControl> controller = configured();
    const QorControlAxis& x = *controller->axes[kAxisX];
    // 200 steps times 10 microsteps make 2000 steps a turn, and 5 divided by 2000 is 0.0025. The
    // home position of 10 is then 4000 steps.
    EXPECT_DOUBLE_EQ(x.stepDistance, 0.0025);
    // The clock ticks that one step lasts at a speed of one unit per second; dividing it by a
    // speed gives the ticks per step at that speed.
    EXPECT_DOUBLE_EQ(x.ticksPerUnit, clock.rate() * 0.0025);
    // 600 turns a minute are 10 a second, each 5 long.
    EXPECT_DOUBLE_EQ(x.maxSpeed, 50);
    EXPECT_EQ(x.homeSteps, 4000);
    EXPECT_EQ(x.position, 4000) << "construction puts every enabled axis at home";
    EXPECT_EQ(x.letter, 'X');
    // The second X axis has the small letter, so the two can be told apart in messages.
    EXPECT_EQ(controller->axes[kAxisX2]->letter, 'x');
    const QorControlAxis& c = *controller->axes[kAxisC];
    // A full turn of 2 pi divided by the ratio of 2.
    EXPECT_DOUBLE_EQ(c.turnDistance, kPi) << "transmission ratio 2";
    EXPECT_EQ(static_cast<const QorControlOrientationAxis&>(c).minEdgeSteps,
              std::llround(22.5 * kPi / 180 * 0.5 / c.stepDistance));
}

// The two enable flags are not enough while the spline interpolator is on. Switching it off, tool
// changing, or a single tool that forces A and B, here tool 3, is each sufficient to bring both
// axes in.
TEST_F(ControllerConfigure, TiltAxesNeedTheVectorPlannerToolChangingOrAForcingTool) {
    const struct {
        bool spline;
        bool toolChanging;
        bool forcing;
        bool enabled;
    } cases[] = {{true, false, false, false},
                 {false, false, false, true},
                 {true, true, false, true},
                 {true, false, true, true}};
    for (const auto& c : cases) {
        // The preferences live as long as the test, so every row writes all of these fields again
        // and nothing carries over from the row before.
        prefs->enable_a_axis = true;
        prefs->enable_b_axis = true;
        prefs->spline_interpolator = c.spline;
        prefs->tool_changing = c.toolChanging;
        prefs->tool_force_ab[3] = c.forcing;
        std::unique_ptr<QorControl> controller = configured();
        EXPECT_EQ(controller->axes[kAxisA]->enabled, c.enabled) << c.spline << c.toolChanging << c.forcing;
        EXPECT_EQ(controller->axes[kAxisB]->enabled, c.enabled);
    }
}

TEST_F(ControllerConfigure, SpeedsAndToolSpeedLimits) {
    prefs->start_speed = 10;
    prefs->stop_speed = 4;
    prefs->max_diameter_speed = 900;
    prefs->tool_speed_limit[1] = 5000;
    prefs->tool_speed_limit[2] = 0;
    prefs->tool_speed_limit[5] = 5000;
    std::unique_ptr<QorControl> controller = configured();
    EXPECT_DOUBLE_EQ(controller->minSpeed, 0.8);
    EXPECT_DOUBLE_EQ(controller->tools[1].speedLimit, 900);
    // A tool limit of 0 means neither standstill nor unlimited: it becomes a small positive speed,
    // here a hundredth of the minSpeed of 0.8. Tool 1 shows the other end, where 5000 is cut to
    // the diameter speed of 900.
    EXPECT_DOUBLE_EQ(controller->tools[2].speedLimit, 0.008);
    EXPECT_DOUBLE_EQ(controller->tools[5].speedLimit, 5000) << "tools 0 and 5 are not limited";
    EXPECT_DOUBLE_EQ(controller->rapidsStartSpeed, 10);
    // Manual speed has a floor of 200 and follows the fastest axis above that.
    EXPECT_DOUBLE_EQ(controller->maxManualSpeed, std::max(200.0, controller->maxAxisSpeed));
}

// An input of -1, meaning none, counts as existing. 59 is the last plain input and 60 the first
// one missing. 505 is virtual input 5 and exists only if its operand does: 1039 passes, 1040 does
// not. In the last row the function is given to virtual input 5, while the alarm asks for 510.
TEST_F(ControllerConfigure, AlarmInputsExistOnTheHeadDriver) {
    const struct {
        int input;
        int function;  // of virtual input 5
        int operandB;
        bool exists;
    } cases[] = {{-1, 0, 0, true},     {59, 0, 0, true},      {60, 0, 0, false}, {905, 0, 0, true},
                 {505, 4, 1039, true}, {505, 4, 1040, false}, {510, 1, 0, false}};
    for (const auto& c : cases) {
        prefs->alarm_sensor_input[3] = c.input;
        prefs->log_func_input_f[5] = c.function;
        prefs->log_func_input_b[5] = c.operandB;
        // Built anew for each row, because inputExists is worked out during construction.
        std::unique_ptr<QorControl> controller = configured();
        EXPECT_EQ(controller->alarms[3].inputExists, c.exists) << c.input << " " << c.operandB;
    }
}

TEST_F(ControllerConfigure, GantrySlavesAndHomeRotorPositionsByLetter) {
    prefs->enable_gantry = true;
    prefs->gantry_master_axis = 'Y';
    prefs->uv_drive = 4;
    prefs->uv_invert_dir = true;
    prefs->uv_home_rotor_pos = 33;
    prefs->y_home_rotor_pos = 22;
    prefs->driver_type = 4;
    // The controller takes ownership of the driver, so the test keeps no pointer to it.
    QorControlFeed controller(*prefs, false, std::make_unique<testsupport::SimMachineDriver>());
    const QorControlAxis* slave = controller.axes[kAxisY]->gantrySlave;
    // Asserted rather than expected, since the lines below read through the pointer and must not
    // run when it is null.
    ASSERT_TRUE(slave);
    // The slave's letter follows its master: V beside Y, as U goes with X. The step distance also
    // comes from the master, since both ends must travel equally per step, but the inversion is
    // its own.
    EXPECT_EQ(slave->letter, 'V');
    EXPECT_TRUE(slave->invertDirection);
    EXPECT_DOUBLE_EQ(slave->stepDistance, controller.axes[kAxisY]->stepDistance);
    EXPECT_EQ(controller.homeRotorPositions[1], 22);
    EXPECT_EQ(controller.homeRotorPositions[4], 33);
    // No home rotor position was given for X, and -1 marks that.
    EXPECT_EQ(controller.homeRotorPositions[0], -1);
}

TEST_F(ControllerConfigure, BusDrivesBeyondThePlaceholdersCount) {
    prefs->driver_type = 4;
    prefs->enable_mode_3d = true;
    prefs->enable_x2_axis = true;
    prefs->tool_active[4] = true;
    prefs->tool_use_2nd_head[4] = true;
    prefs->x2_drive = 9;
    testsupport::RecordingDriverOptions tenDrives;
    // Ten drives are numbered 0 to 9, so the 9 given to X2 is the last valid one; checked against
    // eight drives it would be refused.
    tenDrives.axes = 10;
    QorControlFeed controller(*prefs, false, std::make_unique<testsupport::SimMachineDriver>(tenDrives));
    EXPECT_TRUE(controller.axes[kAxisX2]->enabled) << "drive 9 exists on the bus";
    EXPECT_TRUE(controller.hardwareOk) << "the placeholder's eight drives do not count";
    EXPECT_EQ(controller.driveCount, 10);
}

TEST_F(ControllerConfigure, IntensityOutputsTakeTheirSavedValues) {
    prefs->enable_intensity = true;
    prefs->intensity_output = 2;
    prefs->saved_intensity = 0.5;
    prefs->sp2_intensity_output = 803;
    prefs->sp2_saved_intensity = 1;
    std::unique_ptr<QorControl> controller = configured();
    // The saved values are fractions of 1024: 0.5 gives 512 and 1 gives the full 1024.
    EXPECT_EQ(controller->intensityChannels[0].lastValue, 512);
    EXPECT_EQ(controller->intensityChannels[1].lastValue, 1024);
    EXPECT_EQ(controller->intensityChannel, 0);
}

TEST(SpeedTorqueTable, RowsFromTheMotorTable) {
    testsupport::ScopedLog log;
    QorControlAxis axis;
    axis.letter = 'X';
    axis.turnDistance = 6;
    axis.microsteps = 10;
    axis.turnSteps = 200;
    double rpm[12];
    double torque[12];
    for (int k = 0; k < 12; ++k) {
        // Row 0 has speed 0 and torque 12; row 1, with 100 and 11, is the one the factors are
        // based on.
        rpm[k] = 100.0 * k;
        torque[k] = 12 - k;
    }
    axis.setupSpeedTorqueTable(rpm, torque);
    // Steps per second at row 1's speed, 10 times 200 times 100 / 60, multiplied by row 1's torque
    // of 11. Each factor is a row's torque divided by this.
    const double base = 10 * 200 * 100 / 60.0 * 11;
    for (int k = 0; k < 12; ++k) {
        EXPECT_DOUBLE_EQ(axis.speedTorqueTable[k].speed, 6 * rpm[k] / 60) << k;
        EXPECT_DOUBLE_EQ(axis.speedTorqueTable[k].factor, torque[k] / base) << k;
    }
    // Twelve motor rows fill thirteen table rows. The closing one has a speed no axis can exceed,
    // so a search by speed ends there, with factor 0.
    EXPECT_EQ(axis.speedTorqueTable[12].speed, kNoLimit);
    EXPECT_EQ(axis.speedTorqueTable[12].factor, 0);
    EXPECT_EQ(log.text(), "");

    // Row 1's torque is part of the divisor, so 0 would make every factor infinite or NaN. The
    // call logs the axis letter instead and leaves the earlier table in place, which row 5
    // confirms.
    torque[1] = 0;
    const double before = axis.speedTorqueTable[5].factor;
    axis.setupSpeedTorqueTable(rpm, torque);
    EXPECT_EQ(log.text(), "Error: Axis X base torque = 0\n");
    EXPECT_EQ(axis.speedTorqueTable[5].factor, before);
}

}  // namespace
