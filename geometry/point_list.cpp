/*
 * Edits point paths in place of the caller: growing them, nudging vertical moves apart, smoothing
 * corners, joining two paths and cutting off a start. The vector may be longer than the path, so
 * the loops and copies go by count and not by the vector's size. Corner smoothing and joining
 * build a fresh vector and move it in, with count set to its size; the other edits work in the
 * existing buffer. The colour stays as it was throughout.
 */
#include "geometry/point_list.h"

#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"

#include <algorithm>

using namespace point_math;

// A negative n gives an empty list. The vector can be sized from count because count is declared,
// and so initialised, first.
PointList::PointList(int n) : count(std::max(n, 0)), points(count) {}

// The point is copied before the buffer grows: it may be one of the list's own points.
void appendPointGrow(PointList& list, const point3d& p) {
    const point3d copy = p;
    if (list.count >= int(list.points.size())) {
        list.points.resize(list.count + 32);
    }
    list.points[list.count++] = copy;
}

namespace {

constexpr double kPlungeStep = 0.001;  // mm

bool isPlunge(const point3d& p, const point3d& q) {
    return p.x == q.x && p.y == q.y && p.z != q.z;
}

// Moves p one step towards q in x and y, unless q lies within a step of it.
void stepTowards(point3d& p, const point3d& q) {
    // Two points at the same x and y give d = 0, which the test below keeps out of the division.
    const double d = xyDistance(p, q);
    if (d > kPlungeStep) {
        p.x += (q.x - p.x) * kPlungeStep / d;
        p.y += (q.y - p.y) * kPlungeStep / d;
    }
}

}  // namespace

// The forward pass handles a point below or above its predecessor, the backward pass one below or
// above its successor. For (0,0,5), (0,0,0), (10,0,0) the middle point moves to x = 0.001. The
// first point never moves, so a last point straight above or below it gives way instead.
void PointList::separatePlungePoints() {
    for (int i = 1; i + 1 < count; ++i) {
        if (isPlunge(points[i], points[i - 1])) {
            stepTowards(points[i], points[i + 1]);
        }
    }
    for (int i = count - 2; i >= 1; --i) {
        if (isPlunge(points[i], points[i + 1])) {
            stepTowards(points[i], points[i - 1]);
        }
    }
    if (count >= 3 && isPlunge(points[count - 1], points[0])) {
        stepTowards(points[count - 1], points[count - 2]);
    }
}

namespace {

// Four approach points, four nearer the corner and seven on a sharp curve.
constexpr int kMostPointsPerCorner = 15;

// The points that replace one interior vertex V between P and N (see roundCorners).
struct CornerRounding {
    double r;  // curve size
    double s;  // approach spacing
    double cosineLimit;
    int side;

    void round(const point3d& p, const point3d& v, const point3d& n, std::vector<point3d>& out) const {
        const point3d u = difference(v, p), w = difference(n, v);
        const double b = length(u), lw = length(w);
        auto before = [&](double distance) { return sum(v, scaled(u, -distance / b)); };
        auto after = [&](double distance) { return sum(v, scaled(w, distance / lw)); };
        // Points go out in order of travel, from 24 s down to r before V; s is at least r, so 12 s
        // stays ahead of 10 r. The limit of 50 s leaves room for the 24 s that the previous corner
        // may have placed on the same segment.
        addIf(out, b > 50 * s, before(24 * s));
        addIf(out, b > 25 * s, before(12 * s));
        const double cosine = dot(u, w) / (b * lw);
        // The cosine is 1 straight on, 0 at a right angle and -1 on a reversal. A repeated point
        // makes a length 0 and the cosine NaN, but the length tests fail first and V is kept. A
        // side of 0 lets both turns through.
        if (b >= 3 * r && lw >= 3 * r && cosine < cosineLimit && side * planeCross(u, w) >= 0) {
            addIf(out, b > 20 * r, before(10 * r));
            addIf(out, b > 12 * r, before(6 * r));
            curve(before(2.5 * r), before(r), after(r), after(2.5 * r), cosine < 0, out);
            addIf(out, lw > 12 * r, after(6 * r));
            addIf(out, lw > 20 * r, after(10 * r));
        } else {
            out.push_back(v);
        }
        addIf(out, lw > 25 * s, after(12 * s));
        addIf(out, lw > 50 * s, after(24 * s));
    }

    static void addIf(std::vector<point3d>& out, bool wanted, const point3d& p) {
        if (wanted) {
            out.push_back(p);
        }
    }

