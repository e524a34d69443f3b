// Configuration: the preferences copied into the controller's fields, its ten axes and six tools,
// with the values the motion code works with derived once (steps, radians, mm/s, clock ticks). It runs
// from construction, after the driver chain exists; a change of settings rebuilds the controller, so
// nothing here is read from the preferences again. The steps below follow the order in which later
// steps rely on earlier ones: the tools before the axes (a tool forcing A/B enables them), the axes
// before the gantry slaves, speeds and vacuum zones.
#include "config/qorcontrol_prefs.h"
#include "config/tool_usage.h"
#include "control/controller.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Prefs = QorControlPrefs;
constexpr double kPi = 3.14159265358979323846;
constexpr double kNoLimit = std::numeric_limits<double>::max();
constexpr int kTorqueRows = QorControlPrefs::kTorqueRows;

double radians(double degrees) {
    return degrees * kPi / 180;
}

// The tool keys that are copied as they are, one row per field.
template <typename T>
struct ToolCopy {
    T ToolRecord::*field;
    T (Prefs::*key)[Prefs::kTools];
};

const ToolCopy<bool> kToolBools[] = {
    {&ToolRecord::active, &Prefs::tool_active},
    {&ToolRecord::extendLeft, &Prefs::tool_ext_left},
    {&ToolRecord::hasStart, &Prefs::tool_has_start},
    {&ToolRecord::readyInputState, &Prefs::tool_ready_input_status},
    {&ToolRecord::useZ, &Prefs::tool_use_z},
    {&ToolRecord::forceAB, &Prefs::tool_force_ab},
};

const ToolCopy<int> kToolInts[] = {
    {&ToolRecord::outputCount, &Prefs::tool_n_outputs},
    {&ToolRecord::readyInput, &Prefs::tool_ready_input},
    {&ToolRecord::startOutput, &Prefs::tool_start_output},
};

const ToolCopy<double> kToolDoubles[] = {
    {&ToolRecord::activateRadius, &Prefs::tool_activate_radius},
    {&ToolRecord::startDelay, &Prefs::tool_start_delay},
    {&ToolRecord::stopDelay, &Prefs::tool_stop_delay},
    {&ToolRecord::radius, &Prefs::tool_radius},
    {&ToolRecord::startOvercut, &Prefs::tool_start_overcut},
    {&ToolRecord::endOvercut, &Prefs::tool_end_overcut},
    {&ToolRecord::tangentialOffset, &Prefs::tool_tang_offset},
    {&ToolRecord::normalOffset, &Prefs::tool_normal_offset},
    {&ToolRecord::speedLimit, &Prefs::tool_speed_limit},
    {&ToolRecord::accLimit, &Prefs::tool_acc_limit},
    {&ToolRecord::upSpeed, &Prefs::tool_up_spd},
    {&ToolRecord::approachSpeed, &Prefs::tool_appr_spd},
    {&ToolRecord::downSpeed, &Prefs::tool_down_spd},
    {&ToolRecord::approachDelay, &Prefs::tool_appr_delay},
    {&ToolRecord::intensity, &Prefs::tool_intensity},
    {&ToolRecord::zPressureRange, &Prefs::tool_z_pressure_range},
    {&ToolRecord::maxRevertLength, &Prefs::tool_max_revert_length},
    {&ToolRecord::entryAngle, &Prefs::tool_entry_angle},
};

// Tool heights are clamped in this order.
double ToolRecord::*const kToolHeights[] = {&ToolRecord::downZ, &ToolRecord::approachZ, &ToolRecord::upZ};
double (Prefs::*const kToolHeightKeys[])[Prefs::kTools] = {&Prefs::tool_down_z, &Prefs::tool_appr_z,
                                                           &Prefs::tool_up_z};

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

