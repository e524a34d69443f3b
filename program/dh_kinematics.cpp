// Forward kinematics of a chain. Points are row vectors (see geometry/matrix4.h), so the chain
// matrix L(n-1) x ... x L(0) x T takes a point of the last joint's frame through the last link
// first, down to row 0, and then shifts it by the tilt-compensation offset T.
#include "program/dh_chain.h"

#include "geometry/angles.h"

#include <cmath>

namespace {

// Rx(alfa) x Tx(a) x Tz(d) x Rz(theta) written out, angles in degrees.
void linkMatrix(double a, double alfa, double d, double theta, Matrix4& link) {
    // With row vectors the last matrix row is the image of the origin: a along x, turned by theta,
    // and d along z. For a = 10, d = 5 and theta = 90 it is (0, 10, 5), whatever alfa is.
    const double ca = std::cos(alfa * kRadiansPerDegree), sa = std::sin(alfa * kRadiansPerDegree);
    const double ct = std::cos(theta * kRadiansPerDegree), st = std::sin(theta * kRadiansPerDegree);
    link.m[0][0] = ct, link.m[0][1] = st, link.m[0][2] = 0, link.m[0][3] = 0;
    link.m[1][0] = -ca * st, link.m[1][1] = ca * ct, link.m[1][2] = sa, link.m[1][3] = 0;
    link.m[2][0] = sa * st, link.m[2][1] = -sa * ct, link.m[2][2] = ca, link.m[2][3] = 0;
    link.m[3][0] = a * ct, link.m[3][1] = a * st, link.m[3][2] = d, link.m[3][3] = 1;
}

// C, A and B turn their row's theta; the other joints slide along its d.
bool drivesTheta(int joint) {
    return joint == kJointC || joint == kJointA || joint == kJointB;
}

}  // namespace

point3d DhChain::tiltCompensation(double a, double b, double c) const {
    if (!has_tilt_factors) {
        return point3d{};
    }
    const double terms[6] = {std::sin(a * kRadiansPerDegree), std::cos(a * kRadiansPerDegree),
                             std::sin(b * kRadiansPerDegree), std::cos(b * kRadiansPerDegree),
                             std::sin(c * kRadiansPerDegree), std::cos(c * kRadiansPerDegree)};
    double offset[3];
    for (int axis = 0; axis < 3; ++axis) {
        // Each axis has six weights, in the order of terms, and its constant comes after all
        // eighteen weights: y uses factors 6 to 11 and 19. With all angles zero only the cosines
        // count, so x gets factors 1 + 3 + 5 + 18.
        const double* f = tilt_factors + 6 * axis;
        offset[axis] = tilt_factors[18 + axis];
        for (int term = 0; term < 6; ++term) {
            offset[axis] += f[term] * terms[term];
        }
    }
    return {offset[0], offset[1], offset[2]};
}

Matrix4& DhChain::forwardMatrix(const point3d& xyz, double c, double b, double a, double h,
                                Matrix4& result) const {
    // Ordered by DhJoint, not like the parameters, because row.joint is the index.
    const double inputs[kJointCount] = {xyz.x, xyz.y, xyz.z, c, a, h, b, r_value, p_value};
    const point3d tilt = tiltCompensation(a, b, c);
    Matrix4 chain = Matrix4::identity();
    chain.m[3][0] = tilt.x, chain.m[3][1] = tilt.y, chain.m[3][2] = tilt.z;
    Matrix4 link;
    for (const DhRow& row : rows) {
        double d = row.cell[kColumnD];
        double theta = row.cell[kColumnTheta];
        if (row.joint != kFixedRow) {
            // With scale -1, offset 90 and C at 30 degrees, theta becomes -1 x 30 + 90 = 60. The
            // value goes into a local copy, so the row keeps its marker.
            const double driven = row.cell[kColumnScale] * inputs[row.joint] + row.cell[kColumnOffset];
            (drivesTheta(row.joint) ? theta : d) = driven;
        }
        linkMatrix(row.cell[kColumnA], row.cell[kColumnAlfa], d, theta, link);
        // Each link goes to the left of the product so far, so the last row's link acts on a point
        // first.
        link.multiply(result, chain);
        chain = result;
    }
    // Without rows the loop writes nothing, and result becomes the tilt shift alone.
    result = chain;
    return result;
}

point3d DhChain::toolPoint(const point3d& xyz, double c, double b, double a, double h) const {
    Matrix4 chain;
    forwardMatrix(xyz, c, b, a, h, chain);
    return {chain.m[3][0], chain.m[3][1], chain.m[3][2]};
}

point3d DhChain::offsetByToolPoint(const point3d& p, double c, double b, double a, double h) const {
    const point3d tool = toolPoint(p, c, b, a, h);
    return {p.x + tool.x, p.y + tool.y, p.z + tool.z};
}

bool DhChain::hasJoint(int joint) const {
    for (const DhRow& row : rows) {
        if (row.joint == joint) {
            return true;
        }
    }
    return false;
}
