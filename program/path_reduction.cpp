// Reduction of a collected path: points that add nothing to the motion the controller plans are
// dropped, so that arcs and dense drawings do not flood the planner. A point is kept when it carries
// something (an unset axis, a new feed or speed, a rotary step above its limit), when the path has
// run far from the last point kept, or when the path turns there.
#include "config/qorcontrol_prefs.h"
#include "program/cnc_program.h"

#include <cmath>

namespace {

constexpr double kRotaryStepLimit = 3 * M_PI / 180;  // radians
constexpr double kStraightCosine = 0.999;
constexpr double kLongStepTolerances = 50;   // a step this many tolerances long always keeps its point
constexpr double kShortStepShare = 1.0 / 3;  // of the tolerance: nearer points never turn the path

bool anyUnset(const PathPoint& p) {
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z) || std::isnan(p.a) || std::isnan(p.b) ||
           std::isnan(p.c);
}

// The cosine of the turn at p, coming from k and going on to q.
double turnCosine(const PathPoint& k, const PathPoint& p, const PathPoint& q) {
    const double in[3] = {p.x - k.x, p.y - k.y, p.z - k.z};
    const double out[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
    return (in[0] * out[0] + in[1] * out[1] + in[2] * out[2]) / (xyzDistance(k, p) * xyzDistance(p, q));
}

// The limits of A, B, C; the lathe's rotary axis takes the tolerance as degrees.
void rotaryLimits(double tolerance, double limits[3]) {
    const int lathe = currentPrefs()->lathe_axis;
    for (int i = 0; i < 3; ++i) {
        limits[i] = lathe == 'A' + i ? tolerance * M_PI / 180 : kRotaryStepLimit;
    }
}

bool keeps(const PathPoint& k, const PathPoint& p, const PathPoint& q, double tolerance,
           const double limits[3]) {
    // After a point with an unset axis no distance can be measured: the point stays.
    if (anyUnset(p) || anyUnset(k) || p.f != k.f || p.s != k.s) {
        return true;
    }
    const double steps[3] = {p.a - k.a, p.b - k.b, p.c - k.c};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(steps[i]) > limits[i]) {
            return true;
        }
    }
    const double step = xyzDistance(k, p);
    if (step > kLongStepTolerances * tolerance) {
        return true;
    }
    return step >= tolerance * kShortStepShare && xyzDistance(p, q) >= 1e-6 &&
           turnCosine(k, p, q) < kStraightCosine;
}

}  // namespace

// Each point is judged against the last point kept and its successor as it was before the reduction.
// The kept points are written in place: the point written at step i goes to an index at most i, so the
// points i and i + 1 that step i reads are still the original ones, and no copy is needed.
void CncProgram::reducePath(int* count, PathPoint* points, double tolerance) {
    const int n = *count;
    if (n < 2) {
        return;
    }
    double limits[3];
    rotaryLimits(tolerance, limits);
    int kept = 1;
    for (int i = 1; i < n - 1; ++i) {
        if (keeps(points[kept - 1], points[i], points[i + 1], tolerance, limits)) {
            points[kept++] = points[i];
        }
    }
    points[kept++] = points[n - 1];
    *count = kept;
}
