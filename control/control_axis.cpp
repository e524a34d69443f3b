#include "control/control_axis.h"

#include "config/qorcontrol_prefs.h"
#include "drivers/driver.h"
#include "geometry/angles.h"
#include "platform/program_log.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Tolerance of the limited symmetric axis's half-turn test, radians.
constexpr double kLimitSlack = 2e-6;
// The feedback encoder is read in pairs until two reads agree within this many counts.
constexpr int kEncoderAgreement = 2;
constexpr int kEncoderReadPairs = 4;

// Brings v into [lo, hi] by whole spans of hi - lo: first up to lo, then down to hi. A span that is
// not positive (limits never set) or a value that is no number leaves v as it is instead of looping
// for ever.
double foldInto(double v, double lo, double hi) {
    const double span = hi - lo;
    if (!(span > 0) || !std::isfinite(v)) {
        return v;
    }
    if (v < lo) {
        v += span * std::floor((lo - v) / span);
    }
    while (v < lo) {
        v += span;
    }
    if (v > hi) {
        v -= span * std::floor((v - hi) / span);
    }
    while (v > hi) {
        v -= span;
    }
    return v;
}

bool isPowerOfTwo(int64_t d) {
    return d > 0 && (d & (d - 1)) == 0;
}

}  // namespace

int64_t QorControlAxis::toSteps(double value) const {
    return std::llround(value / stepDistance);
}

double QorControlAxis::setTarget(void* context, double target, double offset) {
    if (!enabled) {
        pendingSteps = 0;
        return 0;
    }
    // The step difference is taken as 32-bit values, as the drives count.
    const uint32_t steps = uint32_t(toSteps(target));
    pendingSteps = int(steps - uint32_t(position));
    const int previousDirection = direction;
    if (pendingSteps > 0) {
        direction = 1;
    } else if (pendingSteps < 0) {
        pendingSteps = -pendingSteps;
        direction = -1;
    }
    directionChanged = direction != previousDirection;
    if (gantrySlave) {
        gantrySlave->setTarget(context, target, offset);
    }
    return pendingSteps * stepDistance;
}

void QorControlAxis::step(IBDriver& driver, int n, bool withSlave) {
    if (!enabled) {
        return;
    }
    driver.pulseStep(unsigned(drive));
    pendingSteps -= n;
    position += int64_t(n) * direction;
    if (withSlave && gantrySlave) {
        gantrySlave->step(driver, n, false);
    }
}

bool QorControlAxis::isHomeSensorActive(IBDriver& driver) {
    return enabled && driver.readInput(unsigned(homeInput), nullptr) == homeOnState;
}

void QorControlAxis::setDirection(IBDriver& driver, bool negative, bool withSlave) {
    if (enabled) {
        const bool level = negative != invertDirection;
        if (driver.getDirectionLine(unsigned(drive)) != level) {
            driver.setDirectionLine(unsigned(drive), level);
        }
        direction = negative ? -1 : 1;
        if (withSlave && gantrySlave) {
            gantrySlave->setDirection(driver, negative, false);
        }
    }
    directionChanged = false;
}

void QorControlAxis::copySettings(const QorControlAxis& other) {
    static_cast<AxisFields&>(*this) = other;
    auto* rotary = dynamic_cast<OrientationFields*>(this);
    auto* otherRotary = dynamic_cast<const OrientationFields*>(&other);
    if (rotary && otherRotary) {
        *rotary = *otherRotary;
    }
}

// Each row's factor is its torque relative to the base torque at its speed, so the speed profile can
// scale the acceleration with the motor's torque curve; the last row ends the table at any speed.
void QorControlAxis::setupSpeedTorqueTable(const double* rpm, const double* torque) {
    if (torque[1] <= 0) {
        fprintf(g_log_file, "Error: Axis %c base torque = 0\n", letter);
        return;
    }
    const double base = double(microsteps) * turnSteps * rpm[1] / 60 * torque[1];
    for (int row = 0; row < kTorqueRows - 1; ++row) {
        speedTorqueTable[row] = {turnDistance * rpm[row] / 60, torque[row] / base};
    }
    speedTorqueTable[kTorqueRows - 1] = {std::numeric_limits<double>::max(), 0};
}

