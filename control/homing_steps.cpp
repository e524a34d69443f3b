/*
 * Helpers for homing: whether it moves at all, the counters at home, switch reads and bus ticks.
 * BusTicks holds no steps itself; zero and set write the controller's driveSteps and push sends
 * the whole array without clearing it, so zero comes before a tick meant for one axis.
 */
#include "control/homing_steps.h"

#include "config/qorcontrol_prefs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace homing {

namespace {

constexpr int kUdpDriverType = 4;
// Below a hundredth of a turn per motor turn the scaled step distance is halved.
constexpr double kFineTurnDistance = 0.06283185307179587;

}  // namespace

bool homingSkipped(IBDriver& driver) {
    // Only the variable's presence counts, so a value of 0 skips homing too.
    return std::strcmp(driver.getName(), "Null Driver") == 0 || std::getenv("QORCONTROL_DISABLE_HOMING");
}

double rotarySearchSpeed(const QorControlAxis& axis) {
    return axis.turnDistance * kRotarySearchTurnsPerSecond;
}

void setAtHome(QorControlAxis& axis) {
    axis.position = axis.homeSteps;
    axis.pendingSteps = 0;
    if (axis.gantrySlave) {
        axis.gantrySlave->position = axis.gantrySlave->homeSteps;
        axis.gantrySlave->pendingSteps = 0;
    }
}

double travelFraction(const QorControlAxis& axis) {
    const int64_t lo = axis.toSteps(axis.minLimit);
    const int64_t hi = axis.toSteps(axis.maxLimit);
    // Equal limits would divide by zero; otherwise steps 0 to 1000 with home at 250 give 0.25,
    // unclamped.
    if (hi == lo) {
        return 0;
    }
    return double(axis.homeSteps - lo) / double(hi - lo);
}

bool readsTwice(QorControlAxis& axis, IBDriver& driver, bool state) {
    // The second read happens only if the first matched, so one stray read gives false.
    return axis.isHomeSensorActive(driver) == state && axis.isHomeSensorActive(driver) == state;
}

bool readsEither(QorControlAxis& axis, IBDriver& driver, bool state) {
    return axis.isHomeSensorActive(driver) == state || axis.isHomeSensorActive(driver) == state;
}

void BusTicks::zero() {
    std::fill(std::begin(c_.driveSteps), std::end(c_.driveSteps), 0);
}

void BusTicks::set(const QorControlAxis& axis, int steps) {
    // The unsigned cast also rejects negative drive numbers. Unlike fillDriveSteps, this applies
    // no axis direction, so steps must arrive signed.
    if (unsigned(axis.drive) < unsigned(QorControlFeed::kDrives)) {
        c_.driveSteps[axis.drive] = steps;
    }
    const QorControlAxis* slave = axis.gantrySlave;
    if (slave && slave->drive != axis.drive && unsigned(slave->drive) < unsigned(QorControlFeed::kDrives)) {
        c_.driveSteps[slave->drive] = steps;
    }
}

int BusTicks::stepsOf(const QorControlAxis& axis, double distance) {
    // The rounding remainder is dropped: 0.026 at 0.01 per step gives 3 steps on every tick.
    return int(std::lround(distance / axis.stepDistance));
}

void BusTicks::push(bool flush) {
    c_.pushTick(flush);
}

void BusTicks::pushRepeated(int count) {
    for (int i = 1; i <= count; ++i) {
        push(i == count);
    }
}

void BusTicks::waitEmpty() {
    c_.driver->waitQueueLevel(0);
}

double nominalStepDistance(const QorControlAxis& axis) {
    return axis.turnDistance / (double(axis.microsteps) * axis.turnSteps);
}

void scaleRotaryForHoming(QorControlFeed& c, QorControlAxis& axis) {
    double k = c.homeSpeed / (axis.maxSpeed * c.homeRotRelSpeed);
    // Halving k halves stepDistance, so stepsOf yields twice the steps for the same distance.
    if (axis.turnDistance < kFineTurnDistance) {
        k /= 2;
    }
    axis.stepDistance = axis.turnDistance * k / (double(axis.turnSteps) * axis.microsteps);
}

bool pollPausingAlarm(QorControl& c) {
    const int alarm = c.pollAlarms(false, true);
    // The range test must precede the index; false can also mean an alarm that makes no pause.
    return alarm >= 0 && alarm < QorControl::kAlarms && c.alarms[alarm].generatePause;
}

bool onUdpBus(const QorControl& c) {
    return !c.simulation && currentPrefs() && currentPrefs()->driver_type == kUdpDriverType;
}

}  // namespace homing
