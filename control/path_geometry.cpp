// Densifying, rounding, fitting, lengthening and shortening the paths the planners run.
//
// preparePath turns a polyline into points about smoothCheckDist apart that the planners sample
// between: a two-point path is divided evenly; a longer one first has its corners between very
// unequal segments eased (presmoothCorners), then gets a spline through its points, and each
// segment is divided along that spline. Long segments stay on their chord except near their ends,
// and no prepared point leaves its chord by more than smoothTolerance, so smoothTolerance bounds how
// far the rounded path strays from the given one. Units: mm.
//
// The prepared path and the tail are the controller's buffers (pathBuffers), grown when a path
// needs more and never shrunk.
#include "control/controller.h"
#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"
#include "geometry/polyline_reduction.h"
#include "geometry/tolerance.h"

#include <algorithm>
#include <cmath>

using namespace point_math;

namespace {

// Far beyond any machine's table at any spacing: keeps a degenerate spacing (0, NaN) from asking
// for an unbounded point count or an undefined conversion.
constexpr double kMostSubdivisions = 1 << 24;

// The integer part of length / spacing + 0.5, at least least.
int subdivisions(double length, double spacing, int least) {
    const double m = std::floor(length / spacing + 0.5);
    if (!(m >= least) || !std::isfinite(m)) {  // NaN, or a spacing of 0
        return least;
    }
    return int(std::min(m, kMostSubdivisions));
}

// Makes room for `room` points; the points held stay.
void growTo(PointList& list, int room) {
    if (room > int(list.points.size())) {
        list.points.resize(room);
    }
}

// The point p moved by `distance` along u (|u| >= 1e-6).
point3d movedAlong(const point3d& p, const point3d& u, double distance) {
    return sum(p, scaled(u, distance / length(u)));
}

}  // namespace

const PointList& QorControl::preparePath(int n, const point3d* points) {
    PointList& out = pathBuffers.prepared;
    out.count = 0;
    if (n <= 0) {
        return out;
    }
    out.points[0] = points[0];
    out.count = 1;
    if (n == 1) {
        return out;
    }
    if (n == 2) {
        const int m = subdivisions(distance(points[1], points[0]), smoothCheckDist, 4);
        if (m >= int(out.points.size()) - 3) {
            growTo(out, m + 3);
        }
        for (int i = 1; i < m; ++i) {
            out.points[i] = along(points[0], points[1], double(i) / m);
        }
        out.points[m] = points[1];
        out.count = m + 1;
        return out;
    }
    const std::vector<point3d> corners = presmoothCorners(n, points);
    SplineFit fit;
    if (!fitSpline(int(corners.size()), corners.data(), nullptr, fit)) {
        out.count = 0;
        return out;
    }
    for (int j = 0; j + 1 < fit.count; ++j) {
        const point3d& a = corners[j];
        const point3d& b = corners[j + 1];
        const double h = fit.lengths[j];
        const int m = subdivisions(h, smoothCheckDist, 1);
        if (out.count + m >= int(out.points.size()) - 3) {
            growTo(out, m + 2 * int(out.points.size()));
        }
        for (int k = 1; k < m; ++k) {
            const point3d onSpline = splinePoint(fit, a, j, k * h / m);
            point3d onChord;
            closestPointOnSegment(onChord, onSpline, a, b);
            const point3d away = difference(onSpline, onChord);
            const double gap = length(away);
            point3d p = onSpline;
            if (k > 1 && k < m - 1 && m > 12) {
                p = onChord;
            } else if (gap > smoothTolerance) {
                p = sum(onChord, scaled(away, smoothTolerance / gap));
            }
            out.points[out.count++] = p;
        }
        out.points[out.count++] = b;
    }
    return out;
}

// A corner between segments of very unequal length would make the spline swing wide on the long
// side: the long side gains a point near the corner and the corner is pulled toward the chord, or,
// when both sides are long, the corner becomes two points just before and after it. Each point
// yields at most two, hence the room for 2 n.
std::vector<point3d> QorControl::presmoothCorners(int n, const point3d* points) {
    std::vector<point3d> out;
    if (n < 3) {
        return out;
    }
    out.reserve(2 * size_t(n));
    out.push_back(points[0]);
    for (int i = 1; i + 1 < n; ++i) {
        const point3d& a = points[i - 1];
        const point3d& c = points[i];
        const point3d& b = points[i + 1];
        const point3d in = difference(c, a);
        const point3d on = difference(b, c);
        const double t = length(in);
        const double v = length(on);
        const bool unequal = t >= 3 * v || v >= 3 * t;
        if (!(t > filterPrecision && v > filterPrecision && unequal && dot(in, on) / (t * v) < 0.996)) {
            out.push_back(c);
            continue;
        }
        if (t > 5 * smoothCheckDist && v > 5 * smoothCheckDist) {
            out.push_back(scaled(sum(scaled(c, 19), a), 1.0 / 20));
            out.push_back(scaled(sum(scaled(c, 19), b), 1.0 / 20));
            continue;
        }
        if (t >= 3 * v) {
            out.push_back(scaled(sum(scaled(c, 3), a), 1.0 / 4));
        }
        point3d chord;
        closestPointOnSegment(chord, c, a, b);
        out.push_back(scaled(sum(scaled(c, 2), chord), 1.0 / 3));
        if (v >= 3 * t) {
            out.push_back(scaled(sum(scaled(c, 3), b), 1.0 / 4));
        }
    }
    out.push_back(points[n - 1]);
    return out;
}

