#include "control/controller.h"

#include <algorithm>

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
