// Pair placement: how two copies of one closed outline stand best side by side.
//
// For every turn of the outline (0 to 357 degrees in steps of 3) the turned outline is cut into
// integer rows, each with the x of its leftmost and rightmost crossing. A second copy raised by s
// rows and the same way up clears the first when moved right by D, the largest right[r + s] -
// left[r] over the rows both copies share; turned half a turn about the box centre it pairs row
// r + s with its mirrored row hi - (r - lo) and clears at E, the largest right[r + s] +
// right[hi - (r - lo)]. A candidate's score is its reach less three quarters of the mean
// requirement over the paired rows, so short reaches with evenly fitting rows win; outlines with a
// narrow waist (the middle third clearly narrower than both outer thirds) score half. Ties keep the
// earlier candidate: lower angle, then lower shift, then the same-way-up copy.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "converter/polyline/vpolyline.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/polygon_rows.h"

namespace {

constexpr int kAngleStep = 3;
constexpr int kTurn = 360;
constexpr int kLeastWaistRows = 25;
constexpr double kBandCountBias = 0.1;
constexpr double kWaistFactor = 1.33;
constexpr double kLeastArea = 1e-6;
constexpr double kGap = 1;

struct Rows {
    int lo = 0, hi = 0;
    std::vector<int> left, right;
    int height() const { return hi - lo; }
};

struct Best {
    double score = std::numeric_limits<double>::max();
    int angle = 0;
    double reach = std::numeric_limits<double>::max();
    int shift = 0;
    double centreRow = 0;
    bool halfTurned = false;
};

// The outline moved centre to origin, turned by degrees counter-clockwise, then raised so that its
// lowest point lies on y = 0; lowest gets the y it was raised by (negated).
void turnOutline(const VPolyline& line, const point3d& centre, int degrees, std::vector<point3d>& out,
                 double& lowest) {
    Matrix4 move = Matrix4::identity(), turn = Matrix4::identity(), both;
    move.m[3][0] = -centre.x;
    move.m[3][1] = -centre.y;
    move.m[3][2] = -centre.z;
    const double a = -degrees * kPi / 180;
    turn.m[0][0] = turn.m[1][1] = std::cos(a);
    turn.m[0][1] = -std::sin(a);
    turn.m[1][0] = std::sin(a);
    move.multiply(both, turn);
    lowest = std::numeric_limits<double>::max();
    for (int i = 0; i < line.npts; ++i) {
        both.transformPoint(out[size_t(i)], line.points[i]);
        lowest = std::min(lowest, out[size_t(i)].y);
    }
    for (point3d& p : out) {
        p.y -= lowest;
    }
}

// The middle third of the rows (a tenth trimmed at either end) clearly narrower than both outer
// thirds, measured from the leftmost crossing of all of them.
bool hasWaist(const Rows& rows) {
    const int h = rows.height();
    if (h <= kLeastWaistRows) {
        return false;
    }
    float sums[3] = {0, 0, 0};
    int counts[3] = {0, 0, 0};
    int leftmost = std::numeric_limits<int>::max();
    for (int r = rows.lo + h / 10; r <= rows.hi - h / 10; ++r) {
        const int band = r < rows.lo + h / 3 ? 0 : r < rows.lo + (2 * h) / 3 ? 1 : 2;
        sums[band] += float(rows.right[size_t(r)]);
        ++counts[band];
        leftmost = std::min(leftmost, rows.left[size_t(r)]);
    }
    auto mean = [&](int band) { return sums[band] / (counts[band] + kBandCountBias); };
    const double bound = (mean(1) - leftmost) * kWaistFactor;
    return mean(0) - leftmost > bound && mean(2) - leftmost > bound;
}

// The largest and the mean of need(r) over rows r from lo to last whose partner row r + shift lies
// within the outline; false when no row pairs.
template <class Need>
bool pairRows(const Rows& rows, int last, int shift, Need need, double& largest, double& mean) {
    largest = -std::numeric_limits<double>::max();
    double sum = 0;
    int count = 0;
    for (int r = rows.lo; r <= last; ++r) {
        if (r + shift < rows.lo || r + shift > rows.hi) {
            continue;
        }
        const double value = need(r);
        largest = std::max(largest, value);
        sum += value;
        ++count;
    }
    if (count == 0) {
        return false;
    }
    mean = sum / count;
    return true;
}

double score(double reach, double mean, bool waist) {
    const double value = (4 * reach - 3 * mean) * 0.25;
    return waist ? value * 0.5 : value;
}

void tryShifts(const Rows& rows, int angle, double lowest, Best& best) {
    const bool waist = hasWaist(rows);
    const int w = rows.height() / 3;
    const auto& left = rows.left;
    const auto& right = rows.right;
    for (int s = -w; s <= w; ++s) {
        double reach, mean;
        auto sideBySide = [&](int r) { return double(right[size_t(r + s)] - left[size_t(r)]); };
        if (pairRows(rows, rows.hi, s, sideBySide, reach, mean) && score(reach, mean, waist) < best.score) {
            best = {score(reach, mean, waist), angle, reach, s, best.centreRow, false};
        }
        auto halfTurned = [&](int r) {
            return double(right[size_t(r + s)] + right[size_t(rows.hi - (r - rows.lo))]);
        };
        if (pairRows(rows, rows.hi - 1, s, halfTurned, reach, mean) &&
            score(reach, mean, waist) < best.score) {
            best = {score(reach, mean, waist), angle, reach, s, (rows.lo + rows.hi) * 0.5 + lowest, true};
        }
    }
}

}  // namespace

bool VPolyline::findPairPlacement(point3d& first, point3d& second, double& firstAngle, double& secondAngle) {
    if (npts < 3 || !hasFlag(polyline_flag::closed) || std::fabs(getArea()) < kLeastArea) {
        return false;
    }
    const point3d centre = getCenter();
    std::vector<point3d> turned(static_cast<size_t>(npts));
    Best best;
    for (int angle = 0; angle < kTurn; angle += kAngleStep) {
        double lowest;
        turnOutline(*this, centre, angle, turned, lowest);
        Rows rows;
        polygonRowSpans(npts, turned.data(), rows.lo, rows.hi, rows.left, rows.right);
        tryShifts(rows, angle, lowest, best);
    }
    first = {0, 0, 0};
    firstAngle = best.angle;
    const double rise = best.halfTurned ? 2 * best.centreRow + best.shift : best.shift;
    second = {best.reach + kGap, rise, 0};
    secondAngle = best.halfTurned ? best.angle + 180.0 : best.angle;
    return true;
}
