// Where closed converter lines start, and which way lines run.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "converter/vcnv_polyline.h"
#include "geometry/angles.h"

namespace {

// A range of angles this wide (a full turn, less rounding) leaves every line as it is.
constexpr double kWholeRange = 6.2831538912530505;

// The difference from -> to divided by its plane length; false when that length is below the
// tolerance.
bool planeDirection(const point3d& from, const point3d& to, point3d& direction) {
    const point3d delta = point_math::difference(to, from);
    const double length = std::hypot(delta.x, delta.y);
    if (length < kCnvTolerance) {
        return false;
    }
    direction = point_math::scaled(delta, 1 / length);
    return true;
}

}  // namespace

// The turn at a vertex is judged by |u . v| of the unit directions in and out: 0 at a right angle,
// 1 straight on or straight back. Vertices with no incoming direction are passed over; a vertex
// with no outgoing direction hands its turn to the next point along.
void VCnvPolyline::findCorner() {
    if (!isClosed()) {
        return;
    }
    int corner = 0;
    double best = FLT_MAX;
    for (int i = 0, previous = npts - 1; i < npts; ++i) {
        point3d in;
        if (!planeDirection(points[previous], points[i], in)) {
            continue;
        }
        previous = i;
        point3d out;
        bool hasOut = planeDirection(points[i], points[(i + 1) % npts], out);
        while (!hasOut && i < npts - 1) {
            ++i;
            hasOut = planeDirection(points[i], points[(i + 1) % npts], out);
        }
        const double turn = std::fabs(point_math::dot(in, out));
        if (hasOut && turn < best) {
            best = turn;
            corner = i;
        }
    }
    const point3d at = points[corner];
    fprintf(stderr, "Found corner near %lf,%lf @ %d\n", at.x, at.y, corner);
    startNearest(at);
}

// The ring from vertex k round to k again: the old first point is left out, since the last point
// repeats it, and k is repeated at the end instead.
void VCnvPolyline::startNearest(const point3d& point) {
    if (!isClosed()) {
        return;
    }
    int nearest = 0;
    for (int i = 1; i < npts; ++i) {
        if (point_math::planeDistance(points[i], point) < point_math::planeDistance(points[nearest], point)) {
            nearest = i;
        }
    }
    if (nearest == 0) {
        return;
    }
    auto* ring = static_cast<point3d*>(malloc(sizeof(point3d) * size_t(npts)));
    int filled = 0;
    for (int i = nearest; i < npts; ++i) {
        ring[filled++] = points[i];
    }
    for (int i = 1; i <= nearest; ++i) {
        ring[filled++] = points[i];
    }
    free(points);
    points = ring;
}

void VCnvPolyline::startUpperRight() {
    if (!isClosed()) {
        return;
    }
    point3d minimum;
    point3d maximum;
    extents(minimum, maximum);
    startNearest(maximum);
}

void VCnvPolyline::orientDirection(double lo, double hi, double offset) {
    if (hi - lo >= kWholeRange || npts < 1) {
        return;
    }
    const double dx = points[npts - 1].x - points[0].x;
    const double dy = points[npts - 1].y - points[0].y;
    double angle = (dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx)) + offset;
    bool reversed = false;
    for (; angle < lo; angle += kPi) {
        reversed = !reversed;
    }
    for (; angle > hi; angle -= kPi) {
        reversed = !reversed;
    }
    if (reversed) {
        reverse();
    }
}
