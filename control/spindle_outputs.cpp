// The current tool's spindle, the spindle current of the selected channel and its adaptive limit.
//
// A spindle is switched by the tool's start output (with the channel's direction output first), or by
// the spindle script when the tool uses one. The current is read from one analog input, or the larger
// of two, as |raw - offset| / scale in amperes; a bus reports negative readings as 16-bit two's
// complement. While limiting is on, a reading below the channel's minimum counts as over the limit,
// since a spindle that draws nothing has lost its drive, and the feed must not run on.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/tool_script_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

std::atomic<bool> g_spindle_off_busy{false};
double g_last_current = 0;
int64_t g_last_current_ticks = 0;

namespace {

constexpr double kNoLimit = std::numeric_limits<double>::max();
constexpr int kNegativeFrom = 0x8000;
constexpr int kNegativeTo = 0xFFFF;
constexpr int kWordRange = 0x10000;
constexpr double kLongestRateGap = 1;  // s: older readings give no rate

double currentAt(IBDriver& driver, int input, const IntensityChannel& channel) {
    int raw = driver.readAnalogInput(unsigned(input));
    if (raw >= kNegativeFrom && raw <= kNegativeTo) {
        raw = kWordRange - raw;
    }
    return std::fabs((raw - channel.currentOffset) / channel.currentScale);
}

}  // namespace

void QorControl::spindleOn() {
    const ToolRecord& t = tools[currentTool];
    if (!t.hasStart) {
        return;
    }
    const IntensityChannel& channel = intensityChannels[intensityChannel];
    if (channel.spindleDirectionOutput >= 0) {
        writeWorkOutput(channel.spindleDirectionOutput,
                        channel.spindleDefaultDirection == channel.spindleDirectionCwState);
    }
    if (t.useSpindleScripts) {
        runToolScript(kScriptSpindleOn, currentTool);
    } else if (t.active) {
        writeWorkOutput(t.startOutput, true);
        if (t.startDelay > 0) {
            delay(t.startDelay);
        }
    }
}

void QorControl::spindleOff(bool noDelay) {
    if (g_spindle_off_busy.exchange(true)) {
        return;
    }
    const ToolRecord& t = tools[currentTool];
    if (t.hasStart && t.useSpindleScripts) {
        runToolScript(kScriptSpindleOff, currentTool);
    } else if (t.hasStart && t.active) {
        if (driver) {
            driver->writeOutput(unsigned(t.startOutput), false);
        }
        if (t.stopDelay > 0 && !noDelay) {
            delay(t.stopDelay);
        }
    }
    g_spindle_off_busy = false;
}

bool QorControl::isSpindleOn() {
    const ToolRecord& t = tools[currentTool];
    if (t.useSpindleScripts) {
        return t.spindleScriptOn;
    }
    return t.active && t.hasStart && driver && driver->readOutput(unsigned(t.startOutput), true);
}

double QorControl::readSpindleCurrent() {
    IntensityChannel& channel = intensityChannels[intensityChannel];
    g_last_current = channel.current;
    const int64_t t0 = clock.now();
    const bool limited = channel.currentLimit < kNoLimit;
    if (channel.currentInput >= 0 && currentTool > 0 && !homing && limited && driver) {
        channel.current = currentAt(*driver, channel.currentInput, channel);
        if (channel.auxCurrentInput > 0) {
            channel.current = std::max(channel.current, currentAt(*driver, channel.auxCurrentInput, channel));
        }
    } else {
        channel.current = 0;
    }
    if (channel.current < channel.currentMinValue && limited) {
        channel.current = channel.currentLimit + 1;
    }
    const int64_t t1 = clock.now();
    channel.readTime = double(uint32_t(t1 - t0)) / g_tsc_ticks_per_second;
    // A reading taken at the same count as the last one (or, from another thread, before it) gives
    // no rate rather than a division by nothing.
    const double dt = double(t1 - g_last_current_ticks) / g_tsc_ticks_per_second;
    channel.currentRate =
        dt > kLongestRateGap || dt <= 0 ? 0 : (channel.current - g_last_current) / (dt * 1000);
    g_last_current_ticks = t1;
    return channel.current;
}

// The spindle-1 preferences bound both channels.
void QorControl::setAdaptiveFeedLimit(double amperes) {
    IntensityChannel& channel = intensityChannels[intensityChannel];
    if (channel.currentLimit == kNoLimit) {
        return;
    }
    const double bound = std::min(amperes, currentPrefs()->spindle_current_limit);
    if (currentPrefs()->spindle_current_min_value < bound) {
        channel.currentLimit = bound;
    }
}
