// Configuration of the ten axes and their gantry slaves: one table row per axis with its preference
// keys (the same keys under each axis's prefix) and the rule that enables and places it, then the
// check of every drive number against the driver.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "geometry/angles.h"
#include "platform/program_log.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Prefs = QorControlPrefs;
constexpr int kTorqueRows = QorControlPrefs::kTorqueRows;

// What the axes' enable rules need to know of the rest of the preferences.
struct AxisFacts {
    bool abAllowed;  // A and B may be enabled: no spline interpolator, tool changing or a tool forcing A/B
    bool secondHeadTool;  // tool 4 or 5 works on the second head
};

// Sets enabled, home steps and limits of an axis (the columns of the axis table that are not keys).
using PlaceAxis = void (*)(QorControlAxis& axis, const Prefs& p, const AxisFacts& facts);

void placeLinear(QorControlAxis& axis, bool enabled, double home, double minLimit, double maxLimit) {
    axis.enabled = enabled;
    axis.homeSteps = enabled ? axis.toSteps(home) : 0;
    axis.minLimit = enabled ? minLimit : 0;
    axis.maxLimit = enabled ? maxLimit : 0;
}

// C and C2: limits from the angles when fromAngles, else a turning range (0 endless) whose limits
// the symmetric mode sets.
void placeTurning(QorControlAxis& axis, bool enabled, double homeDeg, bool fromAngles, double rangeDeg,
                  double minDeg, double maxDeg) {
    auto& rotary = static_cast<QorControlOrientationAxis&>(axis);
    rotary.enabled = enabled;
    rotary.homeSteps = enabled ? rotary.toSteps(radians(homeDeg)) : 0;
    if (fromAngles) {
        rotary.minLimit = radians(minDeg);
        rotary.maxLimit = radians(maxDeg);
        rotary.range = rotary.maxLimit - rotary.minLimit;
    } else {
        rotary.range = radians(rangeDeg);
        rotary.fixedLimits = false;
    }
    rotary.setSymmetric(true);
}

// A and B: limits from the angles, the range between them, no symmetric mode.
void placeTilting(QorControlAxis& axis, bool enabled, double homeDeg, double minDeg, double maxDeg) {
    auto& rotary = static_cast<QorControlOrientationAxis&>(axis);
    rotary.enabled = enabled;
    rotary.homeSteps = enabled ? rotary.toSteps(radians(homeDeg)) : 0;
    rotary.minLimit = enabled ? radians(minDeg) : 0;
    rotary.maxLimit = enabled ? radians(maxDeg) : 0;
    rotary.range = rotary.maxLimit - rotary.minLimit;
    rotary.setSymmetric(false);
}

// The keys that tie an axis (or a gantry slave) to its drive.
struct DriveKeys {
    int Prefs::*drive;
    int Prefs::*homeInput;
    bool Prefs::*homeOnState;
    bool Prefs::*invertDir;
    int Prefs::*homeEncoderOffset;
};

void takeDriveKeys(QorControlAxis& axis, const Prefs& p, const DriveKeys& keys) {
    axis.drive = p.*keys.drive;
    axis.homeInput = p.*keys.homeInput;
    axis.homeOnState = p.*keys.homeOnState;
    axis.invertDirection = p.*keys.invertDir;
    axis.homeEncoderOffset = p.*keys.homeEncoderOffset;
}

// One axis: its keys (X's shown; the other axes' carry their own prefix) and its placement.
struct AxisRow {
    ControlAxisIndex index;
    const char* name;  // in the disabling message
    char letter;
    DriveKeys driveKeys;
    int Prefs::*turnSteps;
    int Prefs::*microsteps;
    double Prefs::*turnDistOrRatio;  // linear: x_turn_dist; rotary: c_trans_ratio
    double Prefs::*maxRpm;
    double Prefs::*maxAcc;
    double Prefs::*maxDecel;
    // The motor table; none: the table keys' built-in defaults (no key stores C2's).
    double (Prefs::*tableRpm)[kTorqueRows];
    double (Prefs::*tableTorque)[kTorqueRows];
    // Resonance band keys; none on rotary axes.
    bool Prefs::*resonanceFilter;
    double Prefs::*resonanceRpm;
    double Prefs::*resonanceBandwidth;
    PlaceAxis place;
};

