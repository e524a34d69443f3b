// The bus-drive controller's tick output: each output tick becomes one set of signed step counts,
// one per drive channel, handed to the driver in one call.
//
// A tick carries, per enabled axis, the difference between its rounded target and its step counter
// (a gantry slave on another drive gets the same value), and the counter then moves by exactly that
// much, so rounding never accumulates over a path. An intensity drive channel carries the tool's
// intensity, following the path speed linearly from minIntensity at standstill to the channel's set
// value (lastValue) at the reference speed, never above it. Between ticks come the housekeeping of a
// running motion: the alarm poll (with the soft-PLC fast cycle) at the first tick from the 110th on
// at which a message went out while the queue was not low, the recording of drive positions on
// ticks that sent a message, and the vacuum zones at the 55th tick after a poll. A tick allocates
// nothing. Units: mm (rotary radians), mm/s, steps, raw intensity units.
#include "control/controller_feed.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTicksBetweenPolls = 110;
constexpr int kVacuumTick = 55;
// Intensity modes of outputSample3D: mode 1 turns C, 2 scales the intensity, 3 gives it raw.
constexpr int kModeTurnC = 1;
constexpr int kModeScaled = 2;
constexpr int kModeRaw = 3;
// Keeps an intensity term within an int whatever the speed.
constexpr double kIntensityTermLimit = 1e9;

}  // namespace

void QorControlFeed::fillDriveSteps() {
    for (QorControlAxis* axis : axes) {
        if (!axis->enabled) {
            continue;
        }
        const int value = axis->pendingSteps * axis->direction;
        setDriveStep(axis->drive, value);
        if (axis->gantrySlave && axis->gantrySlave->drive != axis->drive) {
            setDriveStep(axis->gantrySlave->drive, value);
        }
    }
}

void QorControlFeed::setDriveStep(int drive, int value) {
    if (unsigned(drive) < unsigned(kDrives)) {
        driveSteps[drive] = value;
    }
}

// The channel's intensity at the current speed against reference speed t, with m its value at t.
// Without a reference speed the formula's limit holds: the full value while moving, the minimum at
// standstill.
int QorControlFeed::speedIntensity(int m, double referenceSpeed) const {
    const IntensityChannel& channel = intensityChannels[intensityChannel];
    const double speed = currentSpeed;
    if (!(referenceSpeed > 0)) {
        return speed > 0 ? channel.lastValue : channel.minIntensity;
    }
    const double term = std::clamp(double(m - channel.minIntensity) * speed / referenceSpeed,
                                   -kIntensityTermLimit, kIntensityTermLimit);
    const int h = channel.minIntensity + int(term);
    return std::min(h, channel.lastValue);
}

bool QorControlFeed::pushTick(bool flush) {
    return movingDriver().pushMotionTick(driveCount, driveSteps, flush);
}

bool QorControlFeed::sendTick() {
    const bool sent = pushTick(false);
    for (QorControlAxis* axis : axes) {
        axis->step(movingDriver(), axis->pendingSteps, true);
    }
    return sent;
}

void QorControlFeed::tickHousekeeping(bool sent, bool withVacuum) {
    if (stopRequested) {
        return;
    }
    const int ticks = ++cyclesSinceAlarmPoll;
    if (ticks >= kTicksBetweenPolls && sent && !driver->queueLow()) {
        pollAlarms(true, true);
    } else if (recording && sent) {
        recordFollowingError();
    }
    if (withVacuum && vacuumZoneCount > 1 && toolEnabled && currentTool > 0 &&
        cyclesSinceAlarmPoll == kVacuumTick) {
        updateVacuumAtCurrentPosition();
    }
}

bool QorControlFeed::outputSample3D(const point3d& p, double speed, bool, int mode, double value) {
    reportSample(p, speed, mode, value);
    travelLength += setTargets(p, mode == kModeTurnC, value);
    fillDriveSteps();
    currentSpeed = speed;
    const IntensityChannel& channel = intensityChannels[intensityChannel];
    if (channel.interpAxis >= 0) {
        int h = 0;
        if (mode == kModeRaw) {
            h = int(std::clamp(value, -kIntensityTermLimit, kIntensityTermLimit));
        } else {
            const int m =
                mode == kModeScaled
                    ? int(std::clamp(channel.lastValue * value, -kIntensityTermLimit, kIntensityTermLimit))
                    : channel.lastValue;
            double reference = maxDiameterSpeed;
            if (toolSelected()) {
                reference = std::min(tools[currentTool].speedLimit, maxDiameterSpeed);
            }
            h = speedIntensity(m, reference);
        }
        // A bridge between chained lines runs below the surface with the tool dark.
        if (chainedPath && p.z < 0) {
            h = 0;
        }
        setDriveStep(channel.interpAxis, h);
    }
    tickHousekeeping(sendTick(), true);
    return !checkStop(false);
}

bool QorControlFeed::outputSample6D(const PathPoint& sample) {
    reportSample(sample);
    travelLength += setTargets({sample.x, sample.y, sample.z}, false, 0);
    axes[kAxisA]->setTarget(this, sample.a, 0);
    axes[kAxisB]->setTarget(this, sample.b, 0);
    axes[kAxisC]->setTarget(this, sample.c, 0);
    fillDriveSteps();
    currentSpeed = sample.f;
    const IntensityChannel& channel = intensityChannels[intensityChannel];
    if (channel.interpAxis >= 0) {
        const double reference = toolSelected() ? tools[currentTool].speedLimit : maxDiameterSpeed;
        setDriveStep(channel.interpAxis, speedIntensity(channel.lastValue, reference));
    }
    tickHousekeeping(sendTick(), false);
    return !driver->pollError(false);
}
