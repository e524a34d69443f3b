// Filters of VPolyline that reduce or reorder its points without moving any: the outline filter,
// dropping short segments, and starting a ring at a chosen vertex.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "converter/geometry/point_math.h"
#include "converter/geometry/polygon_ops.h"
#include "converter/geometry/tolerance.h"
#include "converter/polyline/vpolyline.h"

using point_math::planeDistance;

namespace {

// The square of the cosine of 20 degrees: gentler turns between long segments may go.
constexpr double kTurnSquaredCosine = 0.8830222216;
// No drawing has a segment this long, so no vertex is kept for its length alone.
constexpr double kNoLongSegment = 1e12;

}  // namespace

void VPolyline::filter(double spikeTolerance, double minLength) {
    if (npts < 2) {
        return;
    }
    cnvLowPassFilter(npts, points, spikeTolerance, hasFlag(polyline_flag::closed));
    cnvSimplifyPoints(npts, points, minLength, kTurnSquaredCosine, kNoLongSegment);
}

// Each inner point is measured from its predecessor in this line, kept or not, so a run of close
// points loses every inner point however long it is.
std::unique_ptr<VPolyline> VPolyline::dropShortSegments(double minLength) const {
    if (npts < 2) {
        return std::make_unique<VPolyline>(*this);
    }
    std::vector<point3d> kept{points[0]};
    for (int k = 1; k + 1 < npts; ++k) {
        if (planeDistance(points[k], points[k - 1]) >= minLength) {
            kept.push_back(points[k]);
        }
    }
    const point3d& last = points[npts - 1];
    if (hasFlag(polyline_flag::closed)) {
        if (planeDistance(last, points[0]) >= minLength) {
            kept.push_back(last);
        }
    } else {
        if (planeDistance(last, kept.back()) < minLength) {
            kept.pop_back();
        }
        kept.push_back(last);
    }
    return derivedCopy(kept.data(), int(kept.size()));
}

void VPolyline::startAtNearest(const point3d& q) {
    int nearest = 0;
    for (int i = 1; i < npts; ++i) {
        if (planeDistance(points[i], q) < planeDistance(points[nearest], q)) {
            nearest = i;
        }
    }
    if (npts <= 1 || nearest == 0) {
        area = 0.0;
        return;
    }
    const int ring = npts > 2 && cnvPointsCoincide(points[npts - 1], points[0]) ? npts - 1 : npts;
    auto* block = static_cast<point3d*>(calloc(npts + 2, sizeof(point3d)));
    std::copy(points + nearest, points + ring, block);
    std::copy(points, points + nearest, block + ring - nearest);
    block[ring] = block[0];
    adoptPoints(block, ring + 1);
    area = 0.0;
}
