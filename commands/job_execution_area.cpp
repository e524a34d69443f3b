/*
 * Tests the box's six sides against the limits and joins the names of those out, without a
 * separator.
 */
#include "commands/job_execution_area.h"

namespace {

struct AreaSide {
    const char* name;
    bool out;
    bool isZ;
};

}  // namespace

std::string outsideWorkingAreaSides(const point3d& boxMin, const point3d& boxMax, const point3d& limitMin,
                                    const point3d& limitMax, bool allowZOut) {
    const double t = kWorkingAreaTolerance;
    // The comparisons are strict beyond the tolerance: 0.0005 mm out passes, 0.002 mm out is
    // named.
    const AreaSide sides[] = {
        {"-X", boxMin.x < limitMin.x - t, false}, {"+X", boxMax.x > limitMax.x + t, false},
        {"-Y", boxMin.y < limitMin.y - t, false}, {"+Y", boxMax.y > limitMax.y + t, false},
        {"-Z", boxMin.z < limitMin.z - t, true},  {"+Z", boxMax.z > limitMax.z + t, true},
    };
    bool outside = false;
    std::string names;
    for (const AreaSide& side : sides) {
        // With allowZOut, -Z alone returns "", but +X and -Z together return "+X-Z".
        outside = outside || (side.out && !(side.isZ && allowZOut));
        names += side.out ? side.name : "";
    }
    return outside ? names : std::string();
}
