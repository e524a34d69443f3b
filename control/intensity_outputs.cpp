// The analog intensity of the selected spindle channel and the second intensity (spindle speed).
//
// A fraction 0..1 becomes a raw value between the channel's min and max (halves away from zero). An
// output below 800 is an analog output of the driver, written only when the raw value changes (the
// resend operations force the write); 800..815 are the numeric registers the soft-PLC reads; higher
// numbers go nowhere. A bus that fails the intensity write stops a running job, since cutting on at
// the wrong intensity spoils the work.
#include "control/controller.h"
#include "control/status_message.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLeastScale = 0.2;
constexpr double kLargestScale = 2;
constexpr double kFailurePauseMs = 100;

// v must be finite.
int rawIntensity(double v, int minimum, int maximum) {
    return int(std::lround(std::clamp(v, 0.0, 1.0) * (maximum - minimum))) + minimum;
}

// The fraction a raw value stands for; 0 on a channel without a range.
double fractionOf(int raw, int minimum, int maximum) {
    return maximum == minimum ? 0 : double(raw - minimum) / (maximum - minimum);
}

// A program's arithmetic can hand on a NaN; it must not reach an analog output.
bool acceptable(double v) {
    if (std::isfinite(v)) {
        return true;
    }
    fprintf(g_log_file, "Intensity refused: %g\n", v);
    return false;
}

bool validChannel(int n) {
    return n >= 0 && n < QorControl::kIntensityChannels;
}

}  // namespace

bool QorControl::writeRawIntensity(int output, int raw, int previous) {
    if (output >= 0 && output < kFirstNumericRegister) {
        if (driver && driver->initialised && raw != previous) {
            driver->writeAnalogOutput(unsigned(output), raw);
            return true;
        }
    } else if (output >= kFirstNumericRegister && output < kFirstNumericRegister + kNumericRegisters) {
        numericRegisters[output - kFirstNumericRegister] = raw;
    }
    return false;
}

void QorControl::setToolIntensity(double fraction) {
    const double v = fraction * intensityScale;
    if (!intensityOutputActive || !acceptable(v)) {
        return;
    }
    IntensityChannel& channel = intensityChannels[intensityChannel];
    const int previous = channel.lastValue;
    channel.lastValue = rawIntensity(v, channel.minIntensity, channel.maxIntensity);
    if (writeRawIntensity(channel.output, channel.lastValue, previous) && !driver->lastExchangeOk) {
        static const char kFailure[] = "Error setting tool intensity / spindle speed";
        fprintf(g_log_file, "%s\n", kFailure);
        g_status_message.set(kFailure);
        clock.sleep(kFailurePauseMs);
        if (running) {
            emergencyStop();
        }
    }
}

void QorControl::resendToolIntensity() {
    IntensityChannel& channel = intensityChannels[intensityChannel];
    const int previous = channel.lastValue;
    channel.lastValue = -1;
    setToolIntensity(fractionOf(previous, channel.minIntensity, channel.maxIntensity) / intensityScale);
}

// The unscaled intensity stays; only what reaches the output changes.
void QorControl::setIntensityScale(double scale) {
    if (!intensityOutputActive) {
        return;
    }
    const IntensityChannel& channel = intensityChannels[intensityChannel];
    const double base =
        fractionOf(channel.lastValue, channel.minIntensity, channel.maxIntensity) / intensityScale;
    intensityScale = std::clamp(scale, kLeastScale, kLargestScale);
    setToolIntensity(base);
}

// The spindle of the channel left is stopped; the new one's current is read at once so the adaptive
// feed does not work from the other spindle's reading.
void QorControl::selectIntensityChannel(int channel) {
    if (channel == intensityChannel || !validChannel(channel)) {
        return;
    }
    if (currentTool > 0 && isSpindleOn()) {
        spindleOff(false);
    }
    intensityChannel = channel;
    if (currentTool > 0) {
        readSpindleCurrent();
    }
    resendToolIntensity();
}

void QorControl::setSpindleSpeed(double fraction) {
    if (!intensityOutputActive || !acceptable(fraction)) {
        return;
    }
    SecondIntensityChannel& channel = intensity2Channels[intensity2Channel];
    const int previous = channel.lastValue;
    channel.lastValue = rawIntensity(fraction, channel.minIntensity, channel.maxIntensity);
    writeRawIntensity(channel.output, channel.lastValue, previous);
}

void QorControl::resendSpindleSpeed() {
    SecondIntensityChannel& channel = intensity2Channels[intensity2Channel];
    const int previous = channel.lastValue;
    channel.lastValue = -1;
    setSpindleSpeed(fractionOf(previous, channel.minIntensity, channel.maxIntensity));
}

void QorControl::selectSpindleSpeedChannel(int channel) {
    if (channel == intensity2Channel || !validChannel(channel)) {
        return;
    }
    intensity2Channel = channel;
    resendSpindleSpeed();
}
