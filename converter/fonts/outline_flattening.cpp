/*
 * Collects the contours of a glyph while FreeType walks its outline. A move opens a new run in the
 * caller's list, and the line and curve callbacks extend the last run from its last point, so a
 * move has to come first; without a started run they add nothing. The callbacks answer 0 even when
 * they drop something, since any other value makes FreeType stop the walk.
 */
#include "converter/fonts/outline_flattening.h"

#include <cmath>

namespace {

using Runs = col_list<CnvPointArray>;

CnvPointArray* lastRun(void* user) {
    Runs& runs = *static_cast<Runs*>(user);
    // The list is a ring, so the node before the first is the last one.
    return runs.count > 0 ? Runs::data_of(runs.first->prev) : nullptr;
}

point3d pointOf(const FT_Vector& v) {
    return {double(v.x), double(v.y), 0};
}

void append(CnvPointArray& run, const point3d& point) {
    run.points[run.count++] = point;
}

// Appends the curve's points at t = 1/steps, 2/steps, ..., 1 when they all fit; bernstein holds the
// curve's weights for one t.
template <int Degree, typename Weights>
void appendCurve(void* user, const point3d (&control)[Degree + 1], int steps, Weights bernstein) {
    CnvPointArray* run = lastRun(user);
    // A conic is dropped once the run holds 1016 points, a cubic from 1008 on, so no partial curve
    // is left behind.
    if (!run || run->count == 0 || run->count >= kContourCapacity - steps) {
        return;
    }
    // The curve starts at the run's last point; entry 0 of control is only a placeholder.
    point3d curve[Degree + 1] = {run->points[run->count - 1]};
    for (int i = 1; i <= Degree; ++i) {
        curve[i] = control[i];
    }
    for (int step = 1; step < steps; ++step) {
        double weight[Degree + 1];
        // Halfway along a conic the weights are 0.25, 0.5 and 0.25, so (0, 0), (4, 8), (8, 0) give
        // (4, 4).
        bernstein(double(step) / steps, weight);
        point3d p{0, 0, 0};
        for (int i = 0; i <= Degree; ++i) {
            p.x += weight[i] * curve[i].x;
            p.y += weight[i] * curve[i].y;
        }
        append(*run, p);
    }
    // The end point is taken as given, not computed, so the next segment starts exactly there.
    append(*run, curve[Degree]);
}

}  // namespace

int outlineMoveTo(const FT_Vector* to, void* user) {
    auto* run = new CnvPointArray(kContourCapacity);
    run->count = 0;
    append(*run, pointOf(*to));
    static_cast<Runs*>(user)->append(run);
    return 0;
}

int outlineLineTo(const FT_Vector* to, void* user) {
    CnvPointArray* run = lastRun(user);
    if (!run || run->count == 0 || run->count >= kContourCapacity) {
        return 0;
    }
    const point3d point = pointOf(*to);
    const point3d& last = run->points[run->count - 1];
    // A point that repeats the last one is skipped, which avoids segments of no length.
    if (std::fabs(point.x - last.x) + std::fabs(point.y - last.y) + std::fabs(last.z) >= 1e-6) {
        append(*run, point);
    }
    return 0;
}

int outlineConic(const FT_Vector* control, const FT_Vector* to, void* user) {
    const point3d points[3] = {{}, pointOf(*control), pointOf(*to)};
    appendCurve<2>(user, points, kConicSteps, [](double t, double* w) {
        const double s = 1 - t;
        w[0] = s * s;
        w[1] = 2 * t * s;
        w[2] = t * t;
    });
    return 0;
}

int outlineCubic(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    const point3d points[4] = {{}, pointOf(*control1), pointOf(*control2), pointOf(*to)};
    appendCurve<3>(user, points, kCubicSteps, [](double t, double* w) {
        const double s = 1 - t;
        w[0] = s * s * s;
        w[1] = 3 * t * s * s;
        w[2] = 3 * t * t * s;
        w[3] = t * t * t;
    });
    return 0;
}

const FT_Outline_Funcs kOutlineCallbacks = {outlineMoveTo, outlineLineTo, outlineConic, outlineCubic, 0, 0};
