// The pulse controller's output of one sample: the axes' step targets for the sample's point, then
// every step emitted in this thread, each one timed by a busy wait on the clock.
//
// The leading axis is the one of X, Y, Z with the most steps. The path speed ramps linearly from the
// previous sample's speed to the requested one over the leading axis's steps: each leading step adds
// o = (speed - currentSpeed) / leading steps. An axis moving at its share s of the path speed v
// steps every ticksPerUnit / (s v) clock ticks; when the speed changes at a leading step, every other
// axis keeps the fraction of its interval that was left, rescaled to the new period. The next step
// is the earliest one due (ties go to the order X, Y, Z, A, B, C, X2, Y2, Z2, C2), with two
// preferences that keep the path's own axes in front. An axis's direction line changes in the last
// 5 q clock ticks before its step (q: pulseTicksPerUnit), so a reversal costs no extra time.
// Invariants: a sample ends on its rounded target; the next continuing sample is timed from the
// last leading step, so samples chain without gaps. Units: mm, mm/s, clock ticks.
#include "control/controller.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples shorter than this (mm) have nothing to emit.
constexpr double kShortestSample = 1e-6;
// The longest step period in clock ticks: an axis that cannot move at its speed waits this long, so
// a period never overflows.
constexpr double kLongestPeriod = 1e15;
// A leading step rescales another axis's interval only when more than this fraction of it is left.
constexpr double kSmallestFraction = 1e-6;
constexpr int kDirectionLeadUnits = 5;

bool isPathAxis(int index) {
    return index == kAxisX || index == kAxisY || index == kAxisZ;
}

}  // namespace

double QorControl::setTargets(const point3d& p, bool withC, double cAngle) {
    QorControlAxis& x = *axes[kAxisX];
    QorControlAxis& y = *axes[kAxisY];
    QorControlAxis& z = *axes[kAxisZ];
    const double dX = x.setTarget(this, p.x, 0);
    const double dY = y.setTarget(this, p.y, 0);
    const double dZ = z.setTarget(this, p.z, 0);
    const double length = std::sqrt(dX * dX + dY * dY + dZ * dZ);
    QorControlAxis& c = *axes[kAxisC];
    if (length > kShortestSample) {
        x.stepSpeed = dX / length;
        y.stepSpeed = dY / length;
        z.stepSpeed = dZ / length;
        if (withC) {
            c.setTarget(this, cAngle, cOffset);
            c.pendingSteps = int(std::min<int64_t>(c.pendingSteps, c.minEdgeSteps));
            c.stepSpeed = c.pendingSteps * c.stepDistance / length;
        }
    } else if (withC) {
        c.pendingSteps = 0;
    }
    return length;
}

// The pulse controller turns no A, B or C with a filtered sample.
bool QorControl::outputSample6D(const PathPoint& sample) {
    return outputSample3D({sample.x, sample.y, sample.z}, sample.f, true, 0, 0);
}

double QorControl::stepDistance(double speed) {
    return interpBase + speed * interpFactor;
}

void QorControl::reportSample(const PathPoint& sample) {
    handOver();
    if (sampleObserver) {
        sampleObserver->onSample(sample);
    }
}

void QorControl::reportSample(const point3d& target, double speed, int mode, double value) {
    handOver();
    if (sampleObserver) {
        PathPoint observed = restingPathPoint();
        observed.x = target.x;
        observed.y = target.y;
        observed.z = target.z;
        observed.c = mode == 1 ? value : 0;
        if (mode == 2 || mode == 3) {
            observed.s = value;  // the intensity factor or raw value
        }
        observed.f = speed;
        sampleObserver->onSample(observed);
    }
}

QorControlAxis* QorControl::leadingAxis() const {
    QorControlAxis* lead = nullptr;
    for (int i : {kAxisX, kAxisY, kAxisZ}) {
        QorControlAxis* axis = axes[i];
        if (axis->enabled && (!lead || axis->pendingSteps > lead->pendingSteps)) {
            lead = axis;
        }
    }
    return lead;
}

// A speed that ramps to 0 would give an endless period: the speed is at least the slowest the
// planners ever ask for.
int64_t QorControl::stepPeriodAt(const QorControlAxis& axis, double speed) const {
    const double rate = axis.stepSpeed * std::max(speed, minSpeed / 100);
    const double period = rate > 0 ? axis.ticksPerUnit / rate : kLongestPeriod;
    return int64_t(std::min(period, kLongestPeriod));
}

