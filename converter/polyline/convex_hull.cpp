#include "converter/polyline/convex_hull.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "converter/geometry/tolerance.h"
#include "persistence/col_array.h"

namespace {

// Positive when c lies to the left of the directed line from a to b.
double isLeft(const point3d& a, const point3d& b, const point3d& c) {
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// The comparison is not transitive near the tolerance, which breaks the standard sorts' contract;
// the Shell sort of the persistence library only ever compares pairs.
void sortPoints(point3d* points, int count) {
    col_array<point3d> order;
    for (int i = 0; i < count; ++i) {
        order.append(&points[i]);
    }
    order.sort(cnvComparePointsXY);
    std::vector<point3d> sorted;
    sorted.reserve(count);
    for (int i = 0; i < count; ++i) {
        sorted.push_back(*order[i]);
    }
    std::copy(sorted.begin(), sorted.end(), points);
}

// The hull stack over the sorted points P[0..n-1]. The column scans at both ends compare x exactly,
// while the sort lumped x values within the tolerance together.
std::vector<point3d> monotoneChain(const point3d* p, int n) {
    std::vector<point3d> hull;
    hull.reserve(n + 1);
    int minmax = 0;
    while (minmax + 1 < n && p[minmax + 1].x == p[0].x) {
        ++minmax;
    }
    if (minmax == n - 1) {
        hull.push_back(p[0]);
        if (p[minmax].y != p[0].y) {
            hull.push_back(p[minmax]);
        }
        hull.push_back(p[0]);
        return hull;
    }
    int maxmin = n - 1;
    while (maxmin > 0 && p[maxmin - 1].x == p[n - 1].x) {
        --maxmin;
    }
    const int maxmax = n - 1;
    // Pops while the new point does not turn left from the top edge, keeping at least floor + 1.
    auto pushTurningLeft = [&hull](const point3d& next, size_t floor) {
        while (hull.size() > floor + 1 && isLeft(hull[hull.size() - 2], hull.back(), next) <= 0) {
            hull.pop_back();
        }
        hull.push_back(next);
    };
    hull.push_back(p[0]);
    for (int i = minmax + 1; i <= maxmin; ++i) {
        if (i < maxmin && isLeft(p[0], p[maxmin], p[i]) >= 0) {
            continue;
        }
        pushTurningLeft(p[i], 0);
    }
    if (maxmin != maxmax) {
        hull.push_back(p[maxmax]);
    }
    const size_t bottom = hull.size() - 1;
    for (int i = maxmin - 1; i >= minmax; --i) {
        if (i > minmax && isLeft(p[maxmax], p[minmax], p[i]) >= 0) {
            continue;
        }
        pushTurningLeft(p[i], bottom);
    }
    if (minmax != 0) {
        hull.push_back(p[0]);
    }
    return hull;
}

}  // namespace

int cnvComparePointsXY(const point3d* a, const point3d* b) {
    if (std::fabs(a->x - b->x) >= kCnvTolerance) {
        return b->x > a->x ? -1 : 1;
    }
    if (std::fabs(a->y - b->y) < kCnvTolerance) {
        return 0;
    }
    return b->y > a->y ? -1 : 1;
}

std::unique_ptr<VPolyline> cnvConvexHull(point3d* points, int count) {
    sortPoints(points, count);
    const std::vector<point3d> hull = monotoneChain(points, count);
    free(points);
    auto line = std::make_unique<VPolyline>(hull.data(), int(hull.size()));
    line->flags |= polyline_flag::closed;
    return line;
}

std::unique_ptr<VPolyline> cnvListConvexHull(col_list<VPolyline>& lines) {
    int total = 0;
    col_list_node* const start = lines.current;
    for (int i = 0; i < lines.count; ++i, lines.current = lines.current->next) {
        total += lines.get_current()->npts;
    }
    if (total <= 0) {
        return nullptr;
    }
    auto* gathered = static_cast<point3d*>(malloc(sizeof(point3d) * total));
    int filled = 0;
    for (int i = 0; i < lines.count; ++i, lines.current = lines.current->next) {
        const VPolyline* line = lines.get_current();
        if (line->npts > 0) {
            memcpy(gathered + filled, line->points, sizeof(point3d) * line->npts);
            filled += line->npts;
        }
    }
    lines.current = start;
    return cnvConvexHull(gathered, total);
}

std::unique_ptr<VPolyline> cnvPolylineConvexHull(const VPolyline& line) {
    if (line.npts <= 0) {
        return nullptr;
    }
    auto* copy = static_cast<point3d*>(malloc(sizeof(point3d) * line.npts));
    memcpy(copy, line.points, sizeof(point3d) * line.npts);
    return cnvConvexHull(copy, line.npts);
}
