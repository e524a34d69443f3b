// Building the quads: every combination of four targets is tried; one is kept when it is well
// formed and no other target lies inside it. Kept quads are sorted by area, smallest first (a stable
// insertion sort that counts areas within 0.001 as equal), so the finest quad holding a point wins.
//
// Solving: the bilinear point at (s, t) is (1 - t)((1 - s) c0 + s c1) + t((1 - s) c3 + s c2). The
// search steps s and t by the remaining X and Y distance over the quad's mean width and height,
// damped by its width and height ratios (at most 1); after 19 passes a step is halved unless both
// signed steps are below 0.1. It ends within 1e-4 or after 100 passes.
#include "jobs/vision_map.h"

#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

using namespace point_math;

namespace {

constexpr double kSmallest = 1e-6;
constexpr double kClose = 1e-4;
constexpr int kMostPasses = 100;

point3d bilinear(const point3d k[4], double s, double t) {
    auto mix = [&](double a0, double a1, double a2, double a3) {
        return (1 - t) * ((1 - s) * a0 + s * a1) + t * ((1 - s) * a3 + s * a2);
    };
    return {mix(k[0].x, k[1].x, k[2].x, k[3].x), mix(k[0].y, k[1].y, k[2].y, k[3].y),
            mix(k[0].z, k[1].z, k[2].z, k[3].z)};
}

// a / b or b / a, whichever is at most 1; 0.25 when either is too small to say.
double ratioAtMostOne(double a, double b) {
    if (a < kSmallest || b < kSmallest) {
        return 0.25;
    }
    return a > b ? b / a : a / b;
}

// The truncated thousandths of the area difference, as a double so no table size can overflow it.
double compareQuadArea(const VisionQuad& a, const VisionQuad& b) {
    return std::trunc((a.area - b.area) * 1000);
}

}  // namespace

VisionQuad::VisionQuad(const point3d nominalTargets[4], const point3d measuredTargets[4]) {
    std::copy(nominalTargets, nominalTargets + 4, nominal);
    std::copy(measuredTargets, measuredTargets + 4, measured);
    point3d low, high;
    boundingBox2d(4, nominal, low, high);
    auto swapCorners = [&](int a, int b) {
        std::swap(nominal[a], nominal[b]);
        std::swap(measured[a], measured[b]);
    };
    auto nearestTo = [&](const point3d& target, int from) {
        int best = from;
        for (int i = from + 1; i < 4; ++i) {
            if (planeDistance(nominal[i], target) < planeDistance(nominal[best], target)) {
                best = i;
            }
        }
        return best;
    };
    swapCorners(0, nearestTo(low, 0));
    swapCorners(2, nearestTo(high, 1));
    area = polygonArea(4, nominal);
    if (area < 0) {
        area = -area;
        swapCorners(1, 3);
    }
    const point3d* c = nominal;
    const double lower = std::fabs(c[1].x - c[0].x), upper = std::fabs(c[2].x - c[3].x);
    const double left = std::fabs(c[3].y - c[0].y), right = std::fabs(c[2].y - c[1].y);
    meanWidth = std::max((upper + lower) / 2, kSmallest);
    meanHeight = std::max((right + left) / 2, kSmallest);
    widthRatio = ratioAtMostOne(lower, upper);
    heightRatio = ratioAtMostOne(left, right);
    wellFormed = area > 0.75 * (high.x - low.x) * (high.y - low.y);
}

point3d VisionQuad::nominalPoint(double s, double t) const {
    return bilinear(nominal, s, t);
}

point3d VisionQuad::measuredPoint(double s, double t) const {
    return bilinear(measured, s, t);
}

