/*
 * Joins, clips and searches point runs. The join builds a fresh block from two runs and swaps it
 * into the first. The clip walks a polyline once, asking a region whether each point lies inside,
 * and collects the points of each stay in an open piece that passes to the caller's list on
 * leaving. The rectangle search works on a cleaned copy of the outline and tries grid corners
 * against it by brute force.
 */
#include "converter/geometry/region_ops.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "converter/geometry/point_math.h"
#include "converter/geometry/polygon_ops.h"
#include "converter/geometry/segments.h"
#include "converter/geometry/tolerance.h"
#include "geometry/polyline_geometry.h"

namespace {

// The order of the ends compared, and so which wins a tie.
enum class EndPair { firstFirst, lastFirst, firstLast, lastLast };

// Comes from calloc because the block ends up in a run's points, which the join releases with
// free.
point3d* allocatePoints(int count) {
    return static_cast<point3d*>(calloc(size_t(count), sizeof(point3d)));
}

// Writes count points of source from index from on, forward or backward, at out; returns the end.
point3d* copyRun(point3d* out, const point3d* source, int from, int count, bool backward) {
    for (int k = 0; k < count; ++k) {
        *out++ = source[backward ? from - k : from + k];
    }
    return out;
}

}  // namespace

bool cnvJoinAtNearestEnds(CnvPointArray& a, const CnvPointArray& b, double tolerance) {
    const int nA = a.count, nB = b.count;
    if (nA < 2 || nB < 2) {
        return false;
    }
    const point3d &aFirst = a.points[0], &aLast = a.points[nA - 1];
    const point3d &bFirst = b.points[0], &bLast = b.points[nB - 1];
    const double distances[] = {point_math::distance(aFirst, bFirst), point_math::distance(aLast, bFirst),
                                point_math::distance(aFirst, bLast), point_math::distance(aLast, bLast)};
    int nearest = 0;
    for (int k = 1; k < 4; ++k) {
        if (distances[k] < distances[nearest]) {
            nearest = k;
        }
    }
    // The added margin lets ends that coincide within rounding join even at a tolerance of 0.
    if (distances[nearest] > tolerance + kCnvTolerance) {
        return false;
    }
    // Coinciding ends drop one point, taken from the run that is written second: runs of 3 and 4
    // points then give 6, while a bridged gap gives 7.
    const int shared = distances[nearest] <= kCnvTolerance ? 1 : 0;
    point3d* joined = allocatePoints(nA + nB);
    point3d* out = joined;
    switch (EndPair(nearest)) {
        // The run a is written backwards so that its first point comes next to b's first; the
        // result starts at a's old last point.
        case EndPair::firstFirst:
            out = copyRun(out, a.points, nA - 1, nA, true);
            copyRun(out, b.points, shared, nB - shared, false);
            break;
        case EndPair::lastFirst:
            out = copyRun(out, a.points, 0, nA, false);
            copyRun(out, b.points, shared, nB - shared, false);
            break;
        // Here b leads, and both runs keep their direction.
        case EndPair::firstLast:
            out = copyRun(out, b.points, 0, nB, false);
            copyRun(out, a.points, shared, nA - shared, false);
            break;
        // Here b leads and a follows backwards, starting one point before its last when that point
        // is shared.
        case EndPair::lastLast:
            out = copyRun(out, b.points, 0, nB, false);
            copyRun(out, a.points, nA - 1 - shared, nA - shared, true);
            break;
    }
    // Freed only after the copying, since the runs above are read from this block.
    free(a.points);
    a.points = joined;
    a.count = nA + nB - shared;
    return true;
}

namespace {

// Holds only references to the caller's polygon and rectangle, so it must not outlive them.
struct Region {
    const CnvPointArray& polygon;
    const point3d* rect;

    bool holds(const point3d& p) const {
        return cnvPointInRect(p, rect) && pointInPolygon(p, polygon.count, polygon.points);
    }

    // Where the step from before to after meets the outline; after itself when it does not.
    point3d borderPoint(const point3d& before, const point3d& after) const {
        const point3d step[] = {before, after};
        // Preset because the crossing test writes the point only when it finds a meeting.
        point3d meeting = after;
        cnvPolylinesCross(2, step, polygon.count, polygon.points, meeting);
        return meeting;
    }
};

// A piece being filled: room for two points per input point, count set when it is handed over.
class OpenPiece {
  public:
    explicit OpenPiece(int room) : room_(room) {}
    // Deletes only a piece that was never handed over; the list's pieces are out of reach here.
    ~OpenPiece() { delete piece_; }

