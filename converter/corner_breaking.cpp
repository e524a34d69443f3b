#include "converter/corner_breaking.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "converter/geometry/polygon_ops.h"
#include "converter/geometry/tolerance.h"
#include "converter/model/list_walk.h"

namespace {

// Sides no longer than this never make their vertex a cut point.
constexpr double kShortSide = 1.0;
// Rotation leaves the closing point doubled; points closer than this are thinned away.
constexpr double kNearPoint = 0.002;

// The turn at v between the sides a = v - u and b = w - v: their plane lengths and the cosine of
// the turn, whose dot product counts z.
struct Turn {
    double la;
    double lb;
    double cosine;
};

Turn turnAt(const point3d& u, const point3d& v, const point3d& w) {
    const double ax = v.x - u.x, ay = v.y - u.y, az = v.z - u.z;
    const double bx = w.x - v.x, by = w.y - v.y, bz = w.z - v.z;
    const double la = std::sqrt(ax * ax + ay * ay);
    const double lb = std::sqrt(bx * bx + by * by);
    return {la, lb, (ax * bx + ay * by + az * bz) / (la * lb)};
}

bool turns(const Turn& turn, double cosineLimit) {
    return std::fabs(turn.cosine) <= cosineLimit;
}

bool sidesHaveDirection(const Turn& turn) {
    return turn.la >= kCnvTolerance && turn.lb >= kCnvTolerance;
}

void closeWithFirst(std::vector<point3d>& work) {
    if (!cnvPointsCoincide(work.front(), work.back())) {
        work.push_back(work.front());
    }
}

// A closed line starts at a corner: at its own first point when that turns (against its own last
// point, so a repeated closing point makes the start straight), else at its first turning vertex.
// Then points nearer than 0.002 go (a rotation doubles the closing point) and the ring is closed
// again. False when no vertex turns.
bool startAtCorner(std::vector<point3d>& work, const point3d& ownLast, double cosineLimit) {
    Turn start = turnAt(ownLast, work[0], work[1]);
    if (!(start.la * start.lb > kCnvTolerance)) {
        start.cosine = 1.0;
    }
    if (!turns(start, cosineLimit)) {
        size_t corner = 0;
        for (size_t i = 1; i + 1 < work.size() && corner == 0; ++i) {
            const Turn turn = turnAt(work[i - 1], work[i], work[i + 1]);
            if (sidesHaveDirection(turn) && turns(turn, cosineLimit)) {
                corner = i;
            }
        }
        if (corner == 0) {
            return false;
        }
        std::rotate(work.begin(), work.begin() + long(corner), work.end());
    }
    int count = int(work.size());
    cnvRemoveNearPoints(count, work.data(), false, kNearPoint);
    work.resize(size_t(count));
    closeWithFirst(work);
    return true;
}

}  // namespace

void VCnvPolyline::breakAtCorners(col_list<VCnvPolyline>& pieces, double cosineLimit) {
    if (npts < 3) {
        return;
    }
    std::vector<point3d> work(points, points + npts);
    if (isClosed()) {
        closeWithFirst(work);
        if (!startAtCorner(work, points[npts - 1], cosineLimit)) {
            return;
        }
    }
    const auto addPiece = [&](size_t from, size_t to) {
        auto* piece = new VCnvPolyline(int(to - from + 1), &work[from]);
        piece->copyAttributes(*this);
        pieces.append(piece);
    };
    size_t start = 0;
    for (size_t i = 1; i + 1 < work.size(); ++i) {
        const Turn turn = turnAt(work[i - 1], work[i], work[i + 1]);
        if (sidesHaveDirection(turn) && (turn.la > kShortSide || turn.lb > kShortSide) &&
            turns(turn, cosineLimit)) {
            addPiece(start, i);
            start = i;
        }
    }
    if (start > 0) {
        addPiece(start, work.size() - 1);
        setPen(0);
    }
}

void cnvBreakPolylines(col_list<VCnvPolyline>& lines) {
    const double cosineLimit = std::cos(0.008726646259971648);
    col_list<VCnvPolyline> broken;
    forEachFromCursor(lines, [&](VCnvPolyline* line) {
        line->breakAtCorners(broken, cosineLimit);
        broken.append(line);
    });
    lines = broken;
    lines.current = lines.first;
    broken.clear();
}
