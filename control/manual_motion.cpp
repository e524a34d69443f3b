// Manual motion: X and Y follow a target point the operator drags over the work area. The speed aims
// at the square root of the distance, so the axes close in fast from afar and creep at the end
// without overshooting. The pulse controller steps on the clock; the bus-drive one streams ticks.
// The target is the controller's seek target, which the GUI moves from its own thread: each turn
// takes one copy of it, so X and Y always come from the same point. A stop ends either seek at once,
// with no braking after it, and stays asked: the seek's closing stop test carries it out.
#include "control/controller_feed.h"
#include "control/plc_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kTicksPerTurn = 16;
constexpr int kClosingZeroTicks = 32;
constexpr double kTurnSleepMs = 2;

// Below one unit the aim is zero; above it, the signed square root.
double squareRootLaw(double g) {
    return std::fabs(g) < 1 ? 0 : std::copysign(std::sqrt(std::fabs(g)), g);
}

// Scales both speeds by the same factor so that each stays within its own limit.
void scaleTogether(double& gx, double& gy, double limitX, double limitY) {
    if (std::fabs(gx) > limitX) {
        gy *= limitX / std::fabs(gx);
        gx = std::copysign(limitX, gx);
    }
    if (std::fabs(gy) > limitY) {
        gx *= limitY / std::fabs(gy);
        gy = std::copysign(limitY, gy);
    }
}

double approach(double value, double target, double maxChange) {
    return value + std::clamp(target - value, -maxChange, maxChange);
}

}  // namespace

int QorControl::jog() {
    return driver->keyboardMode();
}

// One pulse axis of the manual motion: a step when it is fast enough, then its speed toward target
// with a smoothed acceleration, and its next due time.
static void manualPulseStep(QorControl& c, QorControlAxis& axis, double& speed, double target, double& acc,
                            int64_t longestPeriod) {
    const bool negative = speed < 0;
    if ((axis.direction < 0) != negative) {
        axis.setDirection(*c.driver, negative, true);
    }
    if (std::fabs(speed) > 1) {
        axis.pendingSteps = 1;
        axis.step(c.movingDriver(), 1, true);
    }
    const double limit = std::fabs(speed) < std::fabs(target) ? axis.maxAcceleration : axis.maxDeceleration;
    acc = (axis.torqueFactor(std::fabs(speed)) * limit + 3 * acc) / 5;
    speed = approach(speed, target, acc);
    const int64_t period = std::fabs(speed) > 0
                               ? std::min(int64_t(axis.ticksPerUnit / std::fabs(speed)), longestPeriod)
                               : longestPeriod;
    axis.nextStepTime += period;
}

// A stop asked once the seek was accepted ends it at once and stays asked: the reset clears only the
// stops before the seek, and the seek's end clears only its own end and pause.
bool QorControl::manualMotion() {
    reset(stopsOfWork());
    pollAlarms(false, true);
    if (checkStop(true)) {
        return true;
    }
    QorControlAxis& x = *axes[kAxisX];
    QorControlAxis& y = *axes[kAxisY];
    ticksNow = clock.now();
    for (QorControlAxis* axis : {&x, &y}) {
        axis->setDirection(*driver, false, true);
        axis->nextStepTime = ticksNow;
    }
    manualStopRequested = false;
    PathPoint start;
    getPosition(start);
    start.n = seekTarget().n;
    setSeekTarget(start);
    const int64_t longestPeriod = 2 * int64_t(g_tsc_ticks_per_second / 1000);
    double vx = 0, vy = 0, tx = 0, ty = 0, ax = 0, ay = 0;
    while (!stopRequested) {
        ticksNow = clock.now();
        publishViewWhenDue(ticksNow);
        const bool xDue = ticksNow >= x.nextStepTime;
        const bool yDue = ticksNow >= y.nextStepTime;
        const bool stepX =
            xDue && (std::fabs(vy) >= std::fabs(vx) || y.nextStepTime > ticksNow + pulseTicksPerUnit);
        const bool stepY =
            yDue && (std::fabs(vx) >= std::fabs(vy) || x.nextStepTime > ticksNow + pulseTicksPerUnit);
        if (stepX) {
            manualPulseStep(*this, x, vx, tx, ax, longestPeriod);
        }
        if (stepY) {
            manualPulseStep(*this, y, vy, ty, ay, longestPeriod);
        }
        if (stepX || stepY) {
            const PathPoint target = clampedSeekTarget(x, y);
            if (manualStopRequested || paused) {
                tx = ty = 0;
            } else {
                tx = squareRootLaw((target.x - double(x.position) * x.stepDistance) * maxAxisSpeed);
                ty = squareRootLaw((target.y - double(y.position) * y.stepDistance) * maxAxisSpeed);
                scaleTogether(tx, ty, x.maxSpeed, y.maxSpeed);
            }
        }
        if (std::fabs(vx) >= 1 || std::fabs(vy) >= 1) {
            continue;
        }
        if (manualStopRequested || paused || !running) {
            break;
        }
    }
    manualStopRequested = false;
    paused = false;
    if (stopRequested) {
        checkStop(true);
    }
    return true;
}