double QorControlOrientationAxis::linearSetTarget(void* context, double target) {
    return QorControlAxis::setTarget(context, target, 0);
}

// An endless axis takes the shorter way: the move is folded into the limits, which span a whole
// turn (or half a turn for a symmetric tool, so that the nearer of the two equivalent orientations
// wins). A limited symmetric axis turns a target outside its limits by half a turn.
double QorControlOrientationAxis::setTarget(void* context, double target, double offset) {
    if (!enabled) {
        pendingSteps = 0;
        return 0;
    }
    if (range == 0) {
        const double current = double(position) * stepDistance;
        const double move = foldInto(target - current + offset, minLimit, maxLimit);
        return linearSetTarget(context, current + move);
    }
    // The half-turn rule holds for a limit of at most one turn, read from the settings in use.
    const double rotationLimit = currentPrefs() ? currentPrefs()->c_rot_limit : 0;
    if (symmetric && rotationLimit <= 360) {
        if (target < minLimit - kLimitSlack) {
            target += kPi;
        }
        if (target > maxLimit + kLimitSlack) {
            target -= kPi;
        }
    }
    return linearSetTarget(context, target + offset);
}

void QorControlOrientationAxis::step(IBDriver& driver, int n, bool withSlave) {
    QorControlAxis::step(driver, n, withSlave);
    if (range != 0) {
        return;
    }
    const int64_t turn = toSteps(maxLimit - minLimit);
    if (position < toSteps(minLimit)) {
        position += turn;
    } else if (position > toSteps(maxLimit)) {
        position -= turn;
    }
}

bool QorControlOrientationAxis::isHomeSensorActive(IBDriver& driver) {
    if (feedbackEncoderResolution == 0) {
        return QorControlAxis::isHomeSensorActive(driver);
    }
    return homeOnState == (driver.readDriveRegister(0) < 0);
}

bool QorControlOrientationAxis::setSymmetric(bool on) {
    if (fixedLimits || on == symmetric) {
        return false;
    }
    symmetric = on;
    if (range == 0 && on) {
        minLimit = -kPi / 2;
        maxLimit = kPi / 2;
        double angle = double(position) * stepDistance;
        if (angle < -kPi / 2) {
            angle += kPi;
        }
        if (angle > kPi / 2) {
            angle -= kPi;
        }
        position = toSteps(angle);
        return false;
    }
    if (range == 0) {
        minLimit = -kPi;
        maxLimit = kPi;
        return true;
    }
    if (range > 0) {
        minLimit = 0;
        maxLimit = range - 1e-5;
    } else {
        minLimit = range / 2;
        maxLimit = std::fabs(range) / 2 - 1e-5;
    }
    return false;
}

// An encoder without a configured resolution counts one turn in the axis's own steps (divided by the
// driver's encoder divisor); only the count within one turn, with the axis's direction, is used. A
// configured resolution is taken as it is.
void QorControlOrientationAxis::readFeedbackEncoder(IBDriver& driver, bool force) {
    if (feedbackEncoderResolution == 0 && !force) {
        return;
    }
    driver.waitQueueLevel(0);
    int count = 0;
    for (int pair = 0; pair < kEncoderReadPairs; ++pair) {
        count = driver.readDriveRegister(drive);
        const int again = driver.readDriveRegister(drive);
        if (std::abs(int64_t(again) - count) <= kEncoderAgreement) {
            break;
        }
    }
    int64_t resolution = feedbackEncoderResolution;
    if (resolution == 0) {
        const int divisor = driver.getEncoderDivisor();
        resolution = divisor > 0 ? std::llround(2 * kPi / stepDistance) / divisor : 0;
        if (!isPowerOfTwo(resolution)) {
            fprintf(g_log_file, "ERROR:FB Encoder resolution %d must be 2^N!\n", int(resolution));
        }
        if (resolution == 0) {
            return;  // no turn to count in
        }
        count = int(count % resolution);
        if (invertDirection) {
            resolution = -resolution;
        }
    }
    const double angle =
        foldInto(count * 2 * kPi / double(resolution) + double(homeSteps) * stepDistance, minLimit, maxLimit);
    position = toSteps(angle);
}
