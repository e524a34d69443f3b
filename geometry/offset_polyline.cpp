// offsetPolyline in three stages:
// 1. Build: every segment shifted by its offset vector; at each corner the shifted segments' crossing,
//    or where they do not meet a mitre (turns up to 90 degrees) or an arc about the input point in
//    6-degree steps (sharper outside turns).
// 2. Repair: trim the ends of an open path that run back across it, drop steps below 0.01 mm, then
//    cut loops out where a result point comes closer than 0.99 |d| to the input, and where an input
//    point comes that close to the result. A closed contour too small for the distance collapses to
//    the centre of its box.
// 3. Relax: nudge every point toward its neighbour until it lies between 0.995 |d| and 2 |d| from
//    the input, widening the lower bound in steps when it cannot.
#include "geometry/offset_polyline.h"

#include "geometry/matrix4.h"
#include "geometry/point_math.h"
#include "geometry/polyline_distance.h"
#include "geometry/polyline_geometry.h"
#include "geometry/polyline_reduction.h"

#include <algorithm>
#include <cmath>

using namespace point_math;

namespace {

constexpr int kInitialRoom = 32768;
constexpr double kOffsetArcStep = 0.10471975511965977;  // 6 degrees
constexpr int kMostArcSteps = 60;
constexpr double kShortestStep = 0.01;
constexpr int kRepairsPerPoint = 10;
constexpr int kMovesPerFactor = 1001;

double planeLength(const point3d& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

double planeDot(const point3d& a, const point3d& b) {
    return a.x * b.x + a.y * b.y;
}

bool allFinite(double d, int n, const point3d* points) {
    bool finite = std::isfinite(d);
    for (int i = 0; i < n && finite; ++i) {
        finite = std::isfinite(points[i].x) && std::isfinite(points[i].y) && std::isfinite(points[i].z);
    }
    return finite;
}

struct ShiftedSegment {
    point3d start, end;
};

class OffsetBuilder {
  public:
    OffsetBuilder(double d, PointList& result) : d_(d), result_(result) {
        const double step = d >= 0 ? kOffsetArcStep : -kOffsetArcStep;
        step_ = Matrix4::identity();
        step_.m[0][0] = step_.m[1][1] = std::cos(step);
        step_.m[0][1] = -std::sin(step);
        step_.m[1][0] = std::sin(step);
    }

    point3d offsetVector(const point3d& a, const point3d& b) const {
        const double l = xyDistance(a, b);
        if (l < kGeometryTolerance) {
            return {};
        }
        return {-(b.y - a.y) * d_ / l, (b.x - a.x) * d_ / l, 0};
    }

    ShiftedSegment shifted(const point3d& a, const point3d& b) const {
        const point3d o = offsetVector(a, b);
        return {{a.x + o.x, a.y + o.y, a.z}, {b.x + o.x, b.y + o.y, b.z}};
    }

    // The join at input corner v from the previous shifted segment to the next one (whose offset
    // vector is o), with the corner's height.
    void corner(const point3d& v, const ShiftedSegment& previous, const ShiftedSegment& next,
                const point3d& o) {
        point3d x;
        if (intersectSegments(flat(previous.start), flat(previous.end), flat(next.start), flat(next.end),
                              x)) {
            append({x.x, x.y, v.z});
            return;
        }
        const point3d u{previous.end.x - v.x, previous.end.y - v.y, 0};
        const double lengths = planeLength(u) * planeLength(o);
        if (lengths <= kGeometryTolerance) {
            return;
        }
        const double uo = planeDot(u, o);
        if (uo > -kGeometryTolerance) {
            const point3d sum{u.x + o.x, u.y + o.y, 0};
            const double halfCosine = std::sqrt((uo / lengths + 1) / 2);
            const double scale = std::fabs(d_) / (halfCosine * planeLength(sum));
            append({v.x + sum.x * scale, v.y + sum.y * scale, v.z});
            return;
        }
        append(previous.end);
        point3d turning = u;
        const double stopCosine = std::cos(kOffsetArcStep) + kGeometryTolerance;
        for (int step = 0; step < kMostArcSteps && planeDot(turning, o) / lengths < stopCosine; ++step) {
            step_.transformPoint(turning, turning);
            append({v.x + turning.x, v.y + turning.y, v.z});
        }
        append(next.start);
    }

    // The list holds exactly its points while it is built; the vector doubles its room when full.
    void append(const point3d& p) {
        result_.points.push_back(p);
        ++result_.count;
    }

  private:
    double d_;
    PointList& result_;
    Matrix4 step_;
};

// Steps 1 to 5: the offset curve before any repair.
void build(double d, int n, const point3d* p, bool closed, PointList& result) {
    OffsetBuilder builder(d, result);
    ShiftedSegment previous = closed ? builder.shifted(p[n - 1], p[0]) : builder.shifted(p[0], p[1]);
    for (int t = 0; t + 1 < n; ++t) {
        if (xyDistance(p[t], p[t + 1]) < kGeometryTolerance) {
            continue;
        }
        const ShiftedSegment next = builder.shifted(p[t], p[t + 1]);
        builder.corner(p[t], previous, next, builder.offsetVector(p[t], p[t + 1]));
        previous = next;
    }
    if (closed) {
        const ShiftedSegment closing = builder.shifted(p[n - 1], p[0]);
        builder.corner(p[n - 1], previous, closing, builder.offsetVector(p[n - 1], p[0]));
        while (result.count > 0 && pointsCoincide(result.points[result.count - 1], result.points[0])) {
            --result.count;
        }
    } else {
        builder.append(previous.end);
    }
}

// Steps 9 and 10: cut loops until neither walk finds a point too close to the other path. A repair
// that does not shorten the list counts as no change, and the repairs of one call are capped, so
// the walks end.
struct Repairs {
    int n;
    const point3d* input;
    const SegmentGrid& inputGrid;
    bool closed;
    double limit;  // D, 0.99 |d|
    double inputLength, resultLength;
    PointList& result;
    int budget;
    bool tooClose = false;
    bool touched = false;  // the last repair changed the list, shorter or not
    // The distance of each result point from the input, as the last walk over the result found
    // them; kept only while nothing has changed the list since.
    std::vector<double> gaps = {};
    bool gapsValid = false;

    bool shortened(int index) {
        const int before = result.count;
        if (budget <= 0) {
            return false;
        }
        --budget;
        touched = removeOffsetLoop(index, result, closed);
        return touched && result.count < before;
    }

    void overResult() {
        double along = 0;
        gaps.clear();
        gapsValid = true;
        for (int i = 0; i < result.count; ++i) {
            along += i < 2 ? 0 : xyDistance(result.points[i - 2], result.points[i - 1]);
            gaps.push_back(inputGrid.distance(along / resultLength, result.points[i], nullptr));
            if (gaps.back() < limit && shortened(i)) {
                i = -1;
                along = 0;
                gaps.clear();
            } else if (gaps.back() < limit && touched) {
                gapsValid = false;
            }
        }
    }

    void overInput() {
        SegmentGrid resultGrid(result.count, result.points.data(), closed, resultLength);
        double along = 0;
        for (int j = 0; j < n; ++j) {
            along += j < 2 ? 0 : xyDistance(input[j - 2], input[j - 1]);
            int nearest = 0;
            if (resultGrid.distance(along / inputLength, input[j], &nearest) >= limit) {
                continue;
            }
            const bool shorter = shortened(nearest);
            if (touched) {
                resultGrid = SegmentGrid(result.count, result.points.data(), closed, resultLength);
                touched = false;
                gapsValid = false;
            }
            tooClose = !shorter;
            if (shorter) {
                j = -1;
                along = 0;
            }
        }
    }
};

// Step 12: each point moves an eighth of the way to its partner until it lies within range, the
// lower bound widening by 0.005 |d| after every 1001 moves down to 0.75 |d|. A point that has
// come to rest on its partner (a move no longer changes it) stays there whatever the bound, so
// the loop ends there instead of measuring the same distance at every remaining factor. A closed
// path is measured whole, so the first distance of a point that the repairs left in place is the
// one their last walk found (firstGaps, one for each point, or empty).
void relax(double d, const SegmentGrid& inputGrid, double resultLength, const std::vector<double>& firstGaps,
           PointList& result) {
    const bool known = int(firstGaps.size()) == result.count;
    std::vector<point3d>& p = result.points;
    if (result.count < 2) {
        return;  // one point has no partner
    }
    double relaxedLength = 0;  // over the points before j, as relaxed
    for (int j = 0; j < result.count; ++j) {
        const double along = j == 0 ? 0 : relaxedLength + xyDistance(p[j - 1], p[j]);
        const point3d& partner = j == 0 ? p[1] : p[j - 1];
        const double r = along / resultLength;
        double factor = 0.995;
        int moves = 0;
        for (bool first = true;; first = false) {
            const double gap = first && known ? firstGaps[j] : inputGrid.distance(r, p[j], nullptr);
            if (std::fabs(factor * d) <= gap && gap <= std::fabs(2 * d)) {
                break;
            }
            if (moves == kMovesPerFactor) {
                if (factor < 0.75) {
                    break;
                }
                factor -= 0.005;
                moves = 0;
                continue;
            }
            const point3d moved = scaled(sum(scaled(p[j], 7), partner), 1.0 / 8);
            if (moved.x == p[j].x && moved.y == p[j].y && moved.z == p[j].z) {
                break;
            }
            p[j] = moved;
            ++moves;
        }
        relaxedLength += j == 0 ? 0 : xyDistance(p[j - 1], p[j]);
    }
}

// Step 7: an end of an open result that lies too close to the input is cut back.
void trimEnds(double d, int n, const point3d* input, double inputLength, double limit, PointList& result) {
    if (result.count == 0) {
        return;
    }
    if (distanceToPolyline(0, result.points[0], n, input, nullptr, false, inputLength) < limit) {
        trimOffsetEnd(false, d, result);
    }
    if (distanceToPolyline(1, result.points[result.count - 1], n, input, nullptr, false, inputLength) <
        limit) {
        trimOffsetEnd(true, d, result);
    }
}

// Step 11: a closed result ends where it starts; one that the repairs left too close to a contour
// no wider and no taller than 2 d becomes the centre of the contour's box.
void closeUp(double d, int n, const point3d* input, bool tooClose, PointList& result) {
    result.points.push_back(result.points[0]);
    ++result.count;
    point3d low, high;
    boundingBox2d(n, input, low, high);
    if (tooClose && 2 * d >= high.x - low.x && 2 * d >= high.y - low.y) {
        result.points.assign(1, {(low.x + high.x) / 2, (low.y + high.y) / 2, input[0].z});
        result.count = 1;
    }
}

}  // namespace

PointList offsetPolyline(double d, int n, const point3d* points, bool closed) {
    PointList result;
    if (n <= 0) {
        return result;
    }
    if (!allFinite(d, n, points)) {
        result.points.assign(points, points + n);
        result.count = n;
        return result;
    }
    result.points.reserve(kInitialRoom);  // room, not points: nothing is written before it is used
    while (n > 1 && pointsCoincide(points[n - 1], points[0])) {
        --n;
        closed = true;
    }
    if (n < 2 || (n == 2 && xyDistance(points[0], points[1]) < kGeometryTolerance)) {
        result.points.assign(points, points + n);
        result.count = n;
        return result;
    }
    build(d, n, points, closed, result);
    const double inputLength = pathLength(n, points, 0, -1);
    const double resultLength = pathLength(result.count, result.points.data(), 0, -1);
    const double limit = std::fabs(0.99 * d);
    if (!closed) {
        trimEnds(d, n, points, inputLength, limit, result);
    }
    removeShortSegments(result.count, result.points.data(), closed, kShortestStep);
    const SegmentGrid inputGrid(n, points, closed, inputLength);
    Repairs repairs{n,
                    points,
                    inputGrid,
                    closed,
                    limit,
                    inputLength,
                    resultLength,
                    result,
                    kRepairsPerPoint * (result.count + n)};
    repairs.overResult();
    repairs.overInput();
    result.points.resize(result.count);
    std::vector<double>& firstGaps = repairs.gaps;
    if (!closed || !repairs.gapsValid) {
        firstGaps.clear();
    }
    if (closed && result.count > 0) {
        closeUp(d, n, points, repairs.tooClose, result);
        if (!firstGaps.empty()) {
            firstGaps.push_back(firstGaps[0]);  // the closing copy of the first point
        }
    }
    relax(d, inputGrid, resultLength, firstGaps, result);
    return result;
}