// One axis: its keys (X's shown; the other axes' carry their own prefix) and its placement.
struct AxisRow {
    ControlAxisIndex index;
    const char* name;  // in the disabling message
    char letter;
    int Prefs::*drive;
    int Prefs::*homeInput;
    bool Prefs::*homeOnState;
    bool Prefs::*invertDir;
    int Prefs::*turnSteps;
    int Prefs::*microsteps;
    int Prefs::*homeEncoderOffset;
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

#define AXIS_KEYS(p)                                                                              \
    &Prefs::p##_drive, &Prefs::p##_home_input, &Prefs::p##_home_on_state, &Prefs::p##_invert_dir, \
        &Prefs::p##_turn_steps, &Prefs::p##_microsteps, &Prefs::p##_home_encoder_offset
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
    bool Prefs::*invertDir;
    int Prefs::*drive;
    int Prefs::*homeInput;
    bool Prefs::*homeOnState;
    int Prefs::*homeEncoderOffset;
    const char* failure;
    bool failureClearsHardwareOk;
};

const GantryRow kGantryRows[] = {
    {kAxisX, [](const Prefs& p) { return p.enable_gantry && p.gantry_master_axis == 'X'; }, 'U',
     &Prefs::gantry_align_output, &Prefs::gantry_align_offset, &QorControl::gantryAlignOutput,
     &QorControl::gantryAlignOffset, &Prefs::uv_invert_dir, &Prefs::uv_drive, &Prefs::uv_home_input,
     &Prefs::uv_home_on_state, &Prefs::uv_home_encoder_offset,
     "Disabling gantry U and X Axis: Wrong input/drive number!\n", true},
    {kAxisY, [](const Prefs& p) { return p.enable_gantry && p.gantry_master_axis == 'Y'; }, 'V',
     &Prefs::gantry_align_output, &Prefs::gantry_align_offset, &QorControl::gantryAlignOutput,
     &QorControl::gantryAlignOffset, &Prefs::uv_invert_dir, &Prefs::uv_drive, &Prefs::uv_home_input,
     &Prefs::uv_home_on_state, &Prefs::uv_home_encoder_offset,
     "Disabling gantry V and Y Axis: Wrong input/drive number!\n", false},
    {kAxisZ, [](const Prefs& p) { return p.enable_wz_gantry; }, 'W', &Prefs::wz_align_output,
     &Prefs::wz_align_offset, &QorControl::wzAlignOutput, &QorControl::wzAlignOffset, &Prefs::w_invert_dir,
     &Prefs::w_drive, &Prefs::w_home_input, &Prefs::w_home_on_state, &Prefs::w_home_encoder_offset,
     "Disabling gantry W and Z Axis: Wrong input/drive number!\n", true},
    {kAxisA, [](const Prefs& p) { return p.enable_a_gantry; }, 'A', nullptr, nullptr, nullptr, nullptr,
     &Prefs::a_gantry_inv_dir, &Prefs::a_gantry_ib_drive, &Prefs::a_gantry_home_input,
     &Prefs::a_home_on_state, &Prefs::ag_home_encoder_offset,
     "Disabling A gantry Axis: Wrong input/drive number!\n", true},
};

// The keys of one spindle's current reading and analog output.
struct SpindleChannelKeys {
    int Prefs::*currentInput;
    double Prefs::*currentScale;
    double Prefs::*currentLimit;
    int Prefs::*currentOffset;
    double Prefs::*currentMinValue;
    bool auxiliaryInput;  // SPINDLE_AUX_CURR_INPUT names a second current input
    int Prefs::*output;
    int Prefs::*minIntensity;
    int Prefs::*maxIntensity;
    double Prefs::*savedIntensity;
    int Prefs::*interpAxis;            // none: no interpolation axis
    int Prefs::*singlePulseIntensity;  // none: no single pulse
};

