// Reproducible random points, segments and polygons for the cross-checks against Boost.Geometry,
// and the conversions to Boost's types. Boost is used only by the tests, as an independent judge.
#pragma once

#include "tests/converter/point_testing.h"

#include <boost/geometry.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostSegment = bg::model::segment<BoostPoint>;
using BoostLine = bg::model::linestring<BoostPoint>;
using BoostBox = bg::model::box<BoostPoint>;
// Counter-clockwise and open, like the points polygonArea takes as positive.
using BoostRing = bg::model::ring<BoostPoint, false, false>;
using BoostPolygon = bg::model::polygon<BoostPoint, false, false>;

inline BoostPoint toBoost(const point3d& p) {
    return BoostPoint(p.x, p.y);
}

inline BoostSegment toBoost(const point3d& a, const point3d& b) {
    return BoostSegment(toBoost(a), toBoost(b));
}

template <typename Geometry>
Geometry toBoost(const PointVector& points) {
    Geometry geometry;
    for (const point3d& p : points) {
        bg::append(geometry, toBoost(p));
    }
    return geometry;
}

// The outline of a ring as a linestring, closing edge included.
inline BoostLine outlineOf(const PointVector& ring) {
    BoostLine outline = toBoost<BoostLine>(ring);
    bg::append(outline, toBoost(ring.front()));
    return outline;
}

class RandomGeometry {
  public:
    explicit RandomGeometry(unsigned seed) : engine_(seed) {}

    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(engine_);
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

    // A point in the 100 mm square with a z that the plane tests must ignore.
    point3d point() { return point3d{uniform(0, 100), uniform(0, 100), uniform(-10, 10)}; }

    PointVector polyline(int count) {
        PointVector points;
        for (int i = 0; i < count; ++i) {
            points.push_back(point());
        }
        return points;
    }

    // A simple polygon, counter-clockwise: vertices at increasing angles round a centre, no two more
    // than half a turn apart, each at its own radius, so every ray from the centre crosses the
    // outline once.
    PointVector starPolygon(int count) {
        const point3d centre = point();
        const double step = 2 * M_PI / count;
        PointVector points;
        for (int i = 0; i < count; ++i) {
            const double angle = (i + uniform(0, 0.45)) * step;
            const double radius = uniform(1, 50);
            points.push_back(
                {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), uniform(-10, 10)});
        }
        return points;
    }

  private:
    std::mt19937_64 engine_;
};

// Pairs whose answer the converter's tolerances decide on purpose, where Boost's exact predicates may
// differ: an end within 1e-3 mm of the other segment (coinciding ends within 1e-6, touching, and the
// absolute side tolerance on the cross product), and nearly parallel segments (sine of the angle
// below 1e-3), whose crossing point is ill-conditioned for both libraries.
inline bool decidedByTolerance(const BoostSegment& p, const BoostSegment& q) {
    const double nearestEnd = std::min({bg::distance(p.first, q), bg::distance(p.second, q),
                                        bg::distance(q.first, p), bg::distance(q.second, p)});
    const double px = p.second.x() - p.first.x();
    const double py = p.second.y() - p.first.y();
    const double qx = q.second.x() - q.first.x();
    const double qy = q.second.y() - q.first.y();
    const double sine = std::fabs(px * qy - py * qx) / (std::hypot(px, py) * std::hypot(qx, qy));
    return nearestEnd < 1e-3 || !(sine >= 1e-3);
}
