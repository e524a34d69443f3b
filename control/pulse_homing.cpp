// The pulse controller's homing: each axis stepped one step at a time toward its switch, timed by
// busy waits on the clock. Each axis keeps its own due time, advanced by its period and not from the
// moment of the step, so a late pass never makes the steps drift. The counter never shows a value
// beyond the home position while homing.
#include "control/homing_steps.h"

#include <algorithm>

namespace {

using homing::rotarySearchSpeed;

constexpr int kAxisOrder[] = {kAxisX, kAxisY,  kAxisZ,  kAxisA,  kAxisB,
                              kAxisC, kAxisX2, kAxisY2, kAxisZ2, kAxisC2};
constexpr int kFirstAxes[] = {kAxisB, kAxisA, kAxisZ};
constexpr double kSettleMs = 200;
constexpr double kReleasePauseMs = 40;
constexpr double kEndPauseMs = 20;
constexpr double kSearchGainDivisor = 1000;
constexpr double kBrakeDivisor = 250;
constexpr double kSingleGainDivisor = 2000;

void clampToHome(QorControlAxis& axis) {
    if (axis.position < axis.homeSteps) {
        axis.position = axis.homeSteps;
        axis.pendingSteps = 0;
    }
}

int64_t periodAt(const QorControlAxis& axis, double speed) {
    return int64_t(axis.ticksPerUnit / speed);
}

void setSpeed(QorControlAxis& axis, double speed) {
    axis.stepSpeed = speed;
    axis.stepPeriod = periodAt(axis, speed);
}

double startSpeedOf(const QorControl& c, const QorControlAxis& axis) {
    return axis.isLinear() ? std::min(c.startSpeed, c.homeSpeed) : rotarySearchSpeed(axis);
}

// Slaves step on the master's period, each on its own due time.
bool stepSlaveWhileOff(QorControl& c, QorControlAxis& master, int64_t now, bool clamp) {
    QorControlAxis* slave = master.gantrySlave;
    if (!slave || slave->isHomeSensorActive(*c.driver)) {
        return true;
    }
    if (now >= slave->nextStepTime) {
        slave->step(c.movingDriver(), 1, false);
        if (clamp) {
            clampToHome(*slave);
        }
        slave->nextStepTime += master.stepPeriod;
    }
    return false;
}

bool stepSlaveWhileOn(QorControl& c, QorControlAxis& master, int64_t now) {
    QorControlAxis* slave = master.gantrySlave;
    if (!slave || !slave->isHomeSensorActive(*c.driver)) {
        return true;
    }
    if (now >= slave->nextStepTime) {
        slave->step(c.movingDriver(), 1, false);
        slave->nextStepTime += master.stepPeriod;
    }
    return false;
}

// One axis of a search pass; true when it is done. A switched axis brakes past its switch until it
// is no faster than the larger of the stop and start speeds, since braking never goes below the
// start speed.
bool searchStep(QorControl& c, QorControlAxis& axis, int64_t now) {
    const bool onSwitch = axis.isHomeSensorActive(*c.driver);
    const bool braking = onSwitch && axis.isLinear() && axis.stepSpeed > std::max(c.stopSpeed, c.startSpeed);
    bool done = onSwitch && !braking;
    if (!done && now >= axis.nextStepTime) {
        axis.step(c.movingDriver(), 1, false);
        clampToHome(axis);
        if (braking) {
            setSpeed(axis, std::max(axis.stepSpeed - c.homeSpeed / kBrakeDivisor, c.startSpeed));
        } else {
            const double top = axis.isLinear() ? c.homeSpeed : axis.maxSpeed * c.homeRotRelSpeed;
            if (axis.stepSpeed < top) {
                setSpeed(axis, axis.stepSpeed + top / kSearchGainDivisor);
            }
        }
        axis.nextStepTime += axis.stepPeriod;
    }
    return stepSlaveWhileOff(c, axis, now, true) && done;
}

bool releaseStep(QorControl& c, QorControlAxis& axis, int64_t now) {
    bool done = true;
    if (axis.isHomeSensorActive(*c.driver)) {
        done = false;
        if (now >= axis.nextStepTime) {
            axis.step(c.movingDriver(), 1, false);
            axis.nextStepTime += axis.stepPeriod;
        }
    }
    return stepSlaveWhileOn(c, axis, now) && done;
}

// Passes over the enabled axes until one finds them all done; false when a stop ended them.
template <typename Step>
bool runPasses(QorControl& c, Step stepOf) {
    for (bool done = false; !done;) {
        if (c.checkStop(true)) {
            return false;
        }
        const int64_t now = c.ticksNow = c.clock.now();
        done = true;
        for (int i : kAxisOrder) {
            QorControlAxis& axis = *c.axes[i];
            if (axis.enabled) {
                done = stepOf(axis, now) && done;
            }
        }
    }
    return true;
}

void prepareAll(QorControl& c, bool towardHome) {
    const int64_t now = c.ticksNow = c.clock.now();
    for (int i : kAxisOrder) {
        QorControlAxis& axis = *c.axes[i];
        if (!axis.enabled) {
            continue;
        }
        axis.setDirection(*c.driver, towardHome, true);
        setSpeed(axis, startSpeedOf(c, axis));
        axis.nextStepTime = now + axis.stepPeriod;
        if (axis.gantrySlave) {
            axis.gantrySlave->nextStepTime = axis.nextStepTime;
        }
    }
}

// Spins until the due time; false when a stop came meanwhile.
bool waitUntil(QorControl& c, int64_t due) {
    while ((c.ticksNow = c.clock.now()) < due) {
        if (c.checkStop(true)) {
            return false;
        }
    }
    return true;
}

bool stepWhenDue(QorControl& c, QorControlAxis& axis, bool clamp) {
    if (!waitUntil(c, axis.nextStepTime)) {
        return false;
    }
    axis.step(c.movingDriver(), 1, false);
    if (clamp) {
        clampToHome(axis);
    }
    return true;
}

// Search and brake toward home, then, when asked, off the switch the other way; false on a stop.
bool homeOneAxis(QorControl& c, QorControlAxis& axis, bool release) {
    axis.setDirection(*c.driver, true, true);
    const int64_t start = c.ticksNow = c.clock.now();
    const double top = axis.isLinear() ? 0.5 * c.homeSpeed : c.homeRotRelSpeed * axis.maxSpeed;
    const double low = std::min(top, axis.isLinear() ? c.startSpeed : rotarySearchSpeed(axis));
    setSpeed(axis, low);
    axis.nextStepTime = start + axis.stepPeriod;
    QorControlAxis* slave = axis.gantrySlave;
    while (!axis.isHomeSensorActive(*c.driver)) {
        if (!stepWhenDue(c, axis, true)) {
            return false;
        }
        if (axis.stepSpeed < top) {
            setSpeed(axis, axis.stepSpeed + (top - low) / kSingleGainDivisor);
        }
        axis.nextStepTime += axis.stepPeriod;
        if (slave && !slave->isHomeSensorActive(*c.driver)) {
            slave->step(c.movingDriver(), 1, false);
        }
    }
    while (axis.stepSpeed > low) {
        setSpeed(axis, std::max(axis.stepSpeed - (top - low) / kBrakeDivisor, low));
        axis.nextStepTime += axis.stepPeriod;
        if (!stepWhenDue(c, axis, true)) {
            return false;
        }
    }
    if (!release) {
        return true;
    }
    c.delay(kReleasePauseMs);
    axis.setDirection(*c.driver, false, true);
    setSpeed(axis, axis.isLinear() ? c.startSpeed : rotarySearchSpeed(axis));
    axis.nextStepTime = (c.ticksNow = c.clock.now()) + axis.stepPeriod;
    while (axis.isHomeSensorActive(*c.driver)) {
        if (!stepWhenDue(c, axis, false)) {
            return false;
        }
        axis.nextStepTime += axis.stepPeriod;
        if (slave && slave->isHomeSensorActive(*c.driver)) {
            slave->step(c.movingDriver(), 1, false);
        }
    }
    return true;
}

}  // namespace

