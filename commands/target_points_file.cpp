/*
 * Writes a polyline's points as text, shifted so that its box centre lands on the caller's offset
 * and then scaled; the caller's offset changes only after the commit has succeeded.
 */
#include "commands/target_points_file.h"

#include "jobs/polyline.h"
#include "jobs/replacing_file.h"

#include <cstdio>

bool writeTargetPointsFile(const char* path, const Polyline& polyline, point3d& offset, double scale) {
    if (polyline.n_points < 1) {
        return false;
    }
    ReplacingFile file(path);
    FILE* out = file.stream();
    if (!out) {
        return false;
    }
    point3d low, high;
    polyline.boundingBox(low, high);
    // A box from X 10 to 30 with offset.x 5 gives 5 - 20 = -15, so its middle, 20, is written as 5
    // * scale.
    const point3d centred = {offset.x - (low.x + high.x) / 2, offset.y - (low.y + high.y) / 2,
                             offset.z - (low.z + high.z) / 2};
    std::fprintf(out, "%d points\n", polyline.n_points);
    for (int i = 0; i < polyline.n_points; ++i) {
        const point3d& p = polyline.points[i];
        std::fprintf(out, "%lf %lf\n", (p.x + centred.x) * scale, (p.y + centred.y) * scale);
    }
    // A file cut short by a full disk would hand the vision program half an outline.
    if (!file.commit()) {
        return false;
    }
    offset = centred;
    return true;
}