// X and Y (and their slaves) take their step counters from the drives' own.
static void readManualPositions(QorControlFeed& c) {
    int positions[QorControlFeed::kDrives] = {};
    c.driver->readPositions(c.driveCount, positions, nullptr, false);
    for (QorControlAxis* axis : {c.axes[kAxisX], c.axes[kAxisY]}) {
        if (unsigned(axis->drive) < unsigned(QorControlFeed::kDrives)) {
            axis->position = axis->homeSteps + positions[axis->drive] - axis->homeEncoderOffset;
        }
    }
}

static double setManualSteps(QorControlFeed& c, const QorControlAxis& axis, double speed) {
    const int steps = int(std::lround(c.stepDistance(speed) / axis.stepDistance));
    for (const QorControlAxis* a : {&axis, static_cast<const QorControlAxis*>(axis.gantrySlave)}) {
        if (a && unsigned(a->drive) < unsigned(QorControlFeed::kDrives)) {
            c.driveSteps[a->drive] = steps;
        }
    }
    return steps * axis.stepDistance;
}

// The aim looks one turn ahead; close to the target it can point back before the axis gets there
// (or away from it once there), and the axis would swing from side to side. It only slows the axis
// then, never turns it back.
static void holdShortOfTheTarget(const QorControlAxis& axis, double& aim, double distance) {
    if (aim * distance < 0 || std::fabs(distance) < axis.stepDistance / 2) {
        aim = 0;
    }
}

// A turn's ticks run on without a look at the drives, and near the target the square-root aim can
// carry them past it (most at a slow tick rate, where each tick changes the speed most), so the
// axis would hunt round the target for good. Toward the target the speed is held to one that can
// still stop within what is left of the distance at the loop's own speed change a tick, yet never
// lowered faster than the axis may slow down.
static void brakeBefore(const QorControlFeed& c, const QorControlAxis& axis, double& speed, double left,
                        double maxChange) {
    const bool there = std::fabs(left) < axis.stepDistance / 2;
    if (speed == 0 || (speed * left < 0 && !there)) {
        return;
    }
    const double change = maxChange / c.tickRate;  // mm a tick, per tick
    const double stoppable =
        there ? 0 : (std::sqrt(change * change + 8 * change * std::fabs(left)) - change) / 2;
    const double floor = std::fabs(speed) - axis.maxDeceleration / c.tickRate;
    const double held = std::max(stoppable * c.tickRate, floor);
    if (held < std::fabs(speed)) {
        speed = std::copysign(held, speed);
    }
}

bool QorControlFeed::manualMotion() {
    std::fill(std::begin(driveSteps), std::end(driveSteps), 0);
    if (mustHome) {
        return true;
    }
    if (strcmp(driver->getName(), "Null Driver") == 0) {
        return false;
    }
    if (hasPlcTrajectoryHook()) {
        return true;
    }
    QorControlAxis& x = *axes[kAxisX];
    QorControlAxis& y = *axes[kAxisY];
    driver->setCardMode(1);
    manualStopRequested = false;
    readManualPositions(*this);
    PathPoint start = seekTarget();
    start.x = double(x.position) * x.stepDistance;
    start.y = double(y.position) * y.stepDistance;
    setSeekTarget(start);
    const double maxChange = maxAxisSpeed / 1000;
    double sx = 0, sy = 0, qx = 0, qy = 0;
    for (;;) {
        readManualPositions(*this);
        publishViewWithReading();
        const PathPoint target = clampedSeekTarget(x, y);
        const double dx = target.x - double(x.position) * x.stepDistance;
        const double dy = target.y - double(y.position) * y.stepDistance;
        double gx = squareRootLaw((2 * dx - qx) * maxAxisSpeed / 2);
        double gy = squareRootLaw((2 * dy - qy) * maxAxisSpeed / 2);
        scaleTogether(gx, gy, x.maxSpeed, y.maxSpeed);
        scaleTogether(gx, gy, maxManualSpeed, maxManualSpeed);
        holdShortOfTheTarget(x, gx, dx);
        holdShortOfTheTarget(y, gy, dy);
        if (stopRequested) {
            break;  // no braking turn goes out after a stop: the drives stop as the stop has them
        }
        if (manualStopRequested || paused || !running) {
            if (std::fabs(sx) < 2 && std::fabs(sy) < 2) {
                break;
            }
            gx = gy = 0;
        }
        double leftX = dx, leftY = dy;
        for (int tick = 1; tick <= kTicksPerTurn; ++tick) {
            sx = approach(sx, gx, maxChange);
            sy = approach(sy, gy, maxChange);
            brakeBefore(*this, x, sx, leftX, maxChange);
            brakeBefore(*this, y, sy, leftY, maxChange);
            leftX -= setManualSteps(*this, x, sx);
            leftY -= setManualSteps(*this, y, sy);
            pushTick(tick == kTicksPerTurn);
        }
        if (!stopRequested && driver->pollError(false)) {
            break;
        }
        clock.sleep(kTurnSleepMs);
        qx = dx;
        qy = dy;
    }
    std::fill(std::begin(driveSteps), std::end(driveSteps), 0);
    for (int tick = 1; tick <= kClosingZeroTicks; ++tick) {
        pushTick(tick == kClosingZeroTicks);
    }
    driver->waitQueueLevel(0);
    manualStopRequested = false;
    driver->flushMotion(true);
    driver->waitQueueLevel(0);
    driver->setCardMode(0);
    driver->waitQueueLevel(0);
    readManualPositions(*this);
    const bool stopped = checkStop(true);
    if (stopped) {
        resumePoint.n = 0;
    }
    return stopped;
}
