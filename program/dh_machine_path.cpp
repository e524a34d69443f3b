// Program paths (tool-tip coordinates) into machine paths (what the linear axes move). Where the
// rotary axes turn, or where the head travels a different length than the tip, a straight line in
// one is a curve in the other: such segments are cut into steps that follow the curve.
#include "program/dh_chain.h"

#include "geometry/angles.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxSteps = 360;

// The integer part of a finite, non-negative count, at most kMaxSteps.
int cappedCount(double count) {
    return count >= kMaxSteps ? kMaxSteps : int(count);
}

// How many steps the segment from p to q takes; v and w its program and machine lengths. A value
// that is no finite number inserts nothing.
int stepCount(const PathPoint& p, const PathPoint& q, double v, double w) {
    const double turns[3] = {std::fabs(q.a - p.a), std::fabs(q.b - p.b), std::fabs(q.c - p.c)};
    if (!std::isfinite(v) || !std::isfinite(w) || !std::isfinite(turns[0] + turns[1] + turns[2])) {
        return 1;
    }
    int steps;
    if (v < 0.001) {
        steps = w > 0.001 ? kMaxSteps : v < 1e-6 ? 1 : 2;
    } else {
        steps = std::fabs(w - v) > 0.1 ? cappedCount(2 * w / v + 0.5) : 1;
    }
    for (double turn : turns) {
        steps = std::max(steps, cappedCount(turn * 360 / kPi) /* two steps per degree */);
    }
    return std::min(steps, kMaxSteps);
}

PathPoint interpolate(const PathPoint& p, const PathPoint& q, double t) {
    PathPoint r = p;
    r.x = p.x + (q.x - p.x) * t;
    r.y = p.y + (q.y - p.y) * t;
    r.z = p.z + (q.z - p.z) * t;
    r.a = p.a + (q.a - p.a) * t;
    r.b = p.b + (q.b - p.b) * t;
    r.c = p.c + (q.c - p.c) * t;
    return r;
}

}  // namespace

std::vector<PathPoint> DhChain::toMachinePath(const PathPoint* points, int n, double h,
                                              double angleScale) const {
    std::vector<PathPoint> machine;
    if (n < 1) {
        return machine;
    }
    machine.reserve(4 * size_t(n) + 10);
    auto toMachine = [&](const PathPoint& p) {
        const point3d tool =
            toolPoint({p.x, p.y, p.z}, p.c * angleScale, p.b * angleScale, p.a * angleScale, h);
        PathPoint m = p;
        m.x -= tool.x, m.y -= tool.y, m.z -= tool.z;
        return m;
    };
    PathPoint previousMachine = toMachine(points[0]);
    machine.push_back(previousMachine);
    for (int i = 1; i < n; ++i) {
        const PathPoint& from = points[i - 1];
        const PathPoint& to = points[i];
        const PathPoint target = toMachine(to);
        const double v = xyzDistance(from, to);
        const int steps = stepCount(from, to, v, xyzDistance(previousMachine, target));
        const double programStep = v / steps;
        double feed = to.f;
        for (int j = 1; j < steps; ++j) {
            PathPoint step = toMachine(interpolate(from, to, double(j) / steps));
            const double travelled = xyzDistance(machine.back(), step);
            if (programStep > 1e-6 && travelled > 1e-6) {
                feed = to.f * travelled / programStep;
            }
            step.f = feed;
            machine.push_back(step);
        }
        machine.push_back(target);
        previousMachine = target;
    }
    return machine;
}

std::vector<PathPoint> DhChain::toMachinePathFromPoints(const point3d* points, int n, double a, double b,
                                                        double c, double h) const {
    std::vector<PathPoint> path(std::max(n, 0));
    for (int i = 0; i < n; ++i) {
        path[i].x = points[i].x, path[i].y = points[i].y, path[i].z = points[i].z;
        path[i].a = a, path[i].b = b, path[i].c = c;
    }
    return toMachinePath(path.data(), n, h, kDegreesPerRadian);
}

// C of a segment is its heading; at a corner the head first turns in place to the next heading,
// by the short way, so C changes by at most 180 degrees there. A segment without length in the
// plane keeps the heading before it.
std::vector<PathPoint> DhChain::toMachinePathWithHeading(const point3d* points, int n, double a, double b,
                                                         double h) const {
    std::vector<PathPoint> path;
    double heading = 0;
    for (int i = 0; i < n; ++i) {
        PathPoint p;
        p.x = points[i].x, p.y = points[i].y, p.z = points[i].z;
        p.a = a, p.b = b, p.c = heading;
        const bool segmentFollows = i + 1 < n && (points[i + 1].x != p.x || points[i + 1].y != p.y);
        if (segmentFollows) {
            const double next = std::atan2(points[i + 1].y - p.y, points[i + 1].x - p.x);
            const double turn = i == 0 ? next : std::remainder(next - heading, 2 * kPi);
            if (i > 0 && turn != 0) {
                path.push_back(p);
            }
            heading += turn;
            p.c = heading;
        }
        path.push_back(p);
    }
    return toMachinePath(path.data(), int(path.size()), h, kDegreesPerRadian);
}