#define DRIVE_KEYS(p)                                                                                 \
    {                                                                                                 \
        &Prefs::p##_drive, &Prefs::p##_home_input, &Prefs::p##_home_on_state, &Prefs::p##_invert_dir, \
            &Prefs::p##_home_encoder_offset                                                           \
    }
#define AXIS_KEYS(p) DRIVE_KEYS(p), &Prefs::p##_turn_steps, &Prefs::p##_microsteps
#define MOTOR(rpm, acc) &Prefs::rpm##_max_rpm, &Prefs::acc##_max_acc, &Prefs::acc##_max_decel
#define TABLE(t) &Prefs::t##_ft_table_freq, &Prefs::t##_ft_table_torque
#define RESONANCE(r) &Prefs::r##_resonance_filter, &Prefs::r##_resonance_rpm, &Prefs::r##_resonance_bandwidth
#define NO_RESONANCE nullptr, nullptr, nullptr

// In the order of configuration: C before A and B.
const AxisRow kAxisRows[] = {
    {kAxisX, "X", 'X', AXIS_KEYS(x), &Prefs::x_turn_dist, MOTOR(x, x), TABLE(x), RESONANCE(x),
     [](QorControlAxis& a, const Prefs& p, const AxisFacts&) {
         placeLinear(a, true, p.home_pos.x, p.limit_min.x, p.limit_max.x);
     }},
    {kAxisY, "Y", 'Y', AXIS_KEYS(y), &Prefs::y_turn_dist, MOTOR(y, y), TABLE(y), RESONANCE(y),
     [](QorControlAxis& a, const Prefs& p, const AxisFacts&) {
         placeLinear(a, true, p.home_pos.y, p.limit_min.y, p.limit_max.y);
     }},
    // Without 3-D mode Z may drive the roll feed, whose travel is one page.
    {kAxisZ, "Z", 'Z', AXIS_KEYS(z), &Prefs::z_turn_dist, MOTOR(z, z), TABLE(z), RESONANCE(z),
     [](QorControlAxis& a, const Prefs& p, const AxisFacts&) {
         if (p.enable_mode_3d) {
             placeLinear(a, true, p.home_pos.z, p.limit_min.z, p.limit_max.z);
             return;
         }
         a.enabled = p.enable_roll_control && p.roll_z_axis_motor;
         a.homeSteps = p.roll_rewind_gripper_before ? a.toSteps(p.roll_limit_page) : 0;
         a.minLimit = 0;
         a.maxLimit = p.roll_limit_page;
     }},
    {kAxisC, "C", 'C', AXIS_KEYS(c), &Prefs::c_trans_ratio, MOTOR(c, c), TABLE(x), NO_RESONANCE,
     [](QorControlAxis& a, const Prefs& p, const AxisFacts&) {
         const bool enabled = p.enable_orient;
         placeTurning(a, enabled, p.c_home_angle, enabled && p.c_rot_limit > 360, p.c_rot_limit,
                      p.c_min_angle, p.c_max_angle);
     }},
    {kAxisA, "A", 'A', AXIS_KEYS(a), &Prefs::a_trans_ratio, MOTOR(a, c), TABLE(x), NO_RESONANCE,
     [](QorControlAxis& a, const Prefs& p, const AxisFacts& facts) {
         placeTilting(a, p.enable_a_axis && facts.abAllowed, p.a_home_angle, p.a_min_angle, p.a_max_angle);
     }},
    {kAxisB, "B", 'B', AXIS_KEYS(b), &Prefs::b_trans_ratio, MOTOR(b, c), TABLE(x), NO_RESONANCE,
     [](QorControlAxis& a, const Prefs& p, const AxisFacts& facts) {
         placeTilting(a, p.enable_b_axis && facts.abAllowed, p.b_home_angle, p.b_min_angle, p.b_max_angle);
     }},
    {kAxisX2, "X2", 'x', AXIS_KEYS(x2), &Prefs::x2_turn_dist, MOTOR(x, x), TABLE(x), RESONANCE(x),
     [](QorControlAxis& a, const Prefs& p, const AxisFacts& facts) {
         placeLinear(a, p.enable_mode_3d && p.enable_x2_axis && facts.secondHeadTool, p.x2_home_pos,
                     p.x2_min_limit, p.x2_max_limit);
     }},
    {kAxisY2, "Y2", 'y', AXIS_KEYS(y2), &Prefs::y2_turn_dist, MOTOR(y, y), TABLE(y), RESONANCE(y),
     [](QorControlAxis& a, const Prefs& p, const AxisFacts& facts) {
         placeLinear(a, p.enable_mode_3d && p.enable_y2_axis && facts.secondHeadTool, p.y2_home_pos,
                     p.y2_min_limit, p.y2_max_limit);
     }},
    {kAxisZ2, "Z2", 'z', AXIS_KEYS(z2), &Prefs::z2_turn_dist, MOTOR(z, z), TABLE(z), RESONANCE(z),
     [](QorControlAxis& a, const Prefs& p, const AxisFacts& facts) {
         placeLinear(a, p.enable_mode_3d && p.enable_z2_axis && facts.secondHeadTool, p.z2_home_pos,
                     p.z2_min_limit, p.z2_max_limit);
     }},
    {kAxisC2, "C2", 'c', AXIS_KEYS(c2), &Prefs::c2_trans_ratio, MOTOR(c, c), nullptr, nullptr, NO_RESONANCE,
     [](QorControlAxis& a, const Prefs& p, const AxisFacts& facts) {
         const bool enabled = p.enable_orient && p.enable_c2_axis && facts.secondHeadTool;
         placeTurning(a, enabled, p.c2_home_angle, p.c2_rot_limit != 0, p.c2_rot_limit, p.c2_min_angle,
                      p.c2_max_angle);
     }},
};