const SpindleChannelKeys kSpindleChannels[] = {
    {&Prefs::spindle_current_input, &Prefs::spindle_current_scale, &Prefs::spindle_current_limit,
     &Prefs::spindle_current_offset, &Prefs::spindle_current_min_value, true, &Prefs::intensity_output,
     &Prefs::min_intensity, &Prefs::max_intensity, &Prefs::saved_intensity, &Prefs::interp_intensity_axis,
     &Prefs::single_pulse_intensity},
    {&Prefs::sp2_current_input, &Prefs::sp2_current_scale, &Prefs::sp2_current_limit,
     &Prefs::sp2_current_offset, &Prefs::sp2_current_min_value, false, &Prefs::sp2_intensity_output,
     &Prefs::sp2_min_intensity, &Prefs::sp2_max_intensity, &Prefs::sp2_saved_intensity, nullptr, nullptr},
};

// A value range of equal ends would divide by zero when a fraction is turned into a value.
int lowerEnd(int minimum, int maximum) {
    return minimum == maximum ? maximum - 1 : minimum;
}

// The environment's text as an int, 0 when it holds no number; out of range values end at the int
// range.
int environmentInt(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

}  // namespace

void QorControl::configure(const QorControlPrefs& p) {
    configureMotion(p);
    const bool toolForcesAB = configureTools(p);
    pauseOnToolChange = p.pause_on_tool_change;
    IntensityChannel& spindle = intensityChannels[intensityChannel];
    if (p.enable_spindle_direction_control) {
        spindle.spindleDefaultDirection = p.spindle_default_direction;
        spindle.spindleDirectionOutput = p.spindle_direction_output;
        spindle.spindleDirectionCwState = p.enable_spindle_direction_cw_state;
    } else {
        spindle.spindleDirectionOutput = -1;
    }
    configureAlarmsAndWorkAreas(p);
    const size_t sequenceLength = strnlen(p.homing_seq, kHomingSequenceSize - 1);
    std::transform(p.homing_seq, p.homing_seq + sequenceLength, homingSequence,
                   [](char c) { return char(std::toupper(static_cast<unsigned char>(c))); });
    homingSequence[sequenceLength] = '\0';
    const bool secondHeadTool =
        tools[4].secondHeadOnly || tools[4].bothHeads || tools[5].secondHeadOnly || tools[5].bothHeads;
    configureAxes(p, !splineInterpolator || p.tool_changing || toolForcesAB, secondHeadTool);
    configureSpeeds(p);
    configureInputsAndOutputs(p);
    configureVacuumZones(p);
    configureChannels(p);
    applyInhibitionMode(p, true);
    readPauseOutputs(p.on_pause_disable_outputs);
}

void QorControl::configureMotion(const QorControlPrefs& p) {
    splineInterpolator = p.spline_interpolator;
    splineLevel = p.spline_level;
    curvatureMode = p.curvature_mode;
    relativeSpeedRapids = p.rel_speed_rapids;
    workingAccTime = std::max(p.working_acc_time, 5);
    rapidsAccTime = std::max(p.rapids_acc_time, 5);
    edgeBlendPrecision = p.edge_blend_precision;
    curveBlendPrecision = p.curve_blend_precision;
    curveBlendMaxRadius = p.curve_blend_max_radius;
    preadjustSpeed = p.preadjust_speed;
    dynamicWorkingAccTime = p.dynamic_wrk_acc_time;
    vecBlendAccel = p.vec_blend_accel;
    plcEnabled = p.plc_enabled;
    autoToolOffsets = p.auto_cnc_tool_offsets;
    toolWorkAreaAllowZOut = p.tool_warea_allow_zout;
}

