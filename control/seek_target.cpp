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
    lastCommandedPoint = target;
}

PathPoint QorControl::seekTarget() const {
    std::lock_guard<std::mutex> lock(seekTargetMutex);
    return lastCommandedPoint;
}

PathPoint QorControl::clampedSeekTarget(const QorControlAxis& x, const QorControlAxis& y) {
    std::lock_guard<std::mutex> lock(seekTargetMutex);
    lastCommandedPoint.x = std::clamp(lastCommandedPoint.x, x.minLimit, x.maxLimit);
    lastCommandedPoint.y = std::clamp(lastCommandedPoint.y, y.minLimit, y.maxLimit);
    return lastCommandedPoint;
}

void QorControl::commandJog(const PathPoint& command) {
    std::lock_guard<std::mutex> lock(seekTargetMutex);
    lastCommandedPoint = command;
    jogStepsAsked = command.f > 0 && anyAxis(command) ? jogStepsAsked + 1 : 0;
}

void QorControl::endJogStep() {
    std::lock_guard<std::mutex> lock(seekTargetMutex);
    if (jogStepsAsked > 1) {
        --jogStepsAsked;
        return;
    }
    jogStepsAsked = 0;
    for (double PathPoint::*axis : kSixAxes) {
        lastCommandedPoint.*axis = 0;
    }
}
