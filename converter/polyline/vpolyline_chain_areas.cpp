// The area between one chain of a closed outline and an edge of its box. Which chain follows from
// the point order: from the extreme vertex at the low end of the axis to the one at the high end.
#include <cmath>

#include "converter/polyline/vpolyline.h"

namespace {

// along is the axis the chain runs along, across the one the box edge (at base) stands on.
// Twice the trapezoid between each segment of the chain and the edge, counted positively.
double chainArea(const VPolyline& line, double base, double point3d::*along, double point3d::*across) {
    const point3d* p = line.points;
    const int n = line.npts;
    int lowest = 0, highest = 0;
    for (int k = 1; k < n; ++k) {
        if (p[k].*along < p[lowest].*along) {
            lowest = k;
        }
        if (p[k].*along > p[highest].*along) {
            highest = k;
        }
    }
    auto term = [&](const point3d& a, const point3d& b) {
        return std::fabs((b.*along - a.*along) * (a.*across + b.*across - 2 * base));
    };
    double sum = 0;
    if (lowest < highest) {
        for (int k = lowest + 1; k <= highest; ++k) {
            sum += term(p[k - 1], p[k]);
        }
    } else {
        sum += term(p[n - 1], p[0]);
        for (int k = 1; k <= highest; ++k) {
            sum += term(p[k - 1], p[k]);
        }
        for (int k = lowest + 1; k < n; ++k) {
            sum += term(p[k - 1], p[k]);
        }
    }
    return sum / 2;
}

}  // namespace

double VPolyline::chainAreaToBottom() {
    point3d low, high;
    if (!hasFlag(polyline_flag::closed) || !getExtents(low, high, false)) {
        return 0;
    }
    return chainArea(*this, low.y, &point3d::x, &point3d::y);
}

double VPolyline::chainAreaToLeft() {
    point3d low, high;
    if (!hasFlag(polyline_flag::closed) || !getExtents(low, high, false)) {
        return 0;
    }
    return chainArea(*this, low.x, &point3d::y, &point3d::x);
}
