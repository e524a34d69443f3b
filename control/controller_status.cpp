// What the controller tells about itself and the presets of its state: positions, limits, the
// drives' enable, the machine-running output, the job timer and the error text.
//
// The readers are the moving thread's, or any thread's while none moves: they read step counters and
// fields without a lock. The window and the command server read the view the moving thread publishes
// instead. Positions are position x stepDistance in machine terms; getPosition takes the current
// tool's offsets off.
#include "control/controller.h"

#include "config/qorcontrol_prefs.h"
#include "drivers/dummy_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Only these drives keep a home encoder offset that survives a reset.
constexpr const char* kOffsetsKeepingDriver = "QorBUS-UDP";

// The six main axes and their fields of a PathPoint.
struct AxisSlot {
    ControlAxisIndex index;
    double PathPoint::*field;
};

constexpr AxisSlot kMainAxes[] = {{kAxisX, &PathPoint::x}, {kAxisY, &PathPoint::y}, {kAxisZ, &PathPoint::z},
                                  {kAxisA, &PathPoint::a}, {kAxisB, &PathPoint::b}, {kAxisC, &PathPoint::c}};

double axisValue(const QorControlAxis& axis) {
    return double(axis.position) * axis.stepDistance;
}

double withinLimits(const QorControlAxis& axis, double value) {
    if (value < axis.minLimit) {
        return axis.minLimit;
    }
    return value > axis.maxLimit ? axis.maxLimit : value;
}

void presetAxis(QorControlAxis& axis, double value) {
    const double kept = withinLimits(axis, value);
    axis.position = axis.toSteps(kept);
    if (axis.gantrySlave) {
        presetAxis(*axis.gantrySlave, kept);
    }
}

// A channel without a span or never written counts as 0, so a reply never shows inf or nan.
double shareOf(int last, int minimum, int maximum) {
    return last < 0 || maximum == minimum ? 0 : double(last - minimum) / (maximum - minimum);
}

}  // namespace

// A preset inside a work vouches for the position only when no stop came since the work was accepted.
void QorControl::setCurrentPosition(bool mustHomeAfter, const PathPoint& p) {
    for (const AxisSlot& slot : kMainAxes) {
        QorControlAxis& axis = *axes[slot.index];
        if (axis.enabled) {
            presetAxis(axis, p.*slot.field);
        }
    }
    if (mustHomeAfter) {
        mustHome = true;
    } else {
        vouchForPosition(stopsOfWork());
    }
}

PathPoint& QorControl::getPosition(PathPoint& out) {
    for (const AxisSlot& slot : kMainAxes) {
        out.*slot.field = axisValue(*axes[slot.index]);
    }
    out.x -= toolOffset.x;
    out.y -= toolOffset.y;
    out.z -= toolOffset.z;
    out.c -= cOffset;
    out.f = 0;
    out.s = 0;
    out.n = blockNumber;
    return out;
}

double QorControl::getAxisPosition(char letter) {
    for (const QorControlAxis* axis : axes) {
        if (axis->enabled && axis->letter == letter) {
            return axisValue(*axis);
        }
    }
    return 0;
}

void QorControl::getLimits(point3d& min, point3d& max) {
    min = {axes[kAxisX]->minLimit, axes[kAxisY]->minLimit, axes[kAxisZ]->minLimit};
    max = {axes[kAxisX]->maxLimit, axes[kAxisY]->maxLimit, axes[kAxisZ]->maxLimit};
}

void QorControl::setLimits(const point3d& min, const point3d& max) {
    axes[kAxisX]->minLimit = min.x;
    axes[kAxisY]->minLimit = min.y;
    axes[kAxisZ]->minLimit = min.z;
    axes[kAxisX]->maxLimit = max.x;
    axes[kAxisY]->maxLimit = max.y;
    axes[kAxisZ]->maxLimit = max.z;
}

void QorControl::restoreLimits() {
    if (currentPrefs()) {
        setLimits(currentPrefs()->limit_min, currentPrefs()->limit_max);
    }
}

// Either way the drives lose their reference, so homing must follow; switching off keeps where the
// machine stood for resume.
void QorControl::enableDrives(bool on) {
    if (!driver) {
        return;  // a controller whose device could not be had switches nothing
    }
    if (drivesEnableOutputEnabled) {
        driver->writeOutput(unsigned(drivesEnableOutput), on);
        if (on) {
            delay(drivesEnableOutputDelay);
        }
    } else {
        driver->enableDrives(on);
    }
    if (on) {
        mustHome = true;
    } else {
        forceHoming();
    }
}

void QorControl::setRunning(bool on) {
    if (on) {
        beginWork(running);
    } else {
        letMachineGo(true,
                     [this](const std::unique_lock<std::mutex>& stopHeld) { running.set(false, stopHeld); });
    }
    if (!driver || stopRequested || driver->pollError(false) || !runningOutputEnabled) {
        return;
    }
    driver->writeOutput(unsigned(runningOutput), on);
    if (on) {
        delay(runningOutputDelay);
    }
}

// The window reads the job's time beside the run: the motion's tick fields stay the moving thread's.
double QorControl::getElapsedTime(bool lessPaused) {
    const int64_t ticks = clock.now() - jobStartTicks - (lessPaused ? pausedTicks.load() : 0);
    return double(ticks) / g_tsc_ticks_per_second;
}

