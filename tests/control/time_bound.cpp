#include "tests/control/time_bound.h"

#include <algorithm>
#include <cmath>

namespace shapes {

namespace {

struct Piece {
    double length = 0;
    double cap = 0;       // mm/s
    double speedUp = 0;   // mm/s^2 along the piece
    double slowDown = 0;  // mm/s^2 along the piece
    double entry = 0;     // mm/s, after the passes
    double exit = 0;
};

double axisOf(const point3d& d, int k) {
    return k == 0 ? d.x : k == 1 ? d.y : d.z;
}

// The radius of the circle through a, b and c; none (HUGE_VAL) when they lie on a line.
double circumradius(const point3d& a, const point3d& b, const point3d& c) {
    const double ab = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
    const double bc = std::hypot(c.x - b.x, c.y - b.y, c.z - b.z);
    const double ca = std::hypot(a.x - c.x, a.y - c.y, a.z - c.z);
    const double s = (ab + bc + ca) / 2;
    const double area = std::sqrt(std::max(0.0, s * (s - ab) * (s - bc) * (s - ca)));
    return area > 0 ? ab * bc * ca / (4 * area) : HUGE_VAL;
}

// The least time over a piece from entry to exit speed, at most at its cap.
double pieceSeconds(const Piece& p) {
    const double a = p.speedUp, d = p.slowDown, v0 = p.entry, v1 = p.exit;
    const double ramps = (p.cap * p.cap - v0 * v0) / (2 * a) + (p.cap * p.cap - v1 * v1) / (2 * d);
    if (ramps <= p.length) {
        return (p.cap - v0) / a + (p.cap - v1) / d + (p.length - ramps) / p.cap;
    }
    const double peak = std::sqrt((2 * a * d * p.length + d * v0 * v0 + a * v1 * v1) / (a + d));
    return (peak - v0) / a + (peak - v1) / d;
}

}  // namespace

double leastSeconds(const QorControl& c, const std::vector<point3d>& points, double feed, bool curve) {
    std::vector<Piece> pieces;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const point3d d{points[i + 1].x - points[i].x, points[i + 1].y - points[i].y,
                        points[i + 1].z - points[i].z};
        Piece p;
        p.length = std::hypot(d.x, d.y, d.z);
        if (!(p.length > 0)) {
            continue;
        }
        p.cap = feed;
        p.speedUp = p.slowDown = HUGE_VAL;
        for (int k = 0; k < 3; ++k) {
            const QorControlAxis& axis = *c.axes[k];
            const double share = std::fabs(axisOf(d, k)) / p.length;
            if (share > 0 && axis.enabled) {
                p.cap = std::min(p.cap, axis.maxSpeed / share);
                p.speedUp = std::min(p.speedUp, axis.maxAcceleration / share);
                p.slowDown = std::min(p.slowDown, axis.maxDeceleration / share);
            }
        }
        if (curve) {
            const double bend = std::min(c.axes[kAxisX]->maxAcceleration, c.axes[kAxisY]->maxAcceleration);
            for (size_t j : {i, i + 1}) {
                if (j >= 1 && j + 1 < points.size()) {
                    p.cap = std::min(p.cap,
                                     std::sqrt(bend * circumradius(points[j - 1], points[j], points[j + 1])));
                }
            }
        }
        pieces.push_back(p);
    }
    // Corners at full speed: a joint is as fast as both pieces allow and the ramps reach.
    double v = 0;
    for (Piece& p : pieces) {
        p.entry = std::min(v, p.cap);
        v = std::min(p.cap, std::sqrt(p.entry * p.entry + 2 * p.speedUp * p.length));
        p.exit = v;
    }
    v = 0;
    for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
        p->exit = std::min(p->exit, v);
        v = std::min(p->entry, std::sqrt(v * v + 2 * p->slowDown * p->length));
        p->entry = v;
    }
    double seconds = 0;
    for (const Piece& p : pieces) {
        seconds += pieceSeconds(p);
    }
    return seconds;
}

}  // namespace shapes