#undef AXIS_KEYS
#undef MOTOR
#undef TABLE
#undef RESONANCE
#undef NO_RESONANCE

// A gantry slave: the master it follows, when it is built, and its own keys.
struct GantryRow {
    ControlAxisIndex master;
    bool (*wanted)(const Prefs& p);
    char letter;
    int Prefs::*alignOutputKey;  // none: no align output
    double Prefs::*alignOffsetKey;
    int QorControl::*alignOutput;
    double QorControl::*alignOffset;
    DriveKeys slaveKeys;
    const char* failure;
    bool failureClearsHardwareOk;
};

const GantryRow kGantryRows[] = {
    {kAxisX, [](const Prefs& p) { return p.enable_gantry && p.gantry_master_axis == 'X'; }, 'U',
     &Prefs::gantry_align_output, &Prefs::gantry_align_offset, &QorControl::gantryAlignOutput,
     &QorControl::gantryAlignOffset, DRIVE_KEYS(uv),
     "Disabling gantry U and X Axis: Wrong input/drive number!\n", true},
    {kAxisY, [](const Prefs& p) { return p.enable_gantry && p.gantry_master_axis == 'Y'; }, 'V',
     &Prefs::gantry_align_output, &Prefs::gantry_align_offset, &QorControl::gantryAlignOutput,
     &QorControl::gantryAlignOffset, DRIVE_KEYS(uv),
     "Disabling gantry V and Y Axis: Wrong input/drive number!\n", false},
    {kAxisZ, [](const Prefs& p) { return p.enable_wz_gantry; }, 'W', &Prefs::wz_align_output,
     &Prefs::wz_align_offset, &QorControl::wzAlignOutput, &QorControl::wzAlignOffset, DRIVE_KEYS(w),
     "Disabling gantry W and Z Axis: Wrong input/drive number!\n", true},
    {kAxisA,
     [](const Prefs& p) { return p.enable_a_gantry; },
     'A',
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     {&Prefs::a_gantry_ib_drive, &Prefs::a_gantry_home_input, &Prefs::a_home_on_state,
      &Prefs::a_gantry_inv_dir, &Prefs::ag_home_encoder_offset},
     "Disabling A gantry Axis: Wrong input/drive number!\n",
     true},
};

#undef DRIVE_KEYS

}  // namespace

int QorControl::driveChannels() const {
    return std::min(driver->getNumAxes(), driveChannelLimit);
}

