/*
 * Keeps the commanded point and the waiting jog steps under one mutex, so a reader never sees a
 * half-written point. A jog with positive f and a nonzero axis is queued as a step; other commands
 * empty the queue and replace the point at once.
 */
#include "control/controller.h"

#include <algorithm>

namespace {

bool anyAxis(const PathPoint& p) {
    return std::any_of(std::begin(kSixAxes), std::end(kSixAxes),
                       [&](double PathPoint::*axis) { return p.*axis != 0; });
}

}  // namespace

void QorControl::setSeekTarget(const PathPoint& target) {
    std::lock_guard<std::mutex> lock(seekTargetMutex);
    jogSteps.clear();  // the target replaces the command whole, and any step it held
    lastCommandedPoint = target;
}

void QorControl::resetSeekTarget() {
    std::lock_guard<std::mutex> lock(seekTargetMutex);
    lastCommandedPoint = PathPoint{0, 0, 0, 0, 0, 0, 0, 0, lastCommandedPoint.n};
}

PathPoint QorControl::seekTarget() const {
    std::lock_guard<std::mutex> lock(seekTargetMutex);
    return lastCommandedPoint;
}

// The clamped x and y are stored back, so later readers get them too; each minLimit must not
// exceed its maxLimit.
PathPoint QorControl::clampedSeekTarget(const QorControlAxis& x, const QorControlAxis& y) {
    std::lock_guard<std::mutex> lock(seekTargetMutex);
    lastCommandedPoint.x = std::clamp(lastCommandedPoint.x, x.minLimit, x.maxLimit);
    lastCommandedPoint.y = std::clamp(lastCommandedPoint.y, y.minLimit, y.maxLimit);
    return lastCommandedPoint;
}

void QorControl::commandJog(const PathPoint& command) {
    std::lock_guard<std::mutex> lock(seekTargetMutex);
    if (!(command.f > 0 && anyAxis(command))) {
        jogSteps.clear();
        lastCommandedPoint = command;
        return;
    }
    // While steps wait, the command stays the oldest one's: the loop takes it when the step before ends.
    if (jogSteps.empty()) {
        lastCommandedPoint = command;
    }
    // The newest n wins even while an older step stays in force: with a step of n 5 waiting,
    // queuing n 6 keeps the old axes but reports 6.
    lastCommandedPoint.n = command.n;
    jogSteps.push(command);
}

void QorControl::endJogStep() {
    std::lock_guard<std::mutex> lock(seekTargetMutex);
    jogSteps.pop();
    const int block = lastCommandedPoint.n;
    if (!jogSteps.empty()) {
        lastCommandedPoint = jogSteps.front();
        lastCommandedPoint.n = block;
        return;
    }
    // With no step left, only the axes are zeroed; the other fields keep their values.
    for (double PathPoint::*axis : kSixAxes) {
        lastCommandedPoint.*axis = 0;
    }
}
