// The drives' rotor positions and home offsets as homing asks for them.
#include "control/controller_feed.h"

#include <algorithm>

namespace {

constexpr int kRotorTries = 6;
constexpr double kRotorTurnShare = 2.0 / 3;  // a drive finds its commutation after this much of a turn
constexpr double kRotorSpeedShare = 0.25;    // of the homing speed
constexpr double kMinRotorAccTime = 400;     // ms
constexpr double kMaxRotorAccTime = 800;
constexpr double kSettleOutMs = 10;
constexpr double kSettleBackMs = 40;

}  // namespace

bool QorControlFeed::findRotorPositions(int values[kDrives]) {
    if (readRotorPositions(values)) {
        return true;
    }
    // The turns go out as plain moves with a gentle ramp, whatever the machine is set to.
    const bool keptSpline = splineInterpolator;
    const double keptAccTime = rapidsAccTime;
    splineInterpolator = false;
    rapidsAccTime = std::clamp(rapidsAccTime, kMinRotorAccTime, kMaxRotorAccTime);
    PathPoint here;
    getPosition(here);
    PathPoint turned = here;
    constexpr double PathPoint::*kFields[] = {&PathPoint::x, &PathPoint::y, &PathPoint::z,
                                              &PathPoint::a, &PathPoint::b, &PathPoint::c};
    for (int i = kAxisX; i <= kAxisC; ++i) {
        const QorControlAxis& axis = *axes[i];
        const bool linear = i <= kAxisZ;
        const bool unknown =
            axis.enabled && unsigned(axis.drive) < unsigned(kDrives) && values[axis.drive] < 0;
        if (linear || unknown) {
            turned.*kFields[i] += kRotorTurnShare * axis.turnDistance;
        }
    }
    const double speed = kRotorSpeedShare * homeSpeed;
    const auto settled = [&](double milliseconds) {
        if (checkStop(true)) {
            return false;
        }
        driver->waitQueueLevel(0);
        clock.sleep(milliseconds);
        return true;
    };
    std::fill(values, values + kDrives, -1);
    bool found = false;
    for (int attempt = 0; attempt < kRotorTries && !found; ++attempt) {
        moveToPoint(turned, speed);
        if (!settled(kSettleOutMs)) {
            break;
        }
        moveToPoint(here, speed);
        if (!settled(kSettleBackMs) || checkStop(true)) {
            break;
        }
        found = readRotorPositions(values);
    }
    splineInterpolator = keptSpline;
    rapidsAccTime = keptAccTime;
    return found;
}

void QorControlFeed::checkHomeEncoderOffsets(QorControlAxis*) {}