void QorControl::homeAll() {
    const uint64_t stopsBefore = stopsOfWork();
    driver->enableDrives(true);
    headUp();
    disableTool(true);
    selectTool(0, true);
    if (axes[kAxisC]->enabled) {
        static_cast<QorControlOrientationAxis&>(*axes[kAxisC]).setSymmetric(false);
    }
    reset(stopsBefore);
    for (int i : kFirstAxes) {
        if (axes[i]->enabled) {
            homeAxis(axes[i], false);
            pollAlarms(false, true);
            if (checkStop(true)) {
                return;
            }
        }
    }
    beginWork(homing);
    delay(kSettleMs);
    prepareAll(*this, true);
    if (!homing::homingSkipped(*driver)) {
        if (!runPasses(*this, [this](QorControlAxis& a, int64_t now) { return searchStep(*this, a, now); })) {
            endWork(homing);
            return;
        }
        delay(kReleasePauseMs);
        pollAlarms(false, true);
        prepareAll(*this, false);
        if (!runPasses(*this,
                       [this](QorControlAxis& a, int64_t now) { return releaseStep(*this, a, now); })) {
            endWork(homing);
            return;
        }
    }
    for (int i : kAxisOrder) {
        if (axes[i]->enabled) {
            homing::setAtHome(*axes[i]);
        }
    }
    currentSpeed = 0;
    positionChanged = true;
    vouchForPosition(stopsBefore);
    endWork(homing);
    delay(kEndPauseMs);
    ticksNow = clock.now();
}

// The release goes the other way first, as homeAll's does, instead of driving on into the switch.
void QorControl::homeAxis(QorControlAxis* axis, bool release) {
    pollAlarms(false, true);
    if (checkStop(true)) {
        return;
    }
    beginWork(homing);
    if (axis->enabled && !homing::homingSkipped(*driver) && !homeOneAxis(*this, *axis, release)) {
        endWork(homing);
        return;
    }
    homing::setAtHome(*axis);
    endWork(homing);
}

void QorControl::homeAxisByNumber(int n) {
    if (n >= 1 && n <= 6) {
        homeAxis(axes[n - 1], true);
    } else {
        homeAll();
    }
}
