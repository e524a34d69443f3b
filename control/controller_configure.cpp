// Configuration: the preferences copied into the controller's fields, its ten axes and six tools,
// with the values the motion code works with derived once (steps, radians, mm/s, clock ticks). It runs
// from construction, after the driver chain exists; a change of settings rebuilds the controller, so
// nothing here is read from the preferences again. The steps below follow the order in which later
// steps rely on earlier ones: the tools before the axes (a tool forcing A/B enables them), the axes
// before the gantry slaves, speeds and vacuum zones.
#include "config/qorcontrol_prefs.h"
#include "config/tool_usage.h"
#include "control/controller.h"
#include "geometry/angles.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using Prefs = QorControlPrefs;
// The largest finite double stands for "no limit", so a finite current reading can never exceed it
// and the comparison needs no separate on/off flag.
constexpr double kNoLimit = std::numeric_limits<double>::max();

// The tool keys that are copied as they are, one row per field.
template <typename T>
struct ToolCopy {
    // Both members are pointers to members, so a row names a place in any record: for tool t the
    // copy is tool.*field = (p.*key)[t]. The key's type includes the array length, so a preference
    // array of another size does not compile.
    T ToolRecord::*field;
    T (Prefs::*key)[Prefs::kTools];
};

// Only flags that pass through unchanged belong here. Those that also depend on another setting,
// such as tangential or bothHeads, are worked out one by one in configureTools.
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
// Entry h here is the source for entry h of kToolHeights, so both lists must keep the same order,
// and the loop over them in configureTools counts to a literal 3.
double (Prefs::*const kToolHeightKeys[])[Prefs::kTools] = {&Prefs::tool_down_z, &Prefs::tool_appr_z,
                                                           &Prefs::tool_up_z};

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

// The row index is the channel number in configureChannels. A null member pointer marks a setting
// the channel does not have, and it must be tested before it is used on the preferences.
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
    // With both ends at 100 the lower end becomes 99, leaving a span of 1. Ends that differ are
    // returned as they are, even when the minimum is the larger one.
    return minimum == maximum ? maximum - 1 : minimum;
}

// The environment's text as an int, 0 when it holds no number; out of range values end at the int
// range.
int environmentInt(const char* text) {
    // strtol skips leading blanks and stops at the first character that is no digit, so "7abc"
    // gives 7. The clamp matters where long is wider than int, since a plain conversion could turn
    // a huge number into an unrelated one.
    const long value = std::strtol(text, nullptr, 10);
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

}  // namespace

