// Turning the tool's orientation axis C on its own.
//
// Both controllers ramp C like a stepper: from 20 motor turns a minute, each step adds the torque
// curve's share of the acceleration until the steps left call for braking (sooner by the ratio of
// acceleration to deceleration when braking is the weaker), which falls no lower than 30 turns a
// minute. The pulse controller times each step on the clock; the bus-drive controller sends as many
// steps a tick as the rate covers, may carry X and Y to a nearby point with them, and checks C's
// feedback encoder afterwards, turning again up to three times before it stops the machine.
// Units: radians, rad/s, clock ticks.
#include "control/controller_feed.h"
#include "geometry/angles.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStartTurnsPerMinute = 20;
constexpr double kLeastBrakeTurnsPerMinute = 30;
// A point farther than this many smoothCheckDist is reached by a line move before the turn.
constexpr double kApproachDistances = 2;
// X and Y move with C only on turns of at least this much.
constexpr double kLeastTurnWithXY = kPi / 8;
// The encoder must agree within this much, short of a whole range.
constexpr double kEncoderTolerance = kPi / 40;
constexpr int kMostCorrections = 3;

// The rate of the C turn, adjusted after every step.
struct TurnRamp {
    explicit TurnRamp(const QorControlAxis& c)
        : axis(c),
          rate(c.turnDistance * kStartTurnsPerMinute / 60),
          floor(c.turnDistance * kLeastBrakeTurnsPerMinute / 60),
          ratio(c.maxDeceleration > c.maxAcceleration ? c.maxAcceleration / c.maxDeceleration : 1) {}

    void afterStep() {
        const double left = axis.pendingSteps;
        if (accelerated * ratio > left && rate > floor) {
            // Never below the floor, so the rate stays a speed the next step can be timed by.
            rate = std::max(floor, rate - axis.torqueFactor(rate) * axis.maxDeceleration);
        } else if (rate < axis.maxSpeed && left > accelerated) {
            rate += axis.torqueFactor(rate) * axis.maxAcceleration;
            ++accelerated;
        }
    }

    const QorControlAxis& axis;
    double rate;  // rad/s
    double floor;
    double ratio;
    int accelerated = 0;  // steps that raised the rate
};

// The correction depth of the bus-drive C turn; each way out of a correction restores it.
int g_c_corrections = 0;

double positionOf(const QorControlAxis& axis) {
    return double(axis.position) * axis.stepDistance;
}

// An angle that is no number has no step count to turn to.
bool finiteAngle(double angle) {
    if (std::isfinite(angle)) {
        return true;
    }
    fprintf(g_log_file, "C positioning refused: angle %g\n", angle);
    return false;
}

}  // namespace

void QorControl::positionCAxis(double angle, const point3d*) {
    if (!finiteAngle(angle)) {
        return;
    }
    QorControlAxis& c = *axes[kAxisC];
    TurnRamp ramp(c);
    c.setTarget(this, angle, cOffset);
    ticksMark = clock.now();
    while (c.pendingSteps > 0) {
        ticksMark += int64_t(g_tsc_ticks_per_second * c.stepDistance / ramp.rate);
        while ((ticksNow = clock.now()) < ticksMark) {
        }
        if (c.directionChanged) {
            c.setDirection(*driver, c.direction < 0, true);
        }
        c.step(movingDriver(), 1, true);
        ramp.afterStep();
        if (checkStop(true)) {
            break;
        }
    }
    ticksMark = clock.now();
}

void QorControlFeed::positionCAxis(double angle, const point3d* point) {
    auto& c = static_cast<QorControlOrientationAxis&>(*axes[kAxisC]);
    if (!c.enabled || !finiteAngle(angle)) {
        return;
    }
    QorControlAxis& x = *axes[kAxisX];
    QorControlAxis& y = *axes[kAxisY];
    if (point && std::hypot(point->x - positionOf(x), point->y - positionOf(y)) >
                     kApproachDistances * smoothCheckDist) {
        moveLineXY(*point, maxDiameterSpeed, true, angle);
        point = nullptr;
    }
    c.readFeedbackEncoder(*driver, false);
    std::fill(std::begin(driveSteps), std::end(driveSteps), 0);
    c.setTarget(this, angle, cOffset);
    if (c.pendingSteps < 1) {
        return;
    }
    c.setDirection(*driver, c.direction < 0, true);
    const int total = c.pendingSteps;
    if (total * c.stepDistance < kLeastTurnWithXY) {
        point = nullptr;
    }
    const point3d start{positionOf(x), positionOf(y), 0};
    auto book = [this](const QorControlAxis& axis) {
        const int value = axis.pendingSteps * axis.direction;
        setDriveStep(axis.drive, value);
        if (axis.gantrySlave && axis.gantrySlave->drive != axis.drive) {
            setDriveStep(axis.gantrySlave->drive, value);
        }
    };
    TurnRamp ramp(c);
    bool stopped = false;
    while (c.pendingSteps > 0 && !stopped) {
        const int n =
            std::min(c.pendingSteps, std::max(1, int(std::lround(stepDistance(ramp.rate) / c.stepDistance))));
        if (point) {
            // X and Y arrive together with C.
            const double left = double(c.pendingSteps - n) / total;
            x.setTarget(this, point->x - (point->x - start.x) * left, 0);
            y.setTarget(this, point->y - (point->y - start.y) * left, 0);
            for (QorControlAxis* axis : {&x, &y}) {
                book(*axis);
                axis->step(movingDriver(), axis->pendingSteps, true);
            }
        }
        const int pending = c.pendingSteps;
        c.pendingSteps = n;
        book(c);
        c.pendingSteps = pending;
        pushTick(false);
        for (int i = 0; i < n; ++i) {
            c.step(movingDriver(), 1, true);
            ramp.afterStep();
        }
        publishView();
        stopped = checkStop(false);
    }
    driver->flushMotion(true);
    waitMotionQueue(0);
    // A stopped turn stays where the stop left it: correcting it would move after the stop.
    if (stopped || c.feedbackEncoderResolution == 0) {
        return;
    }
    c.readFeedbackEncoder(*driver, false);
    const double error = std::fabs(positionOf(c) - (angle + cOffset));
    if (error <= kEncoderTolerance || error >= (c.maxLimit - c.minLimit) - kEncoderTolerance) {
        return;
    }
    if (g_c_corrections > 0) {
        fprintf(g_log_file, "Correcting C Axis Position %d times\n", g_c_corrections + 1);
        if (g_c_corrections >= kMostCorrections) {
            emergencyStop();
            return;
        }
    }
    ++g_c_corrections;
    positionCAxis(angle, nullptr);
    --g_c_corrections;
}