void QorControl::waitForStep(QorControlAxis& axis) {
    const int64_t directionLead = int64_t(kDirectionLeadUnits) * pulseTicksPerUnit;
    for (;;) {
        ticksNow = clock.now();
        const int64_t remaining = axis.nextStepTime - ticksNow;
        positionChanged = remaining > directionLead;
        if (axis.directionChanged && remaining <= directionLead) {
            axis.setDirection(*driver, axis.direction < 0, true);
        }
        if (remaining <= 0) {
            return;
        }
    }
}

// After a leading step at a new speed, every other axis keeps the part of its interval that was
// left, in its new period.
void QorControl::rescaleStepTimes(QorControlAxis& lead, double speed) {
    lead.stepPeriod = stepPeriodAt(lead, speed);
    for (QorControlAxis* axis : axes) {
        if (axis == &lead || !axis->enabled || axis->pendingSteps <= 0) {
            continue;
        }
        const double left = axis->stepPeriod > 0
                                ? double(axis->nextStepTime - lead.nextStepTime) / double(axis->stepPeriod)
                                : 0;
        axis->stepPeriod = stepPeriodAt(*axis, speed);
        if (left > kSmallestFraction) {
            axis->nextStepTime = lead.nextStepTime + int64_t(double(axis->stepPeriod) * left);
        }
    }
}

// The earliest axis due; the leading axis goes first when it is due within q and steps clearly
// faster, else X, Y or Z go before a rotary or second-head axis due within q.
QorControlAxis* QorControl::nextAxisToStep(const QorControlAxis& lead) const {
    QorControlAxis* chosen = nullptr;
    int chosenIndex = -1;
    for (int i = 0; i < kAxes; ++i) {
        QorControlAxis* axis = axes[i];
        if (axis->enabled && axis->pendingSteps > 0 &&
            (!chosen || axis->nextStepTime < chosen->nextStepTime)) {
            chosen = axis;
            chosenIndex = i;
        }
    }
    if (!chosen) {
        return nullptr;
    }
    const int64_t q = pulseTicksPerUnit;
    if (lead.pendingSteps > 0 && lead.nextStepTime - chosen->nextStepTime < q &&
        chosen->stepPeriod - lead.stepPeriod > q) {
        return const_cast<QorControlAxis*>(&lead);
    }
    if (!isPathAxis(chosenIndex)) {
        for (int i : {kAxisX, kAxisY, kAxisZ}) {
            QorControlAxis* axis = axes[i];
            if (axis->enabled && axis->pendingSteps > 0 && axis->nextStepTime - chosen->nextStepTime < q) {
                return axis;
            }
        }
    }
    return chosen;
}

bool QorControl::outputSample3D(const point3d& target, double speed, bool continuing, int mode,
                                double value) {
    const double length = setTargets(target, mode == 1, value);
    if (length < kShortestSample) {
        return true;
    }
    reportSample(target, speed, mode, value);
    if (!continuing) {
        ticksMark = clock.now();
        currentSpeed = startSpeed;
    }
    ticksNow = ticksMark;
    QorControlAxis* lead = leadingAxis();
    if (!lead || lead->pendingSteps < 1) {
        return true;
    }
    const double increment = (speed - currentSpeed) / lead->pendingSteps;
    double pathSpeed = currentSpeed + increment;
    currentSpeed = pathSpeed;
    for (QorControlAxis* axis : axes) {
        if (axis->enabled) {
            axis->stepPeriod = stepPeriodAt(*axis, pathSpeed);
            axis->nextStepTime = ticksNow + axis->stepPeriod;
        }
    }
    QorControlAxis* axis = lead;
    while (axis) {
        waitForStep(*axis);
        axis->step(movingDriver(), 1, true);
        if (axis == lead && lead->pendingSteps > 0) {
            pathSpeed += increment;
            currentSpeed = pathSpeed;
            rescaleStepTimes(*lead, pathSpeed);
        }
        if (axis->pendingSteps > 0) {
            axis->nextStepTime += axis->stepPeriod;
        }
        axis = nextAxisToStep(*lead);
        if (axis) {
            ticksNow = clock.now();
            if (axis->nextStepTime - ticksNow > pulseTicksPerUnit && driver->pollError(true)) {
                return false;
            }
        }
    }
    travelLength += length;
    motionTicks += lead->nextStepTime - ticksMark;
    ticksMark = lead->nextStepTime;
    return true;
}