// Drive numbers are compared as unsigned values, so a negative one is out of range like one beyond
// the driver's drives, and the table of used drives, sized from the driver, is never indexed outside.
void QorControl::configureAxes(const QorControlPrefs& p, bool abAllowed, bool secondHeadTool) {
    const AxisFacts facts{abAllowed, secondHeadTool};
    std::unique_ptr<QorControlPrefs> tableDefaults;
    std::vector<bool> usedDrives;
    auto outOfRange = [&](int drive) { return unsigned(drive) >= usedDrives.size(); };
    for (const AxisRow& row : kAxisRows) {
        QorControlAxis& axis = *axes[row.index];
        const int divisor = driver->getEncoderDivisor();
        usedDrives.resize(size_t(std::max(driveChannels(), 0)));
        axis.letter = row.letter;
        takeDriveKeys(axis, p, row.driveKeys);
        axis.turnSteps = p.*row.turnSteps;
        axis.microsteps = divisor * (p.*row.microsteps);
        if (axis.isLinear()) {
            axis.turnDistance = p.*row.turnDistOrRatio;
        } else {
            const double ratio = p.*row.turnDistOrRatio;
            axis.turnDistance = ratio > 1e-6 ? 2 * kPi / ratio : 2 * kPi;
        }
        axis.stepDistance = axis.turnDistance / (double(axis.microsteps) * axis.turnSteps);
        axis.maxSpeed = axis.turnDistance * (p.*row.maxRpm) / 60;
        axis.maxAcceleration = p.*row.maxAcc;
        axis.maxDeceleration = p.*row.maxDecel;
        if (!row.tableRpm && !tableDefaults) {
            tableDefaults = std::make_unique<QorControlPrefs>();
        }
        const Prefs& tableSource = row.tableRpm ? p : *tableDefaults;
        axis.setupSpeedTorqueTable(
            tableSource.*(row.tableRpm ? row.tableRpm : &Prefs::x_ft_table_freq),
            tableSource.*(row.tableTorque ? row.tableTorque : &Prefs::x_ft_table_torque));
        axis.ticksPerUnit = g_tsc_ticks_per_second * axis.stepDistance;
        if (!axis.isLinear()) {
            axis.minEdgeSteps = axis.toSteps(radians(p.min_edge_angle) * 0.5);
        }
        if (row.resonanceFilter && p.*row.resonanceFilter) {
            axis.resonanceLow = (p.*row.resonanceRpm - p.*row.resonanceBandwidth) * axis.turnDistance / 60;
            axis.resonanceHigh = (p.*row.resonanceRpm + p.*row.resonanceBandwidth) * axis.turnDistance / 60;
        }
        row.place(axis, p, facts);
        if (row.index == kAxisC) {
            if (p.c_use_encoder_fb) {
                static_cast<QorControlOrientationAxis&>(axis).feedbackEncoderResolution = p.c_fb_encoder_res;
            }
            cResetHomeOnToolChange = p.c_axis_toolchange_reset_home;
        }
        // X is always checked for its range, Y always, the others only when enabled.
        const bool checked = row.index == kAxisX || row.index == kAxisY || axis.enabled;
        const bool wrong = outOfRange(axis.drive) || (row.index != kAxisX && usedDrives[axis.drive]);
        if (checked && wrong) {
            axis.enabled = false;
            fprintf(g_log_file, "Disabling %s Axis: Wrong input/drive number!\n", row.name);
            hardwareOk = false;
        }
        if (axis.enabled) {
            usedDrives[axis.drive] = true;
        }
    }
    configureGantrySlaves(p, usedDrives);
}

void QorControl::configureGantrySlaves(const QorControlPrefs& p, const std::vector<bool>& usedDrives) {
    for (const GantryRow& row : kGantryRows) {
        QorControlAxis& master = *axes[row.master];
        if (!master.enabled || !row.wanted(p)) {
            continue;
        }
        if (row.alignOutputKey) {
            this->*row.alignOutput = p.*row.alignOutputKey;
            this->*row.alignOffset = p.*row.alignOffsetKey;
        }
        if (!master.gantrySlave) {
            master.gantrySlave = master.isLinear()
                                     ? new QorControlAxis
                                     : static_cast<QorControlAxis*>(new QorControlOrientationAxis);
        }
        QorControlAxis& slave = *master.gantrySlave;
        slave.copySettings(master);
        slave.gantrySlave = nullptr;
        slave.enabled = true;
        slave.letter = row.letter;
        takeDriveKeys(slave, p, row.slaveKeys);
        const bool outOfRange = unsigned(slave.drive) >= usedDrives.size();
        if (outOfRange || (slave.drive != master.drive && usedDrives[slave.drive])) {
            master.enabled = false;
            slave.enabled = false;
            fputs(row.failure, g_log_file);
            if (row.failureClearsHardwareOk) {
                hardwareOk = false;
            }
        }
    }
}
