#include "converter/geometry/mitre_offset.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "converter/geometry/tolerance.h"

namespace {

constexpr int kGrowStep = 32;
// Turns with a cosine at or below this (about 152 degrees) get no lengthened mitre: its point would
// run off far beyond the corner.
constexpr double kSharpestMitreCosine = -0.8830222216;
// Outside corners with a plane dot product below this (about 127 degrees) may be squared off.
constexpr double kSquareCornerDot = -0.6;

point3d* zeroedPoints(int count) {
    auto* block = static_cast<point3d*>(calloc(count, sizeof(point3d)));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

// From a to b, divided by the plane length when that exceeds the tolerance (z alike); otherwise the
// plain difference.
point3d planeDirection(const point3d& a, const point3d& b) {
    const point3d d{b.x - a.x, b.y - a.y, b.z - a.z};
    const double length = std::hypot(d.x, d.y);
    if (length > kCnvTolerance) {
        return {d.x / length, d.y / length, d.z / length};
    }
    return d;
}

// v moved distance along the right-hand plane normal of direction.
point3d movedRight(const point3d& v, const point3d& direction, double distance) {
    return {v.x + distance * direction.y, v.y - distance * direction.x, v.z};
}

// The offset points of vertex v between incoming direction a and outgoing direction b.
void appendCorner(point3d*& out, int& count, const point3d& v, const point3d& a, const point3d& b, double d,
                  bool squareCorners) {
    const point3d e{b.x - a.x, b.y - a.y, b.z - a.z};
    const double f = std::hypot(e.x, e.y);
    if (f < kCnvTolerance) {
        cnvGrowAppendPoint(out, count, movedRight(v, a, d));
        return;
    }
    const double side = d > 0 ? 1.0 : -1.0;
    const double g = a.x * b.x + a.y * b.y;
    if (squareCorners && (a.x * b.y - a.y * b.x) * side > 0 && g < kSquareCornerDot) {
        cnvGrowAppendPoint(out, count, {v.x + d * (a.y + a.x), v.y + d * (a.y - a.x), v.z + d * a.z});
        cnvGrowAppendPoint(out, count, {v.x + d * (b.y - b.x), v.y + d * (-b.x - b.y), v.z + d * -b.z});
        return;
    }
    const double cosine = g / (std::hypot(b.x, b.y) * std::hypot(a.x, a.y));
    double k = cosine <= kSharpestMitreCosine || cosine > 1 ? d : d / std::sqrt((g + 1) * 0.5);
    k /= f;
    if (!(a.x * e.y - a.y * e.x < 0)) {
        k = -k;
    }
    cnvGrowAppendPoint(out, count, {v.x + k * e.x, v.y + k * e.y, v.z + k * e.z});
}

}  // namespace

void cnvGrowAppendPoint(point3d*& array, int& count, const point3d& point) {
    if (array == nullptr) {
        count = 0;
        array = zeroedPoints(kGrowStep);
    } else if (count % kGrowStep == 0) {
        point3d* grown = zeroedPoints(count + kGrowStep);
        memcpy(grown, array, sizeof(point3d) * count);
        free(array);
        array = grown;
    }
    array[count++] = point;
}

// Each vertex is joined from the direction it is entered by to the one it leaves by; an open
// sequence enters its first vertex straight and adds its last point beside the last segment.
point3d* cnvMitreOffset(double distance, int& count, const point3d* points, bool closed, bool squareCorners) {
    int n = count;
    while (n > 1 && cnvPointsCoincide(points[0], points[n - 1])) {
        --n;
        closed = true;
    }
    count = n;
    if (n <= 0) {
        count = 0;
        return nullptr;
    }
    if (n == 1) {
        point3d* copy = zeroedPoints(1);
        copy[0] = points[0];
        return copy;
    }
    point3d* out = nullptr;
    int produced = 0;
    point3d a = closed ? planeDirection(points[n - 1], points[0]) : planeDirection(points[0], points[1]);
    const int corners = closed ? n : n - 1;
    for (int j = 0; j < corners; ++j) {
        const point3d b = planeDirection(points[j], points[(j + 1) % n]);
        appendCorner(out, produced, points[j], a, b, distance, squareCorners);
        a = b;
    }
    if (!closed) {
        cnvGrowAppendPoint(out, produced, movedRight(points[n - 1], a, distance));
    }
    count = produced;
    return out;
}
