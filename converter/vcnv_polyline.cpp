/*
 * Holds a converter line's points and attributes and copies, extends, reverses, measures and
 * offsets them. The path length is kept in cached_length, which copyAttributes carries over and
 * offset clears, while totalLength goes around it. Where the point block is replaced, the new
 * points are complete before the old block is freed, and npts is then set to match.
 */
#include "converter/vcnv_polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "converter/geometry/offset_points.h"
#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "geometry/polyline_geometry.h"

namespace {

double pathLength(int count, const point3d* points) {
    double sum = 0;
    for (int i = 1; i < count; ++i) {
        sum += point_math::distance(points[i - 1], points[i]);
    }
    return sum;
}

}  // namespace

// A plain line with the source's points, then its converter attributes: never its shrunk link.
VCnvPolyline::VCnvPolyline(const VCnvPolyline& source) : VPolyline(source.points, source.npts) {
    copyAttributes(source);
}

// The cached length and the area come along and describe the source's shape, so a caller whose
// line has other points must reset the length. End keys and mates are not touched.
void VCnvPolyline::copyAttributes(const VCnvPolyline& source) {
    id = source.id;
    done = source.done;
    setPen(source.pen());
    head_tool = source.head_tool;
    max_speed = source.max_speed;
    tool_comp = source.tool_comp;
    reserved_int = source.reserved_int;
    n_pass = source.n_pass;
    cached_length = source.cached_length;
    reserved_flag = source.reserved_flag;
    cut_phase = source.cut_phase;
    part_id = source.part_id;
    out = source.out;
    v_value = source.v_value;
    line_flags = source.line_flags;
    // Qualified because the method area() hides the base class's field of that name.
    VPolyline::area = source.VPolyline::area;
}

void VCnvPolyline::appendPoint(const point3d& point) {
    auto* grown = static_cast<point3d*>(malloc(sizeof(point3d) * size_t(npts + 1)));
    if (npts > 0) {
        memcpy(grown, points, sizeof(point3d) * size_t(npts));
    }
    // Stored before the old block is freed, so point may refer to one of this line's own points.
    grown[npts] = point;
    free(points);
    points = grown;
    ++npts;
}

void VCnvPolyline::reverse() {
    std::reverse(points, points + npts);
}

bool VCnvPolyline::isClosed() const {
    // Each look back needs a point in between: with 4 points the first is compared with the last
    // and second-last only, and 2 points are never closed.
    return cnvRunIsClosed(npts, [this](int i) { return points[i]; });
}

double VCnvPolyline::length(bool recompute) {
    // A length of 0 counts as not cached, so a line without length is measured at each call.
    if (!recompute && cached_length > 0) {
        return cached_length;
    }
    cached_length = pathLength(npts, points);
    return cached_length;
}

double VCnvPolyline::totalLength() const {
    return pathLength(npts, points);
}

double VCnvPolyline::area() {
    VPolyline::area = std::fabs(polygonArea(npts, points));
    return VPolyline::area;
}

void VCnvPolyline::extents(point3d& minimum, point3d& maximum) const {
    minimum = maximum = points[0];
    for (int i = 1; i < npts; ++i) {
        for (double point3d::*axis : {&point3d::x, &point3d::y, &point3d::z}) {
            const double value = points[i].*axis;
            // Both corners start at the first point, so minimum never exceeds maximum and a value
            // can pass only one of them.
            if (minimum.*axis > value) {
                minimum.*axis = value;
            } else if (value > maximum.*axis) {
                maximum.*axis = value;
            }
        }
    }
}

void VCnvPolyline::dump() const {
    fprintf(stderr, "Line: %d pts SP=%d closed=%d\n", npts, pen(), isClosed() ? 1 : 0);
    for (int i = 0; i < npts; ++i) {
        fprintf(stderr, "p[%d] = (%.3lf, %.3lf, %.3lf)\n", i, points[i].x, points[i].y, points[i].z);
    }
}

// The points are replaced by the parallel; the block is cut to the result's count, so it holds
// exactly npts points. The shape changed, so the cached measures go.
void VCnvPolyline::offset(double d) {
    if (npts < 3 || !isClosed()) {
        return;
    }
    CnvPointArray parallel;
    // d counts to the right of travel, hence the changed sign. The old points are the input here,
    // so they are freed only afterwards.
    cnvOffsetPoints(parallel, -d, npts, points, true, 0);
    const int count = parallel.count;
    free(points);
    // release() hands the block over to this line, which frees it from now on.
    points = static_cast<point3d*>(realloc(parallel.release(), sizeof(point3d) * size_t(count)));
    npts = count;
    VPolyline::area = 0;
    cached_length = 0;
    resetExtents();
}
