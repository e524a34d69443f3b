// The tool's orientation as angles, and the inverse problem: which rotary axis values give a wanted
// orientation. The solver takes Newton steps on a numerical Jacobian; the way to the wanted
// orientation is cut into stages of at most 6 degrees so each stage starts close to its solution
// and stays on the branch the axes start on. All angles are degrees.
#include "program/dh_chain.h"

#include "geometry/angles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kDifferenceStep = 0.001;
constexpr double kStageSize = 6;
constexpr double kResidualLimit = 1e-6;
constexpr int kIterationsPerStage = 50;
constexpr double kSmallestDeterminant = 1e-6;
constexpr double kNudge = 0.1;

double wrapDegrees(double angle) {
    return std::remainder(angle, 360.0);
}

// The orientation as a vector: azimuth, elevation, roll. Differences of the azimuths are wrapped.
struct OrientationVector {
    double v[3];
};

OrientationVector asVector(const ToolOrientation& o) {
    return {{o.azimuth, o.elevation, o.roll}};
}

OrientationVector orientationChange(const OrientationVector& to, const OrientationVector& from) {
    return {{wrapDegrees(to.v[0] - from.v[0]), to.v[1] - from.v[1], wrapDegrees(to.v[2] - from.v[2])}};
}

double determinant(int dims, const double j[3][3]) {
    if (dims == 2) {
        return j[0][0] * j[1][1] - j[0][1] * j[1][0];
    }
    return j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
           j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
           j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
}

// x with j x = r, by Cramer's rule (the determinant is known to be usable).
void solve(int dims, const double j[3][3], const double r[3], double x[3]) {
    const double det = determinant(dims, j);
    for (int column = 0; column < dims; ++column) {
        double replaced[3][3] = {};
        for (int row = 0; row < dims; ++row) {
            for (int k = 0; k < dims; ++k) {
                replaced[row][k] = k == column ? r[row] : j[row][k];
            }
        }
        x[column] = determinant(dims, replaced) / det;
    }
}

// One inverse problem: which axes turn, toward what, within which limits.
struct InverseProblem {
    const DhChain& chain;
    const point3d& xyz;
    double h;
    int dims;
    const RotaryAxis* axes;
    const RotaryLimits& limits;

    OrientationVector orientation(const double angles[kRotaryCount]) const {
        return asVector(chain.toolOrientation(xyz, angles[kRotaryC], angles[kRotaryB], angles[kRotaryA], h));
    }

    // jacobian[output][k]: the change of each orientation angle per degree of axis k.
    void jacobian(const double angles[kRotaryCount], double factor, double j[3][3]) const {
        const double step = kDifferenceStep * factor;
        for (int k = 0; k < dims; ++k) {
            double up[kRotaryCount], down[kRotaryCount];
            std::copy(angles, angles + kRotaryCount, up);
            std::copy(angles, angles + kRotaryCount, down);
            up[axes[k]] += step;
            down[axes[k]] -= step;
            const OrientationVector change = orientationChange(orientation(up), orientation(down));
            for (int output = 0; output < dims; ++output) {
                j[output][k] = change.v[output] / (2 * step);
            }
        }
    }

    // Moves every axis off a singular position, the other way when a limit is in the way.
    void nudge(double angles[kRotaryCount]) const {
        for (int k = 0; k < dims; ++k) {
            double& angle = angles[axes[k]];
            angle += angle + kNudge <= limits.max[axes[k]] ? kNudge : -kNudge;
        }
    }

    bool converged(const OrientationVector& residual) const {
        for (int output = 0; output < dims; ++output) {
            if (!(std::fabs(residual.v[output]) < kResidualLimit)) {
                return false;
            }
        }
        return true;
    }

