/*
 * Computes the four corners of an engraving's bottom face from its centre, size, mirroring and
 * rotation.
 */
#include "commands/engrave_frame.h"

#include "geometry/angles.h"

#include <cmath>

EngraveFrame engraveFrameCorners(const point3d& centre, const point3d& dimensions, int mirror,
                                 double degrees) {
    const double w = dimensions.x / 2, h = dimensions.y / 2, z = -dimensions.z / 2;
    const double sx = (mirror & kEngraveMirrorX) ? -1 : 1;
    const double sy = (mirror & kEngraveMirrorY) ? -1 : 1;
    const double a = degrees * kRadiansPerDegree;
    const double c = std::cos(a), s = std::sin(a);
    const point3d unturned[4] = {{-w, h, z}, {-w, -h, z}, {w, -h, z}, {w, h, z}};
    EngraveFrame frame;
    for (int i = 0; i < 4; ++i) {
        const double x = unturned[i].x * sx, y = unturned[i].y * sy;
        // Mirrors first, then turns clockwise for positive degrees, then shifts: at 90 degrees
        // about (100, 50), corner (-20, 10) lands on (110, 70).
        frame.corners[i] = {x * c + y * s + centre.x, -x * s + y * c + centre.y, unturned[i].z + centre.z};
    }
    return frame;
}