    // From A on the incoming segment through the quarter points of Pin-Pout to B on the outgoing
    // one; a turn of more than 90 degrees gets a middle point pushed out a little.
    static void curve(const point3d& a, const point3d& in, const point3d& out_, const point3d& b, bool sharp,
                      std::vector<point3d>& out) {
        // With r = 1, V at the origin and a turn from +x to +y, Pin is (-1, 0) and Pout (0, 1), so
        // q1 is (-0.75, 0.25) and q2 (-0.25, 0.75).
        const point3d q1 = scaled(sum(scaled(in, 3), out_), 0.25);
        const point3d q2 = scaled(sum(in, scaled(out_, 3)), 0.25);
        out.push_back(a);
        out.push_back(scaled(sum(sum(a, in), q1), 1.0 / 3));
        out.push_back(q1);
        if (sharp) {
            const point3d middle = scaled(sum(q1, q2), 0.5);
            out.push_back(sum(middle, sum(scaled(difference(q1, a), 0.02), scaled(difference(q2, b), 0.02))));
        }
        out.push_back(q2);
        out.push_back(scaled(sum(sum(q2, out_), b), 1.0 / 3));
        out.push_back(b);
    }
};

}  // namespace

void PointList::roundCorners(double size, double cosineLimit, int side) {
    if (size < kGeometryTolerance || count < 2) {
        return;
    }
    const double r = std::min(size, 2.0);
    // The curve size is capped at 2 while the approach spacing never falls below 1: a size of 0.5
    // gives r = 0.5 and s = 1.
    const CornerRounding rounding{r, std::max(r, 1.0), cosineLimit, side};
    std::vector<point3d> rounded;
    rounded.reserve(size_t(kMostPointsPerCorner) * (count - 2) + 2);
    rounded.push_back(points[0]);
    for (int i = 1; i + 1 < count; ++i) {
        rounding.round(points[i - 1], points[i], points[i + 1], rounded);
    }
    rounded.push_back(points[count - 1]);
    count = int(rounded.size());
    points = std::move(rounded);
}

bool PointList::joinNearestEnds(const PointList& other, double maxDistance) {
    if (count < 1 || other.count < 1) {
        return false;
    }
    const point3d& start = points[0];
    const point3d& end = points[count - 1];
    const point3d& otherStart = other.points[0];
    const point3d& otherEnd = other.points[other.count - 1];
    // (this reversed, other reversed) for: end-start, end-end, start-start, start-end.
    const double gaps[4] = {distance(end, otherStart), distance(end, otherEnd), distance(start, otherStart),
                            distance(start, otherEnd)};
    // On a tie the first entry wins, so the pairing that needs no reversal is preferred.
    const int nearest = int(std::min_element(gaps, gaps + 4) - gaps);
    // Written as a negation so that a NaN gap also refuses the join.
    if (!(gaps[nearest] <= maxDistance)) {
        return false;
    }
    std::vector<point3d> mine(points.begin(), points.begin() + count);
    std::vector<point3d> theirs(other.points.begin(), other.points.begin() + other.count);
    // Reversing brings the chosen end of this list to the back and that of the other to the front,
    // ready for appending.
    if (nearest >= 2) {
        std::reverse(mine.begin(), mine.end());
    }
    if (nearest == 1 || nearest == 3) {
        std::reverse(theirs.begin(), theirs.end());
    }
    const bool shared = pointsCoincide(mine.back(), theirs.front());
    mine.insert(mine.end(), theirs.begin() + (shared ? 1 : 0), theirs.end());
    count = int(mine.size());
    points = std::move(mine);
    return true;
}

void PointList::trimStart(double length) {
    constexpr double kTiny = 0.000001;
    if (count < 2 || length <= kTiny) {
        return;
    }
    int end = 1;  // the segment end-1 -> end reaching the length, or the last one
    double walked = distance(points[0], points[1]);
    while (walked < length && end < count - 1) {
        ++end;
        walked += distance(points[size_t(end - 1)], points[size_t(end)]);
    }
    // For points at x = 0, 3, 10 and a length of 5, walked is 10 and segment 7, so t = 2/7 and the
    // path begins at x = 5. The new start overwrites the vertex before it. When the length exceeds
    // the path, first stays on the last point.
    const point3d& from = points[size_t(end - 1)];
    const point3d& to = points[size_t(end)];
    const double segment = distance(from, to);
    int first = end;
    if (walked - length > kTiny && segment > kTiny) {
        const double t = (length - (walked - segment)) / segment;
        points[size_t(end - 1)] = sum(from, scaled(difference(to, from), t));
        first = end - 1;
    }
    std::copy(points.begin() + first, points.begin() + count, points.begin());
    count -= first;
}