    // Newton steps toward one stage's target; false after kIterationsPerStage steps.
    bool reach(const OrientationVector& target, double angles[kRotaryCount]) const {
        for (int iteration = 0; iteration < kIterationsPerStage; ++iteration) {
            const OrientationVector residual = orientationChange(target, orientation(angles));
            if (converged(residual)) {
                return true;
            }
            double j[3][3] = {};
            jacobian(angles, 1, j);
            if (std::fabs(determinant(dims, j)) < kSmallestDeterminant) {
                jacobian(angles, 10, j);
            }
            const double det = determinant(dims, j);
            if (std::fabs(det) < kSmallestDeterminant) {
                if (det == 0) {
                    std::fputs("Singularity found !\n", stderr);
                }
                nudge(angles);
                continue;
            }
            double delta[3] = {};
            solve(dims, j, residual.v, delta);
            for (int k = 0; k < dims; ++k) {
                angles[axes[k]] += delta[k];
            }
        }
        return converged(orientationChange(target, orientation(angles)));
    }

    bool run(const ToolOrientation& wanted, double angles[kRotaryCount]) const {
        const OrientationVector start = orientation(angles);
        const OrientationVector way = orientationChange(asVector(wanted), start);
        double longest = 0;
        for (int output = 0; output < dims; ++output) {
            longest = std::max(longest, std::fabs(way.v[output]));
        }
        if (!std::isfinite(longest)) {
            std::fputs("Error calculating reverse kinematics matrix!\n", stderr);
            return false;
        }
        const int stages = std::max(1, int(std::ceil(longest / kStageSize)));
        for (int stage = 1; stage <= stages; ++stage) {
            OrientationVector target;
            for (int output = 0; output < 3; ++output) {
                target.v[output] = start.v[output] + way.v[output] * stage / stages;
            }
            if (!reach(target, angles)) {
                std::fputs("Error calculating reverse kinematics matrix!\n", stderr);
                return false;
            }
        }
        return true;
    }
};

}  // namespace

ToolOrientation DhChain::toolOrientation(const point3d& xyz, double c, double b, double a, double h) const {
    Matrix4 chain;
    forwardMatrix(xyz, c, b, a, h, chain);
    // The image of (0, 0, -1) less that of the origin is minus the third row; that of (1, 0, 0)
    // is the first row.
    const double toolX = -chain.m[2][0], toolY = -chain.m[2][1], toolZ = -chain.m[2][2];
    ToolOrientation o;
    o.azimuth = std::atan2(toolY, toolX) * kDegreesPerRadian;
    o.elevation = std::acos(std::clamp(-toolZ, -1.0, 1.0)) * kDegreesPerRadian - 90;
    o.roll = std::atan2(chain.m[0][1], chain.m[0][0]) * kDegreesPerRadian;
    return o;
}

void DhChain::orientationJacobian2(const point3d& xyz, const double angles[kRotaryCount], RotaryAxis first,
                                   RotaryAxis second, double h, double factor, double jacobian[2][2]) const {
    const RotaryAxis axes[2] = {first, second};
    const RotaryLimits unlimited;
    const InverseProblem problem{*this, xyz, h, 2, axes, unlimited};
    double j[3][3];
    problem.jacobian(angles, factor, j);
    for (int output = 0; output < 2; ++output) {
        jacobian[output][0] = j[output][0];
        jacobian[output][1] = j[output][1];
    }
}

void DhChain::orientationJacobian3(const point3d& xyz, const double angles[kRotaryCount], double h,
                                   double factor, double jacobian[3][3]) const {
    const RotaryAxis axes[3] = {kRotaryC, kRotaryB, kRotaryA};
    const RotaryLimits unlimited;
    const InverseProblem problem{*this, xyz, h, 3, axes, unlimited};
    problem.jacobian(angles, factor, jacobian);
}

bool DhChain::inverseKinematics2(const point3d& xyz, double h, RotaryAxis first, RotaryAxis second,
                                 const ToolOrientation& wanted, const RotaryLimits& limits,
                                 double angles[kRotaryCount]) const {
    const RotaryAxis axes[2] = {first, second};
    return InverseProblem{*this, xyz, h, 2, axes, limits}.run(wanted, angles);
}

bool DhChain::inverseKinematics3(const point3d& xyz, double h, const ToolOrientation& wanted,
                                 const RotaryLimits& limits, double angles[kRotaryCount]) const {
    const RotaryAxis axes[3] = {kRotaryC, kRotaryB, kRotaryA};
    return InverseProblem{*this, xyz, h, 3, axes, limits}.run(wanted, angles);
}