void VisionQuad::solveParameters(const point3d& p) {
    for (int pass = 1; pass <= kMostPasses; ++pass) {
        const point3d q = nominalPoint(s, t);
        if (std::fabs(p.x - q.x) <= kClose && std::fabs(p.y - q.y) <= kClose) {
            return;
        }
        const double dx = (p.x - q.x) / meanWidth;
        const double dy = (p.y - q.y) / meanHeight;
        const double step = (pass < 20 || (dx < 0.1 && dy < 0.1)) ? 1 : 0.5;
        s += dx * widthRatio * step;
        t += dy * heightRatio * step;
    }
}

bool VisionQuad::contains(const point3d& p) const {
    return pointInPolygon(p, 4, nominal);
}

double VisionQuad::edgeDistance(const point3d& p) const {
    double nearest = HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
        point3d onEdge;
        closestPointOnSegment(onEdge, p, nominal[i], nominal[(i + 1) % 4]);
        nearest = std::min(nearest, planeDistance(p, onEdge));
    }
    return nearest;
}

void VisionQuad::printGcode() const {
    printf("G0 X%lg Y%lg\n", nominal[0].x, nominal[0].y);
    for (int i : {1, 2, 3, 0}) {
        printf("G1 X%lg Y%lg\n", nominal[i].x, nominal[i].y);
    }
}

VisionCorrectionMap::VisionCorrectionMap(int count, const point3d* nominalPoints, const point3d* offsets)
    : nominal_(nominalPoints, nominalPoints + std::max(count, 0)) {
    for (int i = 0; i < count; ++i) {
        measured_.push_back(sum(nominalPoints[i], offsets[i]));
    }
    buildQuads();
}

void VisionCorrectionMap::buildQuads() {
    const int n = int(nominal_.size());
    std::vector<bool> used(n, false);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                for (int l = k + 1; l < n; ++l) {
                    const int targets[] = {i, j, k, l};
                    point3d nominal[4], measured[4];
                    for (int c = 0; c < 4; ++c) {
                        nominal[c] = nominal_[targets[c]];
                        measured[c] = measured_[targets[c]];
                    }
                    VisionQuad quad(nominal, measured);
                    if (!quad.wellFormed) {
                        continue;
                    }
                    bool empty = true;
                    for (int o = 0; o < n && empty; ++o) {
                        empty = o == i || o == j || o == k || o == l || !quad.contains(nominal_[o]);
                    }
                    if (empty) {
                        quads_.push_back(quad);
                        for (int t : targets) {
                            used[t] = true;
                        }
                    }
                }
            }
        }
    }
    for (size_t a = 1; a < quads_.size(); ++a) {
        for (size_t b = a; b > 0 && compareQuadArea(quads_[b - 1], quads_[b]) > 0; --b) {
            std::swap(quads_[b - 1], quads_[b]);
        }
    }
    current_ = 0;
    for (int i = 0; i < n; ++i) {
        if (!used[i]) {
            fprintf(stderr, "Warning: Target %d/%d not used\n", i, n);
        }
    }
}

VisionQuad& VisionCorrectionMap::selectQuad(const point3d& p) {
    if (quads_.size() < 2 || quads_[current_].contains(p)) {
        return quads_[current_];
    }
    for (size_t i = 0; i < quads_.size(); ++i) {
        if (quads_[i].contains(p)) {
            current_ = i;
            return quads_[i];
        }
    }
    double nearest = HUGE_VAL;
    for (size_t i = 0; i < quads_.size(); ++i) {
        const double d = quads_[i].edgeDistance(p);
        if (d < nearest) {
            nearest = d;
            current_ = i;
        }
    }
    return quads_[current_];
}

point3d VisionCorrectionMap::correctPoint(const point3d& p) {
    if (quads_.empty()) {
        return p;
    }
    VisionQuad& quad = selectQuad(p);
    quad.solveParameters(p);
    const point3d m = quad.measuredPoint(quad.s, quad.t);
    return {m.x, m.y, p.z};
}

void VisionCorrectionMap::correctPoints(int count, point3d* points) {
    for (int i = 0; i < count; ++i) {
        points[i] = correctPoint(points[i]);
    }
}