    void add(const point3d& p) {
        // The run is created on the first point, so a polyline that never enters the region
        // allocates none.
        if (!piece_) {
            piece_ = new CnvPointArray(room_);
            filled_ = 0;
        }
        piece_->points[filled_++] = p;
    }

    // Passes ownership to the list and forgets the piece, so the next point starts a new one.
    // Without an open piece it does nothing, which lets the clip call it unconditionally at the
    // end.
    void handOver(col_list<CnvPointArray>& pieces) {
        if (piece_) {
            piece_->count = filled_;
            pieces.append(piece_);
            piece_ = nullptr;
        }
    }

  private:
    int room_;
    CnvPointArray* piece_ = nullptr;
    int filled_ = 0;
};

// Strict comparisons: boxes that merely touch are not apart, in line with the region counting the
// rectangle's borders as inside.
bool boxesApart(const point3d* rect, const point3d& low, const point3d& high) {
    return rect[0].x > high.x || rect[0].y > high.y || low.x > rect[1].x || low.y > rect[1].y;
}

}  // namespace

void cnvClipToRegion(const CnvPointArray& polygon, const point3d* rect, const point3d* points, int n,
                     col_list<CnvPointArray>& pieces) {
    if (n <= 0) {
        return;
    }
    point3d low, high;
    boundingBox2d(n, points, low, high);
    if (boxesApart(rect, low, high)) {
        return;
    }
    const Region region{polygon, rect};
    // The start adds one point and each later step at most two, so 2n - 1 is the most that could
    // be written.
    OpenPiece piece(2 * n);
    bool wasInside = region.holds(points[0]);
    if (wasInside) {
        piece.add(points[0]);
    }
    for (int i = 1; i < n; ++i) {
        const bool inside = region.holds(points[i]);
        if (wasInside && inside) {
            piece.add(points[i]);
        } else if (wasInside) {
            // The border point has to go in before the hand-over, as it is the piece's last point.
            piece.add(region.borderPoint(points[i - 1], points[i]));
            piece.handOver(pieces);
        } else if (inside) {
            piece.add(region.borderPoint(points[i - 1], points[i]));
            piece.add(points[i]);
        }
        wasInside = inside;
    }
    // A polyline that ends inside still has its last piece open.
    piece.handOver(pieces);
}

namespace {

constexpr double kGridStep = 10;
// Used both as the spike length and as the smallest distance by which a dropped point must shift
// the line to be kept.
constexpr double kFilterLength = 10;
// The squared cosine of 20 degrees: between segments of at least the minimum distance, sharper
// turns keep their corner.
constexpr double kSimplifyCosineLimit = 0.8830222216;
constexpr double kSimplifyMaxLength = 1e12;

}  // namespace

bool cnvLargestInnerRect(const point3d* points, int n, point3d* rect) {
    if (n <= 0) {
        return false;
    }
    // A copy, because the clean-ups compact their array in place and the caller's points are
    // const.
    std::vector<point3d> outline(points, points + n);
    int count = n;
    if (n > 2) {
        cnvLowPassFilter(count, outline.data(), kFilterLength, true);
        if (count == 0) {
            return false;
        }
        cnvSimplifyPoints(count, outline.data(), kFilterLength, kSimplifyCosineLimit, kSimplifyMaxLength);
        if (count == 0) {
            return false;
        }
    }
    point3d low, high;
    boundingBox2d(count, outline.data(), low, high);
    if (cnvPointsCoincide(low, high)) {
        return false;
    }
    // For each lower-left corner the candidates come largest first, so the first that fits is the
    // corner's best; only candidates larger than the best so far are tested at all.
    double best = 0;
    // With a box from 0 to 35 in x, x0 takes 0, 10, 20, 30 and x1 takes 35, 25, 15, 5 while it
    // stays above x0. The two grids need not line up.
    for (double x0 = low.x; x0 < high.x; x0 += kGridStep) {
        for (double y0 = low.y; y0 < high.y; y0 += kGridStep) {
            bool found = false;
            for (double x1 = high.x; x1 > x0 && !found; x1 -= kGridStep) {
                for (double y1 = high.y; y1 > y0 && !found; y1 -= kGridStep) {
                    const double area = (x1 - x0) * (y1 - y0);
                    // The cheap area comparison comes first to spare the polygon test. It is
                    // strict, so of equal areas the one found earlier stays.
                    if (area > best && cnvRectInsidePolygon(x0, y0, x1, y1, outline.data(), count)) {
                        rect[0] = {x0, y0, 0};
                        rect[1] = {x1, y1, 0};
                        best = area;
                        // Ends both inner loops through their conditions; the search goes on with
                        // the next lower-left corner.
                        found = true;
                    }
                }
            }
        }
    }
    return true;
}