bool QorControl::configureTools(const QorControlPrefs& p) {
    const bool currentLimited = p.enable_spindle_current_limit && !simulation;
    const bool toolScripts = strlen(p.tool_enable_script) > 2 || strlen(p.tool_disable_script) > 2;
    const bool spindleScripts = strlen(p.spindle_script) >= 3;
    bool toolForcesAB = false;
    for (int t = 0; t < kTools; ++t) {
        ToolRecord& tool = tools[t];
        for (const auto& copy : kToolBools) {
            tool.*copy.field = (p.*copy.key)[t];
        }
        for (const auto& copy : kToolInts) {
            tool.*copy.field = (p.*copy.key)[t];
        }
        for (const auto& copy : kToolDoubles) {
            tool.*copy.field = (p.*copy.key)[t];
        }
        tool.tangential = p.tool_tangential[t] && p.enable_orient;
        tool.symmetric = tool.tangential && p.tool_symmetric[t];
        for (int i = 0; i < ToolRecord::kOutputs; ++i) {
            tool.outputs[i] = p.tool_activate_output[t][i];
            tool.onDelays[i] = p.tool_activate_delay[t][i];
            tool.offDelays[i] = p.tool_deactivate_delay[t][i];
        }
        tool.offset = p.tool_offset[t];
        tool.cOffset = radians(p.tool_c_offset[t]);
        tool.limitZEntrySpeed = !tool.useZ && p.tool_limit_z_entry_speed[t];
        const bool secondHead = p.tool_use_2nd_head[t];
        const double zMin = secondHead ? p.z2_min_limit : p.limit_min.z;
        const double zMax = secondHead ? p.z2_max_limit : p.limit_max.z;
        for (int h = 0; h < 3; ++h) {
            const double z = (p.*kToolHeightKeys[h])[t];
            tool.*kToolHeights[h] = z < zMin ? zMin : (z > zMax ? zMax : z);
        }
        tool.usageTime = g_tool_usage_seconds[t];
        tool.forceA = radians(p.tool_force_a[t]);
        tool.forceB = radians(p.tool_force_b[t]);
        tool.secondHeadOnly = tool.active && secondHead && !p.tool_use_both_heads[t];
        tool.bothHeads = tool.active && p.tool_use_both_heads[t];
        tool.currentLimit =
            currentLimited && p.tool_limit_spindle_current[t] ? p.spindle_current_limit : kNoLimit;
        tool.useToolScripts = toolScripts && p.use_ed_scripts[t];
        tool.useSpindleScripts = spindleScripts && p.use_sp_scripts[t];
        if (p.enable_intensity) {
            tool.spindleNumber = p.tool_spindle_nr[t];
        }
        toolForcesAB = toolForcesAB || p.tool_force_ab[t];
    }
    return toolForcesAB;
}

