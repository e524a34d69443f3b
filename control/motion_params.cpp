// The blend parameters a program or the operator may change while the controller runs.
#include "control/controller.h"

#include <algorithm>

namespace {

constexpr double kShortestAccTime = 5;  // ms
constexpr int kMostPrecision = 100;

}  // namespace

// Hands back the values as stored, after the limits of setMotionParams: an acceleration time just
// set as 2 reads back as 5.
void QorControl::getMotionParams(double& workingAcc, double& rapidAcc, int& edgePrecision,
                                 int& curvePrecision, double& blendRadius) {
    workingAcc = workingAccTime;
    rapidAcc = rapidsAccTime;
    edgePrecision = edgeBlendPrecision;
    curvePrecision = curveBlendPrecision;
    blendRadius = curveBlendMaxRadius;
}

// Input out of range is moved to the nearest limit without a report, so a caller learns the values
// in force only by reading them back.
void QorControl::setMotionParams(double workingAcc, double rapidAcc, int edgePrecision, int curvePrecision,
                                 double blendRadius) {
    workingAccTime = std::max(workingAcc, kShortestAccTime);
    rapidsAccTime = std::max(rapidAcc, kShortestAccTime);
    // Both ends are allowed: -3 is stored as 0, 130 as 100.
    edgeBlendPrecision = std::clamp(edgePrecision, 0, kMostPrecision);
    curveBlendPrecision = std::clamp(curvePrecision, 0, kMostPrecision);
    // Only the lower end is limited here; a large radius is stored as given.
    curveBlendMaxRadius = blendRadius < 0 ? 0 : blendRadius;
}
