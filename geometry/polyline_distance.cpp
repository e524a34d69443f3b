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
        while (window.last > 1 && xyDistance(points[window.last - 2], points[window.last - 1]) <= budget) {
            budget -= xyDistance(points[window.last - 2], points[window.last - 1]);
            --window.last;
        }
    } else if (!closed && r > 0.6) {
        while (window.first < n && xyDistance(points[window.first - 1], points[window.first]) <= budget) {
            budget -= xyDistance(points[window.first - 1], points[window.first]);
            ++window.first;
        }
    }
    return window;
}

NearestCandidate::NearestCandidate(const point3d& p, const point3d* points)
    : p_(p),
      points_(points),
      start_(xyDistance(p, points[0])),
      best_(std::numeric_limits<double>::infinity()) {}

void NearestCandidate::offer(double distance, long order, int index) {
    if (distance < best_ || (distance == best_ && order < order_)) {
        best_ = distance;
        order_ = order;
        index_ = index;
    }
}

void NearestCandidate::offerPoint(int i) {
    offer(xyDistance(p_, points_[i]), 2L * i, i);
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
        offer(xyDistance(p_, foot), 2L * i + 1, i);
    }
}

void NearestCandidate::offerClosing(int n) {
    point3d foot;
    if (footBetween(p_, points_[0], points_[n - 1], foot)) {
        offer(xyDistance(p_, foot), 2L * n + 1, n - 1);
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
    boxes_.resize(4 * size_t(n + 1));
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
    double* box = &boxes_[4 * size_t(segment)];
    if (count) {
        box[0] = std::min(a.x, b.x), box[1] = std::min(a.y, b.y);
        box[2] = std::max(a.x, b.x), box[3] = std::max(a.y, b.y);
    }
    const double margin = cell_ * 1e-9;
    const int firstRow = row(box[1] - margin), lastRow = row(box[3] + margin);
    for (int r = firstRow; r <= lastRow; ++r) {
        double xLow = box[0], xHigh = box[2];
        if (firstRow != lastRow && b.y != a.y) {  // only the part of the segment within this row's band
            const double bandLow = std::max(box[1], y0_ + r * cell_) - margin;
            const double bandHigh = std::min(box[3], y0_ + (r + 1) * cell_) + margin;
            const double t0 = std::clamp((bandLow - a.y) / (b.y - a.y), 0.0, 1.0);
            const double t1 = std::clamp((bandHigh - a.y) / (b.y - a.y), 0.0, 1.0);
            xLow = std::min(a.x + t0 * (b.x - a.x), a.x + t1 * (b.x - a.x));
            xHigh = std::max(a.x + t0 * (b.x - a.x), a.x + t1 * (b.x - a.x));
        }
        const size_t rowStart = size_t(r) * columns_;
        for (int c = column(xLow - margin), last = column(xHigh + margin); c <= last; ++c) {
            if (count) {
                ++cellStart_[rowStart + c];
            } else {
                entries_[--cellStart_[rowStart + c]] = segment;
            }
        }
    }
}

bool SegmentGrid::boxBeyond(int segment, const point3d& p, double bound) const {
    const double* box = &boxes_[4 * size_t(segment)];
    const double dx = std::max(box[0] - p.x, p.x - box[2]);
    const double dy = std::max(box[1] - p.y, p.y - box[3]);
    const double squared = (dx > 0 ? dx * dx : 0) + (dy > 0 ? dy * dy : 0);
    // A little slack keeps rounding from leaving out a candidate at exactly the bound.
    return squared > bound * bound * (1 + 1e-9) + 1e-18;
}

void SegmentGrid::visit(int cx, int cy, const point3d& p, const DistanceWindow& window,
                        NearestCandidate& nearest) const {
    const size_t index = size_t(cy) * columns_ + cx;
    for (int k = cellStart_[index]; k < cellStart_[index + 1]; ++k) {
        const int segment = entries_[k];
        if (boxBeyond(segment, p, nearest.bound())) {
            continue;
        }
        if (segment == n_) {
            nearest.offerClosing(n_);
        } else if (segment >= window.first && segment < window.last) {
            nearest.offerPoint(segment);
            nearest.offerSegment(segment);
        }
    }
}

bool SegmentGrid::cellBeyond(int x, int y, const point3d& p, double bound) const {
    const double left = x0_ + x * cell_, bottom = y0_ + y * cell_;
    const double dx = std::max(left - p.x, p.x - (left + cell_));
    const double dy = std::max(bottom - p.y, p.y - (bottom + cell_));
    const double reach = bound + 2e-9 * cell_;  // segments stand out of their cells by the margin
    return (dx > 0 ? dx * dx : 0) + (dy > 0 ? dy * dy : 0) > reach * reach * (1 + 1e-9);
}

// Rings of cells round P's cell, nearest first, passing over the cells that lie beyond the best
// found so far, until the next ring lies wholly beyond it.
double SegmentGrid::distance(double r, const point3d& p, int* nearest) const {
    const DistanceWindow& window = closed_ ? whole_ : r < 0.4 ? nearStart_ : r > 0.6 ? nearEnd_ : whole_;
    if (columns_ == 0) {
        return distanceToPolyline(r, p, n_, points_, nearest, closed_, length_);
    }
    NearestCandidate candidate(p, points_);
    auto consider = [&](int x, int y) {
        if (x >= 0 && x < columns_ && !cellBeyond(x, y, p, candidate.bound())) {
            visit(x, y, p, window, candidate);
        }
    };
    const int cx = column(p.x), cy = row(p.y);
    // Ring r lies outside the block of cells within r - 1 of P's cell, so no nearer than that
    // block's edge; P's cell is clamped into the grid, so P may lie outside the block, and then
    // this gives nothing.
    auto ringReach = [&](int ring) {
        const double left = x0_ + (cx - ring + 1) * cell_, bottom = y0_ + (cy - ring + 1) * cell_;
        const double right = x0_ + (cx + ring) * cell_, top = y0_ + (cy + ring) * cell_;
        return std::min({p.x - left, right - p.x, p.y - bottom, top - p.y}) - 2e-9 * cell_;
    };
    const int rings = std::max(columns_, rows_);
    for (int ring = 0; ring < rings && !(ring > 0 && ringReach(ring) > candidate.bound()); ++ring) {
        for (int y = std::max(cy - ring, 0); y <= std::min(cy + ring, rows_ - 1); ++y) {
            if (y == cy - ring || y == cy + ring) {
                for (int x = cx - ring; x <= cx + ring; ++x) {
                    consider(x, y);
                }
            } else {
                consider(cx - ring, y);
                consider(cx + ring, y);
            }
        }
    }
    return candidate.result(nearest);
}