void QorControl::configure(const QorControlPrefs& p) {
    configureMotion(p);
    const bool toolForcesAB = configureTools(p);
    pauseOnToolChange = p.pause_on_tool_change;
    // The direction settings go to the channel selected at this moment. configureChannels later
    // moves the same index through both channels and leaves it at 0, so moving this block behind
    // that call could change which channel receives them.
    IntensityChannel& spindle = intensityChannels[intensityChannel];
    if (p.enable_spindle_direction_control) {
        spindle.spindleDefaultDirection = p.spindle_default_direction;
        spindle.spindleDirectionOutput = p.spindle_direction_output;
        spindle.spindleDirectionCwState = p.enable_spindle_direction_cw_state;
    } else {
        // -1 means no direction output. The default direction and the clockwise state keep their
        // earlier values in this case.
        spindle.spindleDirectionOutput = -1;
    }
    configureAlarmsAndWorkAreas(p);
    // The length is cut to one less than the buffer, which leaves room for the terminator written
    // below; a longer sequence loses its tail.
    const size_t sequenceLength = strnlen(p.homing_seq, kHomingSequenceSize - 1);
    // Letters are stored in upper case, so "zxy" becomes "ZXY". The cast is needed because toupper
    // is undefined for negative char values other than EOF.
    std::transform(p.homing_seq, p.homing_seq + sequenceLength, homingSequence,
                   [](char c) { return char(std::toupper(static_cast<unsigned char>(c))); });
    homingSequence[sequenceLength] = '\0';
    // These flags are set by configureTools and already include the tool's active flag, so an
    // inactive tool at index 4 or 5 does not count as a second head tool.
    const bool secondHeadTool =
        tools[4].secondHeadOnly || tools[4].bothHeads || tools[5].secondHeadOnly || tools[5].bothHeads;
    // Any one of the three conditions makes this argument true: no spline interpolator, tool
    // changing, or a tool that forces A/B.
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
    // Both acceleration times have a floor of 5, so a zero or negative preference cannot reach the
    // motion code.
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

// Returns true when at least one tool has its force A/B preference set, whether or not that tool
// is active.
bool QorControl::configureTools(const QorControlPrefs& p) {
    const bool currentLimited = p.enable_spindle_current_limit && !simulation;
    // One script of three or more characters is enough to turn the feature on; shorter text counts
    // as no script. The spindle script below has the same threshold.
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
        // Orientation must be enabled as a whole for a tool to be tangential, and symmetric in
        // turn requires tangential, so the order of these two lines matters.
        tool.tangential = p.tool_tangential[t] && p.enable_orient;
        tool.symmetric = tool.tangential && p.tool_symmetric[t];
        for (int i = 0; i < ToolRecord::kOutputs; ++i) {
            tool.outputs[i] = p.tool_activate_output[t][i];
            tool.onDelays[i] = p.tool_activate_delay[t][i];
            tool.offDelays[i] = p.tool_deactivate_delay[t][i];
        }
        tool.offset = p.tool_offset[t];
        tool.cOffset = radians(p.tool_c_offset[t]);
        // useZ was filled by the flag table above; the entry speed limit is kept only for tools
        // that do not use Z.
        tool.limitZEntrySpeed = !tool.useZ && p.tool_limit_z_entry_speed[t];
        const bool secondHead = p.tool_use_2nd_head[t];
        // The range follows the head preference alone, not the active flag, so inactive tools also
        // get heights inside their head's limits.
        const double zMin = secondHead ? p.z2_min_limit : p.limit_min.z;
        const double zMax = secondHead ? p.z2_max_limit : p.limit_max.z;
        for (int h = 0; h < 3; ++h) {
            const double z = (p.*kToolHeightKeys[h])[t];
            // Each height is clamped on its own: with limits -100 and 0, a height of 5 becomes 0
            // and -120 becomes -100. Nothing here enforces an order between the three heights.
            tool.*kToolHeights[h] = z < zMin ? zMin : (z > zMax ? zMax : z);
        }
        tool.usageTime = g_tool_usage_seconds[t];
        tool.forceA = radians(p.tool_force_a[t]);
        tool.forceB = radians(p.tool_force_b[t]);
        // secondHeadOnly and bothHeads can never both be true, because the first requires the
        // both-heads preference to be off and the second requires it to be on.
        tool.secondHeadOnly = tool.active && secondHead && !p.tool_use_both_heads[t];
        tool.bothHeads = tool.active && p.tool_use_both_heads[t];
        // The tool gets a real limit only if limiting is enabled, the controller is not simulating
        // and the tool asks for it; otherwise it gets kNoLimit.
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

void QorControl::configureSpeeds(const QorControlPrefs& p) {
    // The minimum ends up positive and the maximum strictly above it, so the diameter range has a
    // nonzero width. Preferences of 0 and 0 give 1 and 2.
    minDiameter = p.min_diameter > 0 ? p.min_diameter : 1;
    maxDiameter = p.max_diameter > minDiameter ? p.max_diameter : minDiameter + 1;
    minDiameterSpeed = p.min_diameter_speed;
    maxDiameterSpeed = std::max(p.max_diameter_speed, minDiameterSpeed);

    const QorControlAxis& z = *axes[kAxisZ];
    // X and Y count whether enabled or not, Z only when it is enabled. The axes must be configured
    // before this point.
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
    // The factor is scaled by the fastest axis, so maxAxisSpeed must already be final: a factor of
    // 2 at 200 mm/s gives 0.01.
    interpFactor = p.interp_factor / maxAxisSpeed;
    minEdgeAngle = radians(p.min_edge_angle);
    // The cosines are kept so that angles can be compared without an inverse cosine. A larger
    // angle has a smaller cosine: for 20 degrees the two values are about 0.940 and, at 35
    // degrees, 0.819.
    cosMinEdgeAngle = std::cos(minEdgeAngle);
    cosBlendAngle = std::cos(1.75 * minEdgeAngle);
    cornerDelay = p.corner_delay;
    roundCorners = p.round_corners;

    // The tiny floor keeps these speeds above zero, and minSpeed, derived from two of them, with
    // them. Start and stop speeds of 10 and 5 give a minSpeed of 1.
    homeSpeed = std::max(p.home_speed, 1e-6);
    startSpeed = std::max(p.start_speed, 1e-6);
    stopSpeed = std::max(p.stop_speed, 1e-6);
    minSpeed = std::min(startSpeed, stopSpeed) / 5;
    // Rapids never start or stop slower than working moves, so these lines need the floored
    // startSpeed and stopSpeed from above.
    rapidsStartSpeed = std::max(p.rapids_start_speed, startSpeed);
    rapidsStopSpeed = std::max(p.rapids_stop_speed, stopSpeed);
    homeRotRelSpeed = std::clamp(p.home_rot_rel_speed, 1e-6, 1.0);

    // Tools 1 to 4 cut: their speed stays between the diameter speed and a hundredth of the minimum.
    for (int t = 1; t <= 4; ++t) {
        // The reference changes the tool record in place. The lower bound is tested last, so it
        // wins if the two bounds conflict, and a limit of 0 becomes minSpeed / 100. The tools at
        // index 0 and 5 keep their configured limits.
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
    // This value is stored in the driver rather than the controller, so the driver must exist
    // before this runs.
    driver->analogThreshold = p.analog_threshold;
    jogSignX = p.jog_invert_x ? -1.0 : 1.0;
    jogSignY = p.jog_invert_y ? -1.0 : 1.0;
}

// The zones divide the table along X (or Y) into strips: at the given boundaries, or equally when
// the first boundary is 0.
void QorControl::configureVacuumZones(const QorControlPrefs& p) {
    // Zones beyond the table size are dropped. Entries of vacuumZones past the count are not
    // touched here, so users have to go by vacuumZoneCount.
    vacuumZoneCount = std::min(p.n_vacuum_areas, kVacuumZones);
    vacuumIdleState = p.vacuum_disable_state;
    vacuumPumpOutput = p.vacuum_pump_output;
    // Leaving here also keeps the width below from being divided by zero.
    if (vacuumZoneCount < 1) {
        vacuumMargin = 0;
        return;
    }
    // One pointer to member selects the dividing axis for all reads and writes below. On the other
    // axes each zone keeps the full range of the machine limits.
    double point3d::*along = p.vacuum_orient_y ? &point3d::y : &point3d::x;
    const double start = p.limit_min.*along;
    const double end = p.limit_max.*along;
    const double width = (end - start) / vacuumZoneCount;
    const bool given = p.vacuum_area_coords[0] != 0;
    for (int i = 0; i < vacuumZoneCount; ++i) {
        VacuumZone& zone = vacuumZones[i];
        zone.enabled = true;
        // Zones use consecutive outputs: a first output of 8 with three zones gives 8, 9 and 10.
        zone.output = p.first_vacuum_output + i;
        zone.lowerLeft = p.limit_min;
        zone.upperRight = p.limit_max;
        // The boundaries lie between zones, so n zones read n - 1 of them. Limits 0 and 1000 with
        // boundaries 300 and 700 give the strips 0 to 300, 300 to 700 and 700 to 1000.
        if (given) {
            zone.lowerLeft.*along = i == 0 ? start : p.vacuum_area_coords[i - 1];
            zone.upperRight.*along = i == vacuumZoneCount - 1 ? end : p.vacuum_area_coords[i];
        } else {
            zone.lowerLeft.*along = start + i * width;
            zone.upperRight.*along = start + (i + 1) * width;
        }
    }
    // The margin is a quarter of the equal strip width even when boundaries are given: four zones
    // over 1000 mm give 62.5.
    vacuumMargin = width * 0.25;
}

void QorControl::configureChannels(const QorControlPrefs& p) {
    const bool currentLimited = p.enable_spindle_current_limit && !simulation;
    const char* auxiliaryInput = std::getenv("SPINDLE_AUX_CURR_INPUT");
    for (int c = 0; c < 2; ++c) {
        const SpindleChannelKeys& keys = kSpindleChannels[c];
        // The member index is moved along with the loop because setToolIntensity below is given no
        // channel number.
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
            // Without limiting there is no input, scale 1 and offset 0 are neutral, and the limit
            // is out of reach.
            channel.currentInput = -1;
            channel.currentScale = 1;
            channel.currentLimit = kNoLimit;
            channel.currentOffset = 0;
            channel.currentMinValue = 0;
        }
        if (!p.enable_intensity) {
            // An output of -1 marks the channel as having none. The intensity range and the
            // remaining fields keep their earlier values.
            channel.output = -1;
            continue;
        }
        channel.output = p.*keys.output;
        channel.maxIntensity = p.*keys.maxIntensity;
        // maxIntensity is assigned first because lowerEnd compares against it.
        channel.minIntensity = lowerEnd(p.*keys.minIntensity, channel.maxIntensity);
        // The null test has to come first, since the second channel has no such key. An axis
        // number at or above the driver's channel count is ignored and interpAxis stays as it was.
        if (keys.interpAxis && p.*keys.interpAxis < driveChannels()) {
            channel.interpAxis = p.*keys.interpAxis;
        }
        // The saved intensity is applied after the output and range of this channel are set.
        setToolIntensity(p.*keys.savedIntensity);
        if (keys.singlePulseIntensity) {
            channel.singlePulseIntensity = p.*keys.singlePulseIntensity;
        }
    }
    // The loop leaves the index at 1, so the first channel is selected again here.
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
    // Both arrays are reset first because the loop may return early; the entries it does not reach
    // then already read as unused.
    std::fill(std::begin(pauseOffOutputs), std::end(pauseOffOutputs), -1);
    std::fill(std::begin(pauseOffStates), std::end(pauseOffStates), false);
    const char* at = text;
    for (int i = 0; i < kPauseOutputs; ++i) {
        char* end = nullptr;
        const long number = std::strtol(at, &end, 10);
        // strtol leaves end at the start when it finds no number, which covers both the end of the
        // text and a stray character. "5;;7 9" gives 5, 7 and 9, while "5,7" gives only 5, as a
        // comma is no separator.
        if (end == at) {
            return;
        }
        pauseOffOutputs[i] = int(std::clamp<long>(number, INT_MIN, INT_MAX));
        at = end;
        // A whole run of separators is skipped at once, so an empty place between two semicolons
        // does not end the list.
        while (*at == ';' || std::isspace(static_cast<unsigned char>(*at))) {
            ++at;
        }
    }
}
