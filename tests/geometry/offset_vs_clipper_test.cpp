// Random clean inputs judged by Clipper's round offset: convex and star-shaped polygons and open
// paths with edges longer than 10 |d|, no turn sharper than 120 degrees and no two parts of the path
// nearer than 3 |d|. Ours joins turns up to 90 degrees with a mitre, which stands off a round join
// by at most (sqrt(2) - 1) |d|; that, plus 0.01 mm, is how close the two must lie.
#include "geometry/offset_polyline.h"
#include "geometry/polyline_geometry.h"

#include "tests/converter/random_geometry.h"

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

namespace {

constexpr double kScale = 1e6;  // Clipper works on integers: nanometres
constexpr int kInputs = 1000;

double turnDegrees(const point3d& a, const point3d& b, const point3d& c) {
    const double in = std::atan2(b.y - a.y, b.x - a.x), out = std::atan2(c.y - b.y, c.x - b.x);
    return std::fabs(std::remainder(out - in, 2 * M_PI)) * 180 / M_PI;
}

double segmentGap(const point3d& a, const point3d& b, const point3d& c, const point3d& d) {
    return bg::distance(toBoost(a, b), toBoost(c, d));
}

// Edges of at least minEdge, turns of at most 120 degrees, non-adjacent edges at least minGap apart.
bool isClean(const PointVector& points, bool closed, double minEdge, double minGap) {
    const int n = int(points.size());
    const int edges = closed ? n : n - 1;
    auto at = [&](int i) { return points[(i + n) % n]; };
    for (int i = 0; i < edges; ++i) {
        if (std::hypot(at(i + 1).x - at(i).x, at(i + 1).y - at(i).y) < minEdge) {
            return false;
        }
        if ((closed || (i > 0)) && turnDegrees(at(i - 1), at(i), at(i + 1)) > 120) {
            return false;
        }
        for (int j = i + 2; j < edges; ++j) {
            const bool adjacent = closed && i == 0 && j == n - 1;
            if (!adjacent && segmentGap(at(i), at(i + 1), at(j), at(j + 1)) < minGap) {
                return false;
            }
        }
    }
    return true;
}

struct Input {
    PointVector points;
    bool closed;
    double d;
};

Input randomInput(RandomGeometry& random, int kind) {
    for (;;) {
        Input input{{}, kind != 2, random.uniform(0.3, 2) * (random.between(0, 1) ? 1 : -1)};
        const point3d centre{random.uniform(40, 60), random.uniform(40, 60), 0};
        const int count = random.between(kind == 2 ? 2 : 3, 12);
        if (kind == 2) {  // open walk
            point3d p = centre;
            double heading = random.uniform(-M_PI, M_PI);
            for (int i = 0; i < count; ++i) {
                input.points.push_back(p);
                heading += random.uniform(-2, 2);
                const double step = random.uniform(10 * std::fabs(input.d), 40);
                p = {p.x + step * std::cos(heading), p.y + step * std::sin(heading), random.uniform(-1, 1)};
            }
        } else {  // convex (one radius) or star-shaped (a radius for each point), counter-clockwise
            const double radius = random.uniform(20, 50);
            for (int i = 0; i < count; ++i) {
                const double angle = (i + random.uniform(-0.3, 0.3)) * 2 * M_PI / count;
                const double r = kind == 0 ? radius : random.uniform(20, 50);
                input.points.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle), 0});
            }
            if (random.between(0, 1)) {
                std::reverse(input.points.begin(), input.points.end());
            }
        }
        if (isClean(input.points, input.closed, 10 * std::fabs(input.d), 3 * std::fabs(input.d))) {
            return input;
        }
    }
}

ClipperLib::Paths clipperOffset(const Input& input) {
    ClipperLib::Path path;
    for (const point3d& p : input.points) {
        path.push_back(
            {ClipperLib::cInt(std::llround(p.x * kScale)), ClipperLib::cInt(std::llround(p.y * kScale))});
    }
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = std::fabs(input.d) * (1 - std::cos(3 * M_PI / 180)) * kScale;
    offset.AddPath(path, ClipperLib::jtRound,
                   input.closed ? ClipperLib::etClosedPolygon : ClipperLib::etOpenButt);
    ClipperLib::Paths solution;
    // Ours goes left for d > 0, inward on a counter-clockwise polygon; Clipper grows for a positive
    // delta whatever the orientation. An open path's outline has both sides.
    const double area = polygonArea(int(input.points.size()), input.points.data());
    const double delta = !input.closed ? std::fabs(input.d) : area > 0 ? -input.d : input.d;
    offset.Execute(solution, delta * kScale);
    return solution;
}

// Plane distance from p to the closed rings.
double distanceToRings(const point3d& p, const ClipperLib::Paths& rings) {
    double best = 1e300;
    for (const ClipperLib::Path& ring : rings) {
        PointVector points;
        for (const ClipperLib::IntPoint& q : ring) {
            points.push_back({q.X / kScale, q.Y / kScale, 0});
        }
        points.push_back(points.front());
        best = std::min(best, pointPolylineDistance({p.x, p.y, 0}, int(points.size()), points.data()));
    }
    return best;
}

PointVector flatCopy(PointVector points, bool closed) {
    for (point3d& p : points) {
        p.z = 0;
    }
    if (closed) {
        points.push_back(points.front());
    }
    return points;
}

TEST(OffsetPolyline, RandomCleanInputsAgreeWithClipper) {
    RandomGeometry random(40);
    for (int case_ = 0; case_ < kInputs; ++case_) {
        const Input input = randomInput(random, case_ % 3);
        const double ad = std::fabs(input.d);
        const double tolerance = (std::sqrt(2) - 1) * ad + 0.01;
        const PointList ours =
            offsetPolyline(input.d, int(input.points.size()), input.points.data(), input.closed);
        const ClipperLib::Paths theirs = clipperOffset(input);
        ASSERT_EQ(theirs.size(), 1u) << "case " << case_;
        const PointVector path = flatCopy(input.points, input.closed);
        ASSERT_GE(ours.count, int(input.points.size())) << "case " << case_;
        for (int i = 0; i < ours.count; ++i) {
            const point3d p{ours.points[i].x, ours.points[i].y, 0};
            const double fromInput = pointPolylineDistance(p, int(path.size()), path.data());
            ASSERT_GE(fromInput, 0.995 * ad - 1e-9) << "case " << case_ << " point " << i << p;
            ASSERT_LE(fromInput, 2 * ad + 1e-9) << "case " << case_ << " point " << i << p;
            ASSERT_LE(distanceToRings(p, theirs), tolerance) << "case " << case_ << " point " << i << p;
        }
        if (input.closed) {
            const PointVector result =
                flatCopy(PointVector(ours.points.begin(), ours.points.begin() + ours.count), false);
            for (const ClipperLib::IntPoint& q : theirs[0]) {
                const point3d p{q.X / kScale, q.Y / kScale, 0};
                ASSERT_LE(pointPolylineDistance(p, int(result.size()), result.data()), tolerance)
                    << "case " << case_ << p;
            }
        }
    }
}

}  // namespace
