#include "converter/ring_notches.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "geometry/polyline_geometry.h"

namespace {

// Sides that turn by less than this sine (about 0.6 degrees) run straight on.
constexpr double kStraightSine = 0.01;

// The ring's vertices (without the closing repeat), linked both ways so that any can go at once.
class LinkedRing {
  public:
    LinkedRing(const point3d* points, int count)
        : at(points, points + count),
          next(size_t(count)),
          prev(size_t(count)),
          gone(size_t(count)),
          alive(count) {
        for (int i = 0; i < count; ++i) {
            next[size_t(i)] = (i + 1) % count;
            prev[size_t(i)] = (i + count - 1) % count;
        }
    }

    void remove(int i) {
        next[size_t(prev[size_t(i)])] = next[size_t(i)];
        prev[size_t(next[size_t(i)])] = prev[size_t(i)];
        gone[size_t(i)] = true;
        --alive;
    }

    std::vector<point3d> at;
    std::vector<int> next;
    std::vector<int> prev;
    std::vector<bool> gone;
    int alive;
};

// A step shorter than the converter's tolerance has no direction to turn back from.
bool turnsBack(const point3d& a, const point3d& b, const point3d& c, double reach) {
    const point3d into = point_math::flat(point_math::difference(b, a));
    const point3d onwards = point_math::flat(point_math::difference(c, b));
    const double shorter = std::fmin(point_math::planeLength(into), point_math::planeLength(onwards));
    return point_math::dot(into, onwards) < 0 && shorter <= reach && shorter >= kCnvTolerance;
}

// Where the line through a and b meets the line through c and d, in the plane; false when they do
// not meet.
bool meeting(const point3d& a, const point3d& b, const point3d& c, const point3d& d, point3d& corner) {
    const point3d u = point_math::flat(point_math::difference(b, a));
    const point3d v = point_math::flat(point_math::difference(d, c));
    const double cross = point_math::planeCross(u, v);
    if (cross == 0) {
        return false;
    }
    const double t = point_math::planeCross(point_math::difference(c, a), v) / cross;
    corner = point_math::sum(a, point_math::scaled(u, t));
    corner.z = b.z;
    return std::isfinite(corner.x) && std::isfinite(corner.y);
}

// The line from a through b runs on through c to d, the same way, within reach: a step back along
// one straight side.
bool straightOn(const point3d& a, const point3d& b, const point3d& c, const point3d& d, double reach) {
    const point3d u = point_math::flat(point_math::difference(b, a));
    const point3d v = point_math::flat(point_math::difference(d, c));
    const double lengths = point_math::planeLength(u) * point_math::planeLength(v);
    return point_math::dot(u, v) > 0 && std::fabs(point_math::planeCross(u, v)) <= kStraightSine * lengths &&
           std::fabs(point_math::planeCross(u, point_math::difference(c, a))) <=
               reach * point_math::planeLength(u);
}

// Mends the notch at vertex i; answers a vertex whose neighbourhood changed.
int mend(LinkedRing& ring, int i, double reach) {
    const int before = ring.prev[size_t(i)];
    // The short step runs from p to q, between the longer neighbours a and d: into i, or else out of it.
    int p = before;
    int q = i;
    if (!(point_math::planeDistance(ring.at[size_t(before)], ring.at[size_t(i)]) <= reach)) {
        p = i;
        q = ring.next[size_t(i)];
    }
    const int a = ring.prev[size_t(p)];
    const int d = ring.next[size_t(q)];
    point3d corner;
    if (meeting(ring.at[size_t(a)], ring.at[size_t(p)], ring.at[size_t(q)], ring.at[size_t(d)], corner) &&
        point_math::planeDistance(corner, ring.at[size_t(p)]) <= reach &&
        point_math::planeDistance(corner, ring.at[size_t(q)]) <= reach) {
        ring.at[size_t(p)] = corner;
        ring.remove(q);
        return p;
    }
    if (straightOn(ring.at[size_t(a)], ring.at[size_t(p)], ring.at[size_t(q)], ring.at[size_t(d)], reach)) {
        ring.remove(p);
        ring.remove(q);
        return a;
    }
    ring.remove(i);
    return before;
}

}  // namespace

void cnvMendRingNotches(VCnvPolyline& line, double reach) {
    const int n = line.npts;
    if (n < 5 || !cnvPointsCoincide(line.points[0], line.points[n - 1]) || polygonArea(n, line.points) == 0) {
        return;
    }
    LinkedRing ring(line.points, n - 1);
    std::vector<int> unweighed;
    for (int i = n - 2; i >= 0; --i) {
        unweighed.push_back(i);
    }
    bool mended = false;
    while (!unweighed.empty() && ring.alive > 3) {
        const int i = unweighed.back();
        unweighed.pop_back();
        if (ring.gone[size_t(i)] || !turnsBack(ring.at[size_t(ring.prev[size_t(i)])], ring.at[size_t(i)],
                                               ring.at[size_t(ring.next[size_t(i)])], reach)) {
            continue;
        }
        mended = true;
        const int changed = mend(ring, i, reach);
        for (const int again : {ring.next[size_t(changed)], changed, ring.prev[size_t(changed)]}) {
            unweighed.push_back(again);
        }
    }
    if (!mended || ring.alive < 3) {
        return;
    }
    int start = 0;
    while (ring.gone[size_t(start)]) {
        start = start == 0 ? n - 2 : start - 1;
    }
    auto* points = static_cast<point3d*>(malloc(sizeof(point3d) * size_t(ring.alive + 1)));
    int count = 0;
    int i = start;
    do {
        points[count++] = ring.at[size_t(i)];
        i = ring.next[size_t(i)];
    } while (i != start);
    points[count++] = points[0];
    line.adoptPoints(points, count);
    line.VPolyline::area = 0;
    line.cached_length = 0;
    line.resetExtents();
}