void QorControl::configureAlarmsAndWorkAreas(const QorControlPrefs& p) {
    for (int k = 0; k < kAlarms; ++k) {
        AlarmEntry& alarm = alarms[k];
        alarm.active = p.alarm_active[k];
        alarm.input = p.alarm_sensor_input[k];
        alarm.onState = p.alarm_sensor_on_state[k];
        alarm.generateError = p.alarm_generate_error[k];
        alarm.generatePause = p.alarm_generate_pause[k];
        alarm.requiredTool = p.alarm_req_tool[k];
        alarm.timeout = p.alarm_timeout[k];
        alarm.timer = 0;
    }
    for (int w = 0; w < kWorkAreas; ++w) {
        WorkArea& area = workAreas[w];
        area.enabled = p.workarea_enabled[w];
        area.readyInput = p.workarea_ready_in[w];
        area.readyInputState = p.workarea_ready_in_state[w];
        area.lockOutput = p.workarea_lock_out[w];
        area.lowerLeft = p.workarea_ll[w];
        area.upperRight = p.workarea_ur[w];
    }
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
        usedDrives.resize(size_t(std::max(driver->getNumAxes(), 0)));
        axis.letter = row.letter;
        axis.drive = p.*row.drive;
        axis.homeInput = p.*row.homeInput;
        axis.homeOnState = p.*row.homeOnState;
        axis.invertDirection = p.*row.invertDir;
        axis.turnSteps = p.*row.turnSteps;
        axis.microsteps = divisor * (p.*row.microsteps);
        axis.homeEncoderOffset = p.*row.homeEncoderOffset;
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
        slave.invertDirection = p.*row.invertDir;
        slave.drive = p.*row.drive;
        slave.homeInput = p.*row.homeInput;
        slave.homeOnState = p.*row.homeOnState;
        slave.homeEncoderOffset = p.*row.homeEncoderOffset;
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

void QorControl::configureSpeeds(const QorControlPrefs& p) {
    minDiameter = p.min_diameter > 0 ? p.min_diameter : 1;
    maxDiameter = p.max_diameter > minDiameter ? p.max_diameter : minDiameter + 1;
    minDiameterSpeed = p.min_diameter_speed;
    maxDiameterSpeed = std::max(p.max_diameter_speed, minDiameterSpeed);

    const QorControlAxis& z = *axes[kAxisZ];
    maxAxisSpeed = std::max(axes[kAxisX]->maxSpeed, axes[kAxisY]->maxSpeed);
    if (z.enabled) {
        maxAxisSpeed = std::max(maxAxisSpeed, z.maxSpeed);
    }
    maxManualSpeed = std::max(p.manual_speed, maxAxisSpeed);

    smoothTolerance = p.smooth_tolerance;
    smoothCheckDist = p.smooth_check_dist > 1e-6 ? p.smooth_check_dist : 1;
    filterPrecision = p.filter_precision;
    smoothLevel = p.smooth_level;
    interpBase = p.interp_base;
    interpFactor = p.interp_factor / maxAxisSpeed;
    minEdgeAngle = radians(p.min_edge_angle);
    cosMinEdgeAngle = std::cos(minEdgeAngle);
    cosBlendAngle = std::cos(1.75 * minEdgeAngle);
    cornerDelay = p.corner_delay;
    roundCorners = p.round_corners;

    homeSpeed = std::max(p.home_speed, 1e-6);
    startSpeed = std::max(p.start_speed, 1e-6);
    stopSpeed = std::max(p.stop_speed, 1e-6);
    minSpeed = std::min(startSpeed, stopSpeed) / 5;
    rapidsStartSpeed = std::max(p.rapids_start_speed, startSpeed);
    rapidsStopSpeed = std::max(p.rapids_stop_speed, stopSpeed);
    homeRotRelSpeed = std::clamp(p.home_rot_rel_speed, 1e-6, 1.0);

    // Tools 1 to 4 cut: their speed stays between the diameter speed and a hundredth of the minimum.
    for (int t = 1; t <= 4; ++t) {
        double& limit = tools[t].speedLimit;
        if (limit > maxDiameterSpeed) {
            limit = maxDiameterSpeed;
        }
        if (limit < minSpeed / 100) {
            limit = minSpeed / 100;
        }
    }
}

void QorControl::configureInputsAndOutputs(const QorControlPrefs& p) {
    readyForHomeInput = p.ready_for_home_input;
    startInput = p.start_input;
    pauseInput = p.pause_input;
    startInputState = p.start_input_status;
    pauseInputState = p.pause_input_status;
    runningOutputEnabled = p.running_output_enabled;
    runningOutput = p.running_output;
    runningOutputDelay = p.running_output_delay;
    drivesEnableOutputEnabled = p.drives_enable_output_enabled;
    drivesEnableOutput = p.drives_enable_output;
    drivesEnableOutputDelay = p.drives_enable_output_delay;
    driver->analogThreshold = p.analog_threshold;
    jogSignX = p.jog_invert_x ? -1.0 : 1.0;
    jogSignY = p.jog_invert_y ? -1.0 : 1.0;
}

// The zones divide the table along X (or Y) into strips: at the given boundaries, or equally when
// the first boundary is 0.
void QorControl::configureVacuumZones(const QorControlPrefs& p) {
    vacuumZoneCount = std::min(p.n_vacuum_areas, kVacuumZones);
    vacuumIdleState = p.vacuum_disable_state;
    vacuumPumpOutput = p.vacuum_pump_output;
    if (vacuumZoneCount < 1) {
        vacuumMargin = 0;
        return;
    }
    double point3d::*along = p.vacuum_orient_y ? &point3d::y : &point3d::x;
    const double start = p.limit_min.*along;
    const double end = p.limit_max.*along;
    const double width = (end - start) / vacuumZoneCount;
    const bool given = p.vacuum_area_coords[0] != 0;
    for (int i = 0; i < vacuumZoneCount; ++i) {
        VacuumZone& zone = vacuumZones[i];
        zone.enabled = true;
        zone.output = p.first_vacuum_output + i;
        zone.lowerLeft = p.limit_min;
        zone.upperRight = p.limit_max;
        if (given) {
            zone.lowerLeft.*along = i == 0 ? start : p.vacuum_area_coords[i - 1];
            zone.upperRight.*along = i == vacuumZoneCount - 1 ? end : p.vacuum_area_coords[i];
        } else {
            zone.lowerLeft.*along = start + i * width;
            zone.upperRight.*along = start + (i + 1) * width;
        }
    }
    vacuumMargin = width * 0.25;
}

void QorControl::configureChannels(const QorControlPrefs& p) {
    const bool currentLimited = p.enable_spindle_current_limit && !simulation;
    const char* auxiliaryInput = std::getenv("SPINDLE_AUX_CURR_INPUT");
    for (int c = 0; c < 2; ++c) {
        const SpindleChannelKeys& keys = kSpindleChannels[c];
        intensityChannel = c;
        IntensityChannel& channel = intensityChannels[c];
        channel.auxCurrentInput = -1;
        if (currentLimited) {
            channel.currentInput = p.*keys.currentInput;
            channel.currentScale = p.*keys.currentScale;
            channel.currentLimit = p.*keys.currentLimit;
            channel.currentOffset = p.*keys.currentOffset;
            channel.currentMinValue = p.*keys.currentMinValue;
            if (keys.auxiliaryInput && auxiliaryInput) {
                channel.auxCurrentInput = environmentInt(auxiliaryInput);
            }
        } else {
            channel.currentInput = -1;
            channel.currentScale = 1;
            channel.currentLimit = kNoLimit;
            channel.currentOffset = 0;
            channel.currentMinValue = 0;
        }
        if (!p.enable_intensity) {
            channel.output = -1;
            continue;
        }
        channel.output = p.*keys.output;
        channel.maxIntensity = p.*keys.maxIntensity;
        channel.minIntensity = lowerEnd(p.*keys.minIntensity, channel.maxIntensity);
        if (keys.interpAxis && p.*keys.interpAxis < driver->getNumAxes()) {
            channel.interpAxis = p.*keys.interpAxis;
        }
        setToolIntensity(p.*keys.savedIntensity);
        if (keys.singlePulseIntensity) {
            channel.singlePulseIntensity = p.*keys.singlePulseIntensity;
        }
    }
    intensityChannel = 0;

    SecondIntensityChannel& second = intensity2Channels[intensity2Channel];
    if (p.enable_intensity2) {
        second.output = p.intensity_output2;
        second.maxIntensity = p.max_intensity2;
        second.minIntensity = lowerEnd(p.min_intensity2, second.maxIntensity);
        setSpindleSpeed(p.saved_intensity2);
    } else {
        second.output = -1;
    }
}

// Up to 16 output numbers separated by ';' or blanks; the first place that holds no number ends the
// list there, and every entry after the last number is -1.
void QorControl::readPauseOutputs(const char* text) {
    std::fill(std::begin(pauseOffOutputs), std::end(pauseOffOutputs), -1);
    std::fill(std::begin(pauseOffStates), std::end(pauseOffStates), false);
    const char* at = text;
    for (int i = 0; i < kPauseOutputs; ++i) {
        char* end = nullptr;
        const long number = std::strtol(at, &end, 10);
        if (end == at) {
            return;
        }
        pauseOffOutputs[i] = int(std::clamp<long>(number, INT_MIN, INT_MAX));
        at = end;
        while (*at == ';' || std::isspace(static_cast<unsigned char>(*at))) {
            ++at;
        }
    }
}
