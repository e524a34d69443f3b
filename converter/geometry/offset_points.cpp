#include "converter/geometry/offset_points.h"

#include <algorithm>
#include <cmath>

#include "converter/geometry/point_math.h"
#include "converter/geometry/segments.h"
#include "converter/geometry/tolerance.h"
#include "geometry/matrix4.h"

namespace {

using namespace point_math;

constexpr double kArcStep = 0.10471975511965977;  // 6 degrees
constexpr int kStepsPerTurn = 60;
// Offset vectors whose dot product (not their cosine) lies above this are mitred.
constexpr double kMitreLimit = -0.17;
constexpr int kInitialRoom = 256;

point3d flat(const point3d& p) {
    return {p.x, p.y, 0};
}

// A segment moved sideways by d: its ends keep their own z.
struct OffsetSegment {
    point3d a;
    point3d b;
    point3d delta;  // the segment's own direction, end minus start
    double length;  // plane length of delta
};

OffsetSegment offsetSegment(const point3d& from, const point3d& to, double d) {
    OffsetSegment segment;
    segment.delta = difference(to, from);
    segment.length = planeLength(segment.delta);
    point3d shift{0, 0, 0};
    if (segment.length > kCnvTolerance) {
        shift = {-segment.delta.y * d / segment.length, segment.delta.x * d / segment.length, 0};
    }
    segment.a = sum(from, shift);
    segment.b = sum(to, shift);
    return segment;
}

// The offset segment lengthened by extension at both ends along its own direction.
OffsetSegment lengthened(const OffsetSegment& segment, double extension) {
    OffsetSegment longer = segment;
    if (segment.length > kCnvTolerance) {
        const point3d step = scaled(segment.delta, extension / segment.length);
        longer.a = difference(segment.a, step);
        longer.b = sum(segment.b, step);
    }
    return longer;
}

bool flatSegmentsMeet(const OffsetSegment& s, const OffsetSegment& t, point3d& meeting) {
    return cnvSegmentsIntersect(flat(s.a), flat(s.b), flat(t.a), flat(t.b), meeting);
}

// Stores the points of one offset in order and joins each offset segment to the one before it.
class OffsetWalk {
  public:
    OffsetWalk(CnvPointArray& result, double d, double f)
        : result_(result), d_(d), extension_(std::fabs(d) * f), rotation_(Matrix4::identity()) {
        const double angle = d >= 0 ? kArcStep : -kArcStep;
        rotation_.m[0][0] = std::cos(angle);
        rotation_.m[0][1] = -std::sin(angle);
        rotation_.m[1][0] = std::sin(angle);
        rotation_.m[1][1] = std::cos(angle);
        result_.reset(kInitialRoom);
    }

    OffsetSegment previous;

    void store(point3d point) { result_.storePoint(point, stored_++); }

    // The first point stored, or the untouched first slot when there is none.
    point3d first() const { return result_.points[0]; }

    CnvPointArray& finish() {
        result_.count = stored_;
        return result_;
    }

    // Joins current to the previous offset segment at vertex: where they meet (also once lengthened),
    // else by a mitre or an arc. The closing corner judges its mitre by the signed cosine, the others
    // by its absolute value.
    void join(const OffsetSegment& current, const point3d& vertex, bool signedCosine) {
        point3d meeting;
        if (flatSegmentsMeet(previous, current, meeting) ||
            (extension_ > 0 &&
             flatSegmentsMeet(lengthened(previous, extension_), lengthened(current, extension_), meeting))) {
            store({meeting.x, meeting.y, previous.a.z});
            return;
        }
        point3d r = difference(previous.b, vertex);
        const point3d r2 = difference(current.a, vertex);
        const double m = planeLength(r) * planeLength(r2);
        if (m <= kCnvTolerance) {
            return;
        }
        const double dotProduct = dot(r, r2);
        if (dotProduct > kMitreLimit) {
            mitre(r, r2, vertex, signedCosine ? dotProduct / m : std::fabs(dotProduct) / m);
            return;
        }
        // A full turn is 60 steps; no rounding can ask for more.
        store(previous.b);
        for (int step = 0; step < kStepsPerTurn && dot(r, r2) / m < cosStep_ + kCnvTolerance; ++step) {
            rotation_.transformPoint(r, r);
            store(sum(vertex, r));
        }
        store(current.a);
    }

  private:
    void mitre(const point3d& r, const point3d& r2, const point3d& vertex, double cosine) {
        const double s = std::sqrt(std::max(0.0, (std::min(cosine, 1.0) + 1) * 0.5));
        const point3d u = sum(r, r2);
        const double length = planeLength(u);
        store(length > kCnvTolerance && s > 0 ? sum(vertex, scaled(u, std::fabs(d_) / s / length)) : vertex);
    }

    CnvPointArray& result_;
    double d_;
    double extension_;
    Matrix4 rotation_;
    const double cosStep_ = std::cos(kArcStep);
    int stored_ = 0;
};

bool hasPlaneLength(const point3d& from, const point3d& to) {
    return planeDistance(from, to) >= kCnvTolerance;
}

// The segment the walk joins its first one to: the closing segment of a closed sequence, the first
// segment of an open one. One without plane length would give the first corner no direction, so
// the nearest segment that has one takes its place, as for any segment the walk passes over.
OffsetSegment startingSegment(int n, const point3d* points, bool closed, double d) {
    if (closed) {
        for (int k = n - 2; !hasPlaneLength(points[n - 1], points[0]) && k >= 0; --k) {
            if (hasPlaneLength(points[k], points[k + 1])) {
                return offsetSegment(points[k], points[k + 1], d);
            }
        }
        return offsetSegment(points[n - 1], points[0], d);
    }
    for (int k = 0; k < n - 1; ++k) {
        if (hasPlaneLength(points[k], points[k + 1])) {
            return offsetSegment(points[k], points[k + 1], d);
        }
    }
    return offsetSegment(points[0], points[1], d);
}

}  // namespace

CnvPointArray& cnvOffsetPoints(CnvPointArray& result, double d, int n, const point3d* points, bool closed,
                               double f) {
    OffsetWalk walk(result, d, f);
    if (n < 1) {
        return walk.finish();
    }
    const point3d& firstInput = points[0];
    while (n > 0 && cnvPointsCoincide(points[n - 1], points[0])) {
        --n;
        closed = true;
    }
    if (n < 2) {
        walk.store(firstInput);
        return walk.finish();
    }
    walk.previous = startingSegment(n, points, closed, d);
    for (int j = 0; j + 1 < n; ++j) {
        if (!hasPlaneLength(points[j], points[j + 1])) {
            continue;
        }
        const OffsetSegment current = offsetSegment(points[j], points[j + 1], d);
        walk.join(current, points[j], false);
        walk.previous = current;
    }
    if (!closed) {
        walk.store(walk.previous.b);
        return walk.finish();
    }
    if (hasPlaneLength(points[n - 1], points[0])) {
        walk.join(offsetSegment(points[n - 1], points[0], d), points[n - 1], true);
    }
    walk.store(walk.first());
    return walk.finish();
}