void QorControl::getJobTimes(int& paths, int& paths3D, double& travel, double& pausedSeconds,
                             double& motionSeconds, double& elapsedSeconds) {
    paths = pathCounter;
    paths3D = pathCounter3D;
    travel = travelLength;
    pausedSeconds = double(pausedTicks) / g_tsc_ticks_per_second;
    motionSeconds = double(motionTicks) / g_tsc_ticks_per_second;
    elapsedSeconds = getElapsedTime(false);
}

double QorControl::getSimulatedTime() {
    const auto* simulated = dynamic_cast<const IBDummyDriver*>(driver.get());
    return simulated ? simulated->simulatedTime : 0;
}

const char* QorControl::getErrorText() {
    if (outsideLimits) {
        return "Outside limits";
    }
    return driver ? driver->getErrorText() : nullptr;
}

void QorControl::checkFeedbackEncoder(char letter) {
    const ControlAxisIndex rotary[] = {kAxisA, kAxisB, kAxisC};
    if (letter < 'A' || letter > 'C') {
        return;
    }
    QorControlAxis* axis = axes[rotary[letter - 'A']];
    if (axis->enabled) {
        static_cast<QorControlOrientationAxis*>(axis)->readFeedbackEncoder(*driver, true);
    }
}

bool QorControl::hasDriveHomeOffsets() {
    if (!driver || std::strcmp(driver->getName(), kOffsetsKeepingDriver) != 0) {
        return false;
    }
    return std::any_of(std::begin(axes), std::end(axes), [](const QorControlAxis* axis) {
        return axis->enabled && axis->homeEncoderOffset != 0 &&
               axis->homeEncoderOffset != AxisFields::kEncoderOffsetUnset;
    });
}

// The view the command server reads while another thread moves or waits, and the intensity it hands
// over meanwhile: a reader on the server's thread would otherwise race with the moving thread's steps,
// resets and intensity writes. Publishing allocates nothing and takes no lock, as it runs once a
// sample.
void QorControl::publishView() {
    ControllerView now;
    getPosition(now.position);
    now.cAngle = getAxisPosition('C');
    now.cOrientation = axisValue(*axes[kAxisC]) - cOffset;
    now.tool = currentTool;
    now.intensityChannel = intensityChannel;
    const IntensityChannel& first = intensityChannels[intensityChannel];
    const SecondIntensityChannel& second = intensity2Channels[intensity2Channel];
    now.intensity = shareOf(first.lastValue, first.minIntensity, first.maxIntensity) / intensityScale;
    now.auxiliary = shareOf(second.lastValue, second.minIntensity, second.maxIntensity);
    now.spindleCurrent = first.current;
    now.spindleReadTime = first.readTime;
    now.spindleOn = isSpindleOn();
    now.intensityScale = intensityScale;
    now.toolWorkingTime = currentTool >= 1 && currentTool < kTools ? tools[currentTool].usageTime : 0;
    view.store(now);
}

void QorControl::publishViewWithReading() {
    if (spindleCurrentRequest && !(driver && driver->queueLow())) {
        spindleCurrentRequest = false;
        readSpindleCurrent();
    }
    publishView();
}

void QorControl::publishViewWhenDue(int64_t now) {
    if (now < viewDueTicks) {
        return;
    }
    publishView();
    viewDueTicks = now + int64_t(g_tsc_ticks_per_second * kViewPeriodSeconds);
}

ControllerView QorControl::currentView() {
    std::lock_guard<std::mutex> lock(handOverLock);
    if (!machineMoving()) {
        publishView();
    }
    return view.load();
}

void QorControl::handOver() {
    pathLengthShown.follow(pathLengthDone);
    if (const double fraction = intensityRequest.exchange(kNoRequest); !std::isnan(fraction)) {
        setToolIntensity(fraction);
    }
    if (const double fraction = spindleSpeedRequest.exchange(kNoRequest); !std::isnan(fraction)) {
        setSpindleSpeed(fraction);
    }
    publishViewWithReading();
}

void QorControl::askToolIntensity(double fraction, double spindleFraction) {
    std::lock_guard<std::mutex> lock(handOverLock);
    if (workHolds > 0 || running) {
        requestToolIntensity(fraction, spindleFraction);
        return;
    }
    if (!std::isnan(fraction)) {
        setToolIntensity(fraction);
    }
    if (!std::isnan(spindleFraction)) {
        setSpindleSpeed(spindleFraction);
    }
}

double QorControl::askSpindleCurrent() {
    std::lock_guard<std::mutex> lock(handOverLock);
    if (machineMoving()) {
        spindleCurrentRequest = true;
    } else {
        readSpindleCurrent();
        publishView();
    }
    return view.load().spindleCurrent;
}

void QorControl::takeWorkHold() {
    std::lock_guard<std::mutex> handOverGuard(handOverLock);
    std::lock_guard<std::mutex> stopGuard(stopLock);
    acceptWorkLocked();
    ++workHolds;
}

// As a run's end, for the count of holds: a stop asked while the machine was held is performed here.
void QorControl::releaseWorkHold() {
    letMachineGo(true, [this](const std::unique_lock<std::mutex>&) { --workHolds; });
}

void QorControl::requestToolIntensity(double fraction, double spindleFraction) {
    if (!std::isnan(fraction)) {
        intensityRequest = fraction;
    }
    if (!std::isnan(spindleFraction)) {
        spindleSpeedRequest = spindleFraction;
    }
}
