// One soft-PLC cycle: the host fills its copy of the record from the controller (and, in a fast
// cycle, from the machine's I/O), hands a copy to the PLC, and applies what the PLC changed by
// comparing the two. The host's copy persists between cycles; after a fast cycle (or a serial-out
// sent) it takes over the PLC's record whole, so the fields the host never fills (I/O requests,
// outputs, serial-out) keep the PLC's values.
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/plc_environment.h"
#include "control/plc_host.h"
#include "control/plc_host_state.h"
#include "geometry/angles.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert(sizeof(point3d) == sizeof(plc_point3d) && offsetof(point3d, z) == offsetof(plc_point3d, z),
              "the PLC's points are the controller's");

namespace {

constexpr double kManualMotionLimit = 10;  // beyond it the manual-motion fields carry a jog command
constexpr double kJogOpenCommand = 100;
constexpr double kJogEndCommand = 200;
constexpr double kCorrectionLimit = 15;  // mm or degrees in one cycle
constexpr int kSerialOutBitsPerByte = 8;

// Raised to time-critical priority around one bus exchange of a fast cycle.
class BusExchangePriority {
  public:
    explicit BusExchangePriority(QorControl& c) {
        c.clock.yield();
        plcEnvironment().raiseThreadPriority();
    }
    ~BusExchangePriority() { plcEnvironment().setNormalThreadPriority(); }
    BusExchangePriority(const BusExchangePriority&) = delete;
    BusExchangePriority& operator=(const BusExchangePriority&) = delete;
};

// The images hold the head driver's first inputs and outputs, counted at the first cycle.
void countImagePoints(QorControl& c, PlcSharedRecord& r) {
    if (r.input_count < 1) {
        r.input_count = std::min(c.driver->getNumInputs(), PLC_IO_POINTS);
    }
    if (r.output_count < 1) {
        r.output_count = std::min(c.driver->getNumOutputs(), PLC_IO_POINTS);
    }
}

void fillPosition(QorControl& c, const ControllerView& view, PlcSharedRecord& r) {
    const PathPoint& p = view.position;
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
    r.a = p.a * kDegreesPerRadian;
    r.b = p.b * kDegreesPerRadian;
    r.c = p.c * kDegreesPerRadian;
    PlcEnvironment& environment = plcEnvironment();
    r.block_number = c.running && environment.jobShowsBlockNumber() ? p.n : -1;
    const PathPoint machine{r.x, r.y, r.z, r.a, r.b, r.c, p.f, p.s, p.n};
    point3d tip;
    if (environment.toolTip(machine, tip)) {
        r.tool_tip_x = r.x + tip.x;
        r.tool_tip_y = r.y + tip.y;
        r.tool_tip_z = r.z + tip.z;
    }
}

void fillChannels(const ControllerView& view, PlcSharedRecord& r) {
    r.intensity_scale = view.intensityScale;
    r.intensity = view.intensity;
    r.spindle_speed = view.auxiliary;
    r.spindle_current = view.spindleCurrent;
}

// A change's worker writes the bookkeeping: read under its guard.
int warehouseToolInUse() {
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    if (!toolbox) {
        return -1;
    }
    const std::lock_guard<std::mutex> guard(toolboxBookkeepingLock());
    return toolbox->tool_in_use >= 0 ? toolbox->tool_in_use + ToolBoxTable::kFirstToolNumber : -1;
}

// The window's cycle runs beside the thread that works the machine: the axes, tool and channels come
// from the view that thread publishes, the run state from the atomic marks.
void fillState(QorControl& c, PlcSharedRecord& r, bool fast) {
    const ControllerView view = c.currentView();
    fillPosition(c, view, r);
    r.speed = c.currentSpeed * 60;
    r.tool = view.tool;
    r.tool_enabled = c.toolEnabled;
    r.alarm_index = c.alarmIndex;
    r.stop |= uint8_t(c.stopRequested);
    r.running = c.running;
    r.homing = c.homing;
    r.must_home = c.mustHome;
    r.paused = c.paused;
    r.fast_cycle = fast;
    r.job_time = c.getElapsedTime(false);
    r.warehouse_tool = warehouseToolInUse();
    r.feed_override = c.relativeSpeedEnabled ? c.relativeSpeed.load() : 1.0;
    fillChannels(view, r);
    r.tool_on_phase = c.toolOnPhase;
    r.tool_off_phase = c.toolOffPhase;
    r.probing = c.driveMoveActive;
    r.delaying = c.delaying;
    r.frequency = getPlcFrequency();
    r.jog_dialog_shown = plcEnvironment().jogDialogShown();
    r.z_dialog_shown = plcEnvironment().manualOffsetDialogShown();
    r.tool_working_time = view.toolWorkingTime;
    r.trajectory_hook = reinterpret_cast<plc_trajectory_hook>(g_plc_trajectory_hook.load());
    writePlcCallbacks(r);
    r.z_correction = 0;
    r.b_correction = 0;
}

// The output image from the driver's cache; the inputs from one cache refresh when the PLC asks;
// each requested analog input.
void exchangeInputs(QorControl& c, PlcSharedRecord& r) {
    IBDriver& driver = *c.driver;
    for (int i = 0; i < r.output_count; ++i) {
        r.outputs[i] = driver.readOutput(unsigned(i), true);
    }
    if (r.read_inputs) {
        BusExchangePriority priority(c);
        const bool wasValid = driver.inputsValid();
        if (!wasValid) {
            driver.refreshInputs();
        }
        for (int i = 0; i < r.input_count; ++i) {
            r.inputs[i] = driver.readInput(unsigned(i), nullptr);
        }
        if (!wasValid) {
            driver.invalidateInputs();
        }
    }
    for (unsigned n = 0; n < PLC_ANALOG_INPUTS; ++n) {
        if (r.analog_requests[n]) {
            BusExchangePriority priority(c);
            r.analog_values[n] = driver.readAnalogInput(n);
        }
    }
}

void callPlc(QorControl& c, PlcCycleEntry entry, bool fast) {
    g_plc_record = g_plc_host_record;
    const PlcClockTime start = plcClockTime(c);
    entry(&g_plc_record);
    const PlcClockTime end = plcClockTime(c);
    checkPlcCycleTime(fast, start, end);
}

// The PLC's pointer is kept; its text is copied, so the message outlives a change of library.
void takeErrorText(PlcSharedRecord& next, PlcSharedRecord& old) {
    const char* text = next.error_text;
    PlcMessageText message = g_plc_message.load();
    if (!text || !*text || strncmp(text, message.text, kPlcMessageSize - 1) == 0) {
        return;
    }
    snprintf(message.text, kPlcMessageSize, "%s", text);
    g_plc_message.store(message);
    fprintf(g_log_file, "PLC ERROR: %s\n", message.text);
    old.error_text = text;
}

// Large values in the manual-motion fields are jog commands for the GUI; small ones a target that
// manual motion and the jog follow.
void takeManualMotion(QorControl& c, const PlcSharedRecord& next, PlcSharedRecord& old) {
    const double values[] = {next.manual_x, next.manual_y, next.manual_z};
    if (std::any_of(std::begin(values), std::end(values),
                    [](double v) { return std::fabs(v) > kManualMotionLimit; })) {
        if (next.manual_x == kJogOpenCommand) {
            g_plc_jog_request = true;
        }
        if (next.manual_x == kJogEndCommand) {
            g_plc_jog_end_request = true;
        }
        return;
    }
    if (next.manual_x == old.manual_x && next.manual_y == old.manual_y && next.manual_z == old.manual_z) {
        return;
    }
    old.manual_x = next.manual_x;
    old.manual_y = next.manual_y;
    old.manual_z = next.manual_z;
    PathPoint& target = c.lastCommandedPoint;
    target = PathPoint{next.manual_x, next.manual_y, next.manual_z, 0, 0, 0, 0, 0, target.n};
}

void writeChangedOutputs(QorControl& c, const PlcSharedRecord& next, const PlcSharedRecord& old) {
    if (!next.write_outputs) {
        return;
    }
    BusExchangePriority priority(c);
    for (int i = 0; i < old.output_count; ++i) {
        if (next.outputs[i] != old.outputs[i]) {
            c.driver->writeOutput(unsigned(i), next.outputs[i] != 0);
        }
    }
}

// The bit field holds PLC_SERIAL_OUT_BITS bits; a longer request is cut to it rather than read
// past the record. True when bits were sent.
bool sendSerialOut(QorControl& c, PlcSharedRecord& next) {
    if (next.serial_out_count <= 0 || next.serial_out_channel <= 100 || c.checkStop(false)) {
        return false;
    }
    // Rounded up in 64 bits: the PLC may ask for any int.
    long long count = (static_cast<long long>(next.serial_out_count) + kSerialOutBitsPerByte - 1) /
                      kSerialOutBitsPerByte * kSerialOutBitsPerByte;
    if (count > PLC_SERIAL_OUT_BITS) {
        fprintf(g_log_file, "PLC serial-out of %lld bits cut to %d\n", count, PLC_SERIAL_OUT_BITS);
        count = PLC_SERIAL_OUT_BITS;
    }
    next.serial_out_count = int(count);
    c.driver->serialOut(unsigned(next.serial_out_channel), int(count), next.serial_out_bits);
    next.serial_out_channel = 0;
    next.serial_out_count = 0;
    return true;
}

// Small corrections of Z and B add to the pending correction, which the cycle output feeds out; a
// large one means something is wrong, so every correction is dropped.
void takeCorrections(QorControl& c, const PlcSharedRecord& next) {
    if (next.z_correction == 0 && next.b_correction == 0) {
        return;
    }
    if (std::fabs(next.z_correction) > kCorrectionLimit || std::fabs(next.b_correction) > kCorrectionLimit) {
        c.correctionTarget = restingPathPoint();
        c.correctionApplied = restingPathPoint();
        c.correctionPending = false;
        return;
    }
    c.correctionTarget.z += next.z_correction;
    c.correctionTarget.b += next.b_correction / kDegreesPerRadian;
    c.correctionPending = true;
}

void takeSettings(QorControl& c, const PlcSharedRecord& next, const PlcSharedRecord& old) {
    if (next.feed_override != old.feed_override && c.relativeSpeedEnabled) {
        c.relativeSpeed = next.feed_override;
    }
    if (next.intensity_scale != old.intensity_scale) {
        c.setIntensityScale(next.intensity_scale);
    }
    if (next.intensity != old.intensity) {
        c.setToolIntensity(next.intensity);
    }
    if (next.spindle_speed != old.spindle_speed) {
        c.setSpindleSpeed(next.spindle_speed);
    }
}

void takeFlagsAndRegisters(QorControl& c, const PlcSharedRecord& next, const PlcSharedRecord& old) {
    for (int i = 0; i < PLC_FLAGS; ++i) {
        if (next.flags[i] != old.flags[i]) {
            c.plcFlags[i] = next.flags[i] != 0;
        }
    }
    for (int i = 0; i < PLC_REGISTERS; ++i) {
        if (next.registers[i] != old.registers[i]) {
            c.numericRegisters[i] = next.registers[i];
        }
    }
}

// Applies what the PLC changed, in the order the machine must see it; true when serial-out bits
// were sent.
bool applyChanges(QorControl& c, PlcSharedRecord& next, PlcSharedRecord& old, bool fast) {
    if (next.stop && !old.stop) {
        c.emergencyStop();
    }
    if (next.paused && !old.paused) {
        c.paused = true;
    }
    takeErrorText(next, old);
    takeSettings(c, next, old);
    takeManualMotion(c, next, old);
    if (next.frequency != old.frequency) {
        setPlcFrequency(next.frequency);
    }
    g_plc_trajectory_hook = reinterpret_cast<PlcTrajectoryHook>(next.trajectory_hook);
    if (fast) {
        writeChangedOutputs(c, next, old);
        next.input_count = old.input_count;
        next.output_count = old.output_count;
    }
    takeFlagsAndRegisters(c, next, old);
    const bool sent = sendSerialOut(c, next);
    takeCorrections(c, next);
    return sent;
}

}  // namespace

bool runPlcCycle(QorControl* controller, bool fast) {
    const PlcCycleEntry entry = g_plc_cycle;
    if (!entry || g_plc_in_cycle.exchange(true)) {
        return false;
    }
    if (!controller) {
        g_plc_in_cycle = false;
        return true;
    }
    QorControl& c = *controller;
    g_plc_controller = controller;
    PlcSharedRecord& host = g_plc_host_record;
    if (fast) {
        // A stop pending: no I/O exchange in this cycle.
        host.stop = c.checkStop(false);
        fast = !host.stop;
    }
    countImagePoints(c, host);
    fillState(c, host, fast);
    if (fast) {
        exchangeInputs(c, host);
    }
    std::copy(c.plcFlags, c.plcFlags + PLC_FLAGS, host.flags);
    std::copy(c.numericRegisters, c.numericRegisters + PLC_REGISTERS, host.registers);
    callPlc(c, entry, fast);
    const bool sent = applyChanges(c, g_plc_record, host, fast);
    if (fast || sent) {
        host = g_plc_record;
    }
    g_plc_in_cycle = false;
    return true;
}
