#include "geometry/polyline_distance.h"

#include "geometry/offset_polyline.h"
#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

using namespace point_math;

DistanceWindow distanceWindow(double r, int n, const point3d* points, bool closed, double length) {
    DistanceWindow window{1, n};
    double budget = length / 3;
    if (!closed && r < 0.4) {
        while (window.last > 1 && planeDistance(points[window.last - 2], points[window.last - 1]) <= budget) {
            budget -= planeDistance(points[window.last - 2], points[window.last - 1]);
            --window.last;
        }
    } else if (!closed && r > 0.6) {
        while (window.first < n && planeDistance(points[window.first - 1], points[window.first]) <= budget) {
            budget -= planeDistance(points[window.first - 1], points[window.first]);
            ++window.first;
        }
    }
    return window;
}

NearestCandidate::NearestCandidate(const point3d& p, const point3d* points)
    : p_(p),
      points_(points),
      start_(planeDistance(p, points[0])),
      best_(std::numeric_limits<double>::infinity()) {}

void NearestCandidate::offer(double distance, long order, int index) {
    if (distance < best_ || (distance == best_ && order < order_)) {
        best_ = distance;
        order_ = order;
        index_ = index;
    }
}

void NearestCandidate::offerPoint(int i) {
    offer(planeDistance(p_, points_[i]), 2L * i, i);
}

namespace {

// The foot of P on the segment, when it falls strictly between the ends.
bool footBetween(const point3d& p, const point3d& a, const point3d& b, point3d& foot) {
    double t = 0;
    closestPointOnSegment(foot, p, a, b, &t);
    return t > 0 && t < 1;
}

}  // namespace

void NearestCandidate::offerSegment(int i) {
    point3d foot;
    if (footBetween(p_, points_[i - 1], points_[i], foot)) {
        offer(planeDistance(p_, foot), 2L * i + 1, i);
    }
}

void NearestCandidate::offerClosing(int n) {
    point3d foot;
    if (footBetween(p_, points_[0], points_[n - 1], foot)) {
        offer(planeDistance(p_, foot), 2L * n + 1, n - 1);
    }
}

double NearestCandidate::bound() const {
    return std::min(best_, start_);
}

double NearestCandidate::result(int* nearest) const {
    const bool beaten = best_ < start_;
    if (nearest) {
        *nearest = beaten ? index_ : 0;
    }
    return beaten ? best_ : start_;
}

namespace {

constexpr int kFewestForGrid = 48;
constexpr int kMostCellsAcross = 1024;

}  // namespace

SegmentGrid::SegmentGrid(int n, const point3d* points, bool closed, double length)
    : n_(n),
      points_(points),
      closed_(closed),
      length_(length),
      nearStart_(distanceWindow(0, n, points, closed, length)),
      nearEnd_(distanceWindow(1, n, points, closed, length)),
      whole_{1, n} {
    if (n < kFewestForGrid) {
        return;
    }
    point3d low, high;
    boundingBox2d(n, points, low, high);
    const double width = high.x - low.x, height = high.y - low.y;
    const int segments = closed ? n : n - 1;
    cell_ = std::max(std::sqrt(width * height / segments), std::max(width, height) / kMostCellsAcross);
    if (!(cell_ > 0) || !std::isfinite(cell_)) {
        return;  // all points on one x-y spot: the scan is as quick
    }
    x0_ = low.x, y0_ = low.y;
    columns_ = std::min(int(width / cell_) + 1, kMostCellsAcross + 1);
    rows_ = std::min(int(height / cell_) + 1, kMostCellsAcross + 1);
    cellStart_.assign(size_t(columns_) * rows_ + 1, 0);
    for (bool count : {true, false}) {
        for (int i = 1; i < n; ++i) {
            addSegment(i, points[i - 1], points[i], count);
        }
        if (closed) {
            addSegment(n, points[0], points[n - 1], count);
        }
        if (count) {
            for (size_t c = 1; c < cellStart_.size(); ++c) {
                cellStart_[c] += cellStart_[c - 1];
            }
            entries_.resize(cellStart_.back());
        }
    }
}

int SegmentGrid::column(double x) const {
    return std::clamp(int(std::floor((x - x0_) / cell_)), 0, columns_ - 1);
}

int SegmentGrid::row(double y) const {
    return std::clamp(int(std::floor((y - y0_) / cell_)), 0, rows_ - 1);
}

// Registers the segment in every cell it passes through, with a small margin so that rounding at
// cell borders never leaves one out. The counting pass counts into each cell's mark, which the
// sums then turn into the cell's end; the filling pass takes the marks back down to the starts.
void SegmentGrid::addSegment(int segment, const point3d& a, const point3d& b, bool count) {
    const double margin = cell_ * 1e-9;
    const double low = std::min(a.y, b.y) - margin, high = std::max(a.y, b.y) + margin;
    for (int r = row(low); r <= row(high); ++r) {
        double xLow = std::min(a.x, b.x), xHigh = std::max(a.x, b.x);
        if (b.y != a.y) {
            const double bandLow = std::max(low, y0_ + r * cell_ - margin);
            const double bandHigh = std::min(high, y0_ + (r + 1) * cell_ + margin);
            const double t0 = std::clamp((bandLow - a.y) / (b.y - a.y), 0.0, 1.0);
            const double t1 = std::clamp((bandHigh - a.y) / (b.y - a.y), 0.0, 1.0);
            xLow = std::min(a.x + t0 * (b.x - a.x), a.x + t1 * (b.x - a.x));
            xHigh = std::max(a.x + t0 * (b.x - a.x), a.x + t1 * (b.x - a.x));
        }
        for (int c = column(xLow - margin); c <= column(xHigh + margin); ++c) {
            const size_t index = size_t(r) * columns_ + c;
            if (count) {
                ++cellStart_[index];
            } else {
                entries_[--cellStart_[index]] = segment;
            }
        }
    }
}

void SegmentGrid::visit(int cx, int cy, const DistanceWindow& window, NearestCandidate& nearest) const {
    const size_t index = size_t(cy) * columns_ + cx;
    for (int k = cellStart_[index]; k < cellStart_[index + 1]; ++k) {
        const int segment = entries_[k];
        if (segment == n_) {
            nearest.offerClosing(n_);
        } else if (segment >= window.first && segment < window.last) {
            nearest.offerPoint(segment);
            nearest.offerSegment(segment);
        }
    }
}

// Rings of cells round P's cell, nearest first, until the next ring lies beyond the best found.
double SegmentGrid::distance(double r, const point3d& p, int* nearest) const {
    const DistanceWindow& window = closed_ ? whole_ : r < 0.4 ? nearStart_ : r > 0.6 ? nearEnd_ : whole_;
    NearestCandidate candidate(p, points_);
    if (columns_ == 0) {
        return distanceToPolyline(r, p, n_, points_, nearest, closed_, length_);
    }
    const int cx = column(p.x), cy = row(p.y);
    const int rings = std::max(columns_, rows_);
    for (int ring = 0; ring < rings; ++ring) {
        for (int y = std::max(cy - ring, 0); y <= std::min(cy + ring, rows_ - 1); ++y) {
            const bool edgeRow = y == cy - ring || y == cy + ring;
            const int step = edgeRow ? 1 : 2 * ring;
            for (int x = cx - ring; x <= cx + ring; x += std::max(step, 1)) {
                if (x >= 0 && x < columns_) {
                    visit(x, y, window, candidate);
                }
            }
        }
        if (ring * cell_ > candidate.bound()) {
            break;
        }
    }
    return candidate.result(nearest);
}
