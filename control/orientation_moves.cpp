// The lifted turn of the tool's orientation: up to a height, C turned (X and Y may move to a point
// meanwhile), and down again to where the head started.
//
// The pulse controller makes it of three moves. The bus-drive controller makes it one working move
// of 40 points for the six-axis planner, so the lift, the turn and the descent blend: ten points
// rise to the lift height, the turn spreads X, Y and C over twenty points (rising a little further
// and coming back to the lift height), and ten points descend. The points carry their speeds as the
// feed: the lift's speed up and down, half of it for the turn. Units: mm, mm/s, radians.
#include "control/controller_feed.h"

namespace {

constexpr int kPoints = 40;
constexpr int kLiftPoints = 10;    // points 0..9 rise, 10 stands at the lift height
constexpr int kTurnSteps = 20;     // the turn's fractions k / 20
constexpr int kFirstDescent = 30;  // points 30..39 descend

double positionOf(const QorControlAxis& axis) {
    return double(axis.position) * axis.stepDistance;
}

}  // namespace

void QorControl::moveWithOrientation(double angle, double liftZ, const point3d* point) {
    const double height = positionOf(*axes[kAxisZ]) - toolOffset.z;
    auto here = [this](double z) {
        return point3d{positionOf(*axes[kAxisX]) - toolOffset.x, positionOf(*axes[kAxisY]) - toolOffset.y, z};
    };
    moveTo(here(liftZ), maxDiameterSpeed);
    positionCAxis(angle, point);
    moveTo(here(height), maxDiameterSpeed);
}

void QorControlFeed::moveWithOrientation(double angle, double liftZ, const point3d* point) {
    if (!axes[kAxisC]->enabled) {
        return;
    }
    const double x0 = positionOf(*axes[kAxisX]) - toolOffset.x;
    const double y0 = positionOf(*axes[kAxisY]) - toolOffset.y;
    const double h = positionOf(*axes[kAxisZ]) - toolOffset.z;
    const double c0 = positionOf(*axes[kAxisC]) - cOffset;
    const double tx = point ? point->x - toolOffset.x : x0;
    const double ty = point ? point->y - toolOffset.y : y0;
    const double a = normalizeCAngle(angle);
    const double u = liftZ - h;
    const double dC = a - c0;
    const double lift = maxDiameterSpeed;

    PathPoint base = restingPathPoint();
    base.a = axes[kAxisA]->enabled ? positionOf(*axes[kAxisA]) : 0;
    base.b = axes[kAxisB]->enabled ? positionOf(*axes[kAxisB]) : 0;
    PathPoint points[kPoints];
    auto set = [&](int i, double t, double z, double c, double speed) {
        PathPoint& p = points[i];
        p = base;
        p.x = x0 + (tx - x0) * t;
        p.y = y0 + (ty - y0) * t;
        p.z = z;
        p.c = c;
        p.f = p.s = speed;
    };
    for (int k = 0; k < kLiftPoints; ++k) {
        set(k, 0, h + u * k / kLiftPoints, c0, lift);
    }
    set(kLiftPoints, 0, liftZ, c0, lift);
    for (int k = 1; k < kLiftPoints; ++k) {
        const double t = double(k) / kTurnSteps;
        set(kLiftPoints + k, t, liftZ + u * t, c0 + dC * t, lift / 2);
    }
    for (int k = kLiftPoints + 1; k <= kTurnSteps; ++k) {
        const double t = double(k) / kTurnSteps;
        set(kLiftPoints + k - 1, t, liftZ + u * (kTurnSteps - k) / kTurnSteps, c0 + dC * t, lift / 2);
    }
    for (int k = 1; k <= kLiftPoints; ++k) {
        set(kFirstDescent + k - 1, 1, liftZ - u * k / kLiftPoints, a, lift);
    }

    const bool keptAutoToolZ = autoToolZ;
    const double keptLength = pathLengthDone;
    autoToolZ = false;
    toolSwitching = true;
    movePath6D(kPoints, points, true);
    autoToolZ = keptAutoToolZ;
    pathLengthDone = keptLength;
    toolSwitching = false;
}