bool QorControl::fitSpline(int n, const point3d* points, const double* channel, SplineFit& fit) {
    const bool fitted = splineLevel == 2 ? fitNaturalSpline(pathBuffers.natural, n, points, channel, fit)
                                         : fitHermiteSpline(pathBuffers.hermite, n, points, channel, fit);
    if (fitted && chainedPath) {
        // The bridge points of a chained path lie just below the surface: each segment keeps its
        // first point's Z instead of curving through them.
        std::fill(fit.z, fit.z + (n - 1), SplineCubic{});
    }
    return fitted;
}

// Lengthening the end alone keeps the path's length by taking as much from its start.
void QorControl::extendPathEnds(PointList& path, double length, bool start, bool end) {
    const int n = path.count;
    if (n < 2 || length <= kShortestLength) {
        return;
    }
    point3d* p = path.points.data();
    if (end) {
        const point3d u = difference(p[n - 1], p[n - 2]);
        if (point_math::length(u) < kShortestLength) {
            return;
        }
        p[n - 1] = movedAlong(p[n - 1], u, length);
    }
    if (!start) {
        trimPathEnds(path, length, 0);
        return;
    }
    const point3d u = difference(p[0], p[1]);
    if (point_math::length(u) < kShortestLength) {
        return;
    }
    p[0] = movedAlong(p[0], u, length);
}

void QorControl::trimPathEnds(PointList& path, double startLength, double endLength) {
    int n = path.count;
    if (n < 2 || startLength + endLength < kShortestLength) {
        return;
    }
    point3d* p = path.points.data();
    if (n > 2 && distance(p[0], p[n - 1]) <= kShortestLength) {
        // A closed path that runs straight through its start has no end to trim.
        const point3d first = difference(p[0], p[1]);
        const point3d last = difference(p[n - 2], p[n - 1]);
        const double lf = length(first), ll = length(last);
        if (lf > kShortestLength && ll > kShortestLength && dot(first, last) / (lf * ll) > cosMinEdgeAngle) {
            return;
        }
    }
    if (startLength + endLength + kShortestLength > pathLength(n, p, 0, -1)) {
        p[0] = scaled(sum(scaled(p[0], endLength), scaled(p[n - 1], startLength)),
                      1 / (startLength + endLength));
        path.count = 1;
        return;
    }
    if (endLength > kShortestLength) {
        double walked = 0;
        for (int k = n - 1; k > 0; --k) {
            const double segment = distance(p[k], p[k - 1]);
            if (segment > kShortestLength && walked + segment > endLength + kShortestLength) {
                p[k] = along(p[k], p[k - 1], (endLength - walked) / segment);
                n = k + 1;
                break;
            }
            walked += segment;
        }
    }
    if (startLength > kShortestLength) {
        double walked = 0;
        for (int k = 0; k + 1 < n; ++k) {
            const double segment = distance(p[k], p[k + 1]);
            if (segment > kShortestLength && walked + segment > startLength + kShortestLength) {
                p[k] = along(p[k], p[k + 1], (startLength - walked) / segment);
                std::copy(p + k, p + n, p);
                n -= k;
                break;
            }
            walked += segment;
        }
    }
    if (n == 2) {
        growTo(path, 3);
        p = path.points.data();
        p[2] = p[1];
        p[1] = along(p[0], p[2], 0.5);
        n = 3;
    } else if (n > 2) {
        removeShortSegments(n, p, false, filterPrecision / 5);
    }
    path.count = n;
}

// The tail the knife runs backward at the end of a path: the last `length` of it, reversed. A path
// not much longer than that gives a shorter tail, so that the tail never reaches back over most of
// the path.
const PointList* QorControl::pathTail(int n, const point3d* points, double length) {
    if (n < 2 || length < kShortestLength) {
        return nullptr;
    }
    const double total = pathLength(n, points, 0, -1);
    if (total <= 1.5 * length) {
        length /= 2;
    } else if (total < 2 * length) {
        length = total - length;
    }
    PointList& tail = pathBuffers.tail;
    point3d* out = tail.points.data();
    int count = 0;
    out[count++] = points[n - 1];
    double walked = 0;
    for (int k = n - 1; k > 0 && count < PathGeometryBuffers::kTailPoints; --k) {
        const double segment = distance(points[k], points[k - 1]);
        const double reach = walked + segment;
        if (segment > kShortestLength && length < reach - kShortestLength) {
            out[count++] = along(points[k], points[k - 1], (length - walked) / segment);
            break;
        }
        out[count++] = points[k - 1];
        if (std::fabs(length - reach) <= kShortestLength) {
            break;
        }
        walked = reach;
    }
    if (count == 1) {
        return nullptr;
    }
    if (count > 2) {
        removeShortSegments(count, out, false, filterPrecision / 5);
    }
    tail.count = count;
    return &tail;
}
