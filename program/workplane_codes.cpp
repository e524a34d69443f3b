// Workplanes a program sets itself: G24 by three axis vectors, G68 by a rotation about an axis
// through a centre, G69 back to the machine's own axes.
#include "program/cnc_program.h"

#include "geometry/angles.h"

#include <cmath>

namespace {

constexpr double kShortestAxis = 1e-6;
constexpr int kWorkplaneSlashParams = 6;

const point3d kIdentityAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// v turned by angle (radians) about the unit axis k, right-handed.
point3d rotated(const point3d& v, const point3d& k, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double along = (k.x * v.x + k.y * v.y + k.z * v.z) * (1 - c);
    return {v.x * c + (k.y * v.z - k.z * v.y) * s + k.x * along,
            v.y * c + (k.z * v.x - k.x * v.z) * s + k.y * along,
            v.z * c + (k.x * v.y - k.y * v.x) * s + k.z * along};
}

}  // namespace

// Anything short of the six words and six slash values goes back to the machine's axes.
void CncProgram::addVectorWorkplane() {
    const CncBlock& b = block;
    bool complete = b.slash_count == kWorkplaneSlashParams;
    for (char letter : {'X', 'Y', 'Z', 'P', 'Q', 'R'}) {
        complete = complete && b.has(letter);
    }
    if (!complete) {
        addWorkPlane({0, 0, 0}, {0, 0, 0}, kIdentityAxes[0], kIdentityAxes[1], kIdentityAxes[2]);
        return;
    }
    const PathPoint& offset = work_offsets[work_offset_index];
    const point3d at{b['X'] * unit_scale + offset.x, b['Y'] * unit_scale + offset.y,
                     b['Z'] * unit_scale + offset.z};
    const double* s = b.slash;
    addWorkPlane({0, 0, 0}, at, {b['P'], b['Q'], b['R']}, {s[0], s[2], s[4]}, {s[1], s[3], s[5]});
}

// The centre's words count from the work offset under G90 and from the current point under G91;
// without a word the current point's value stays. false: the axis has no length (or no number).
bool CncProgram::addRotatedWorkplane() {
    const CncBlock& b = block;
    if (!b.has('R')) {
        return true;
    }
    const PathPoint& offset = work_offsets[work_offset_index];
    double centre[3] = {curr.x, curr.y, curr.z};
    const double offsets[3] = {offset.x, offset.y, offset.z};
    const char words[3] = {'X', 'Y', 'Z'};
    for (int i = 0; i < 3; ++i) {
        if (b.has(words[i])) {
            const double value = b[words[i]] * unit_scale;
            centre[i] = incremental ? centre[i] + value : value + offsets[i];
        }
    }
    const point3d planeNormals[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    point3d axis =
        b.has('I') && b.has('J') && b.has('K') ? point3d{b['I'], b['J'], b['K']} : planeNormals[plane];
    const double length = std::hypot(axis.x, axis.y, axis.z);
    if (!(length >= kShortestAxis)) {
        return false;
    }
    axis = {axis.x / length, axis.y / length, axis.z / length};
    const double angle = b['R'] * kRadiansPerDegree;
    const point3d at{centre[0], centre[1], centre[2]};
    addWorkPlane(at, at, rotated(kIdentityAxes[0], axis, angle), rotated(kIdentityAxes[1], axis, angle),
                 rotated(kIdentityAxes[2], axis, angle));
    return true;
}
