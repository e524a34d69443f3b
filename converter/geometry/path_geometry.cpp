/*
 * Answers plane questions about point runs: signed area, even-odd containment, bounding box and
 * straightness. The functions share no state and decide on x and y alone. The two polygon
 * functions imply the edge from the last point to the first, so a run need not repeat its start.
 */
#include "converter/geometry/path_geometry.h"

#include "converter/geometry/tolerance.h"

#include <cmath>

// Counter-clockwise runs (y up) give a positive area, clockwise ones a negative. The square (0,0),
// (1,0), (1,1), (0,1) sums 0 + 1 + 1 + 0, halved to 1.
double polygonArea(int n, const point3d* points) {
    if (n < 3) {
        return 0.0;
    }
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const point3d& before = points[(i + n - 1) % n];
        const point3d& after = points[(i + 1) % n];
        sum += points[i].x * (after.y - before.y);
    }
    return sum / 2.0;
}

// An edge from previous to current flips the result when it straddles the point's height and the
// point lies on the side of it that the edge's upward or downward direction selects.
bool pointInPolygon(const point3d& point, int n, const point3d* points) {
    if (n < 3) {
        return false;
    }
    bool inside = false;
    const point3d* previous = &points[n - 1];
    for (int i = 0; i < n; ++i) {
        const point3d& current = points[i];
        const bool aboveCurrent = point.y > current.y;
        // A vertex level with the point counts as above it for both its edges, so a crossing there
        // is counted once.
        if (aboveCurrent != (point.y > previous->y)) {
            const bool onCountingSide = (current.x - previous->x) * (point.y - previous->y) >=
                                        (point.x - previous->x) * (current.y - previous->y);
            if (onCountingSide == aboveCurrent) {
                inside = !inside;
            }
        }
        previous = &current;
    }
    return inside;
}

void pointsBoundingBox(int n, const point3d* points, point3d& minimum, point3d& maximum) {
    if (n <= 0) {
        minimum = point3d{};
        maximum = point3d{};
        return;
    }
    // Both corners keep the first point's z.
    minimum = points[0];
    maximum = points[0];
    for (int i = 1; i < n; ++i) {
        const point3d& p = points[i];
        if (p.x < minimum.x) {
            minimum.x = p.x;
        } else if (p.x > maximum.x) {
            maximum.x = p.x;
        }
        if (p.y < minimum.y) {
            minimum.y = p.y;
        } else if (p.y > maximum.y) {
            maximum.y = p.y;
        }
    }
}

bool pointsCollinear(const point3d& a, const point3d& b, const point3d& c) {
    // This is an area, not a distance: the same sideways offset weighs more on longer sides.
    const double twiceArea = (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
    return std::fabs(twiceArea) < kCnvTolerance;
}
