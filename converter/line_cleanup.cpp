#include "converter/line_cleanup.h"

#include <cmath>

#include "converter/cnv_globals.h"
#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "converter/ring_notches.h"
#include "geometry/polyline_geometry.h"

namespace {

constexpr double kSpurReturn = 0.1;    // the line comes back this near its base after a spur
constexpr double kSpurMinTip = 0.5;    // a tip nearer its base is no spur
constexpr double kSpurMinLength = 5;   // shorter spurs are drawn from this far before the tip
constexpr double kClosableEndGap = 3;  // open ends this near each other may be closed
constexpr double kCloseMinArea = 100;  // around at least this area
constexpr double kShrinkDistance = 0.5;

double gap(const point3d& a, const point3d& b) {
    return point_math::planeDistance(a, b);
}

// A two-point line from base to tip; a short one starts far enough before the tip that the cut
// clears the spur however the tool enters.
VCnvPolyline* spurLine(const VCnvPolyline& source, const point3d& base, const point3d& tip) {
    const double length = gap(base, tip);
    point3d start = base;
    if (length > kCnvTolerance && length < kSpurMinLength) {
        start = point_math::difference(
            tip, point_math::scaled(point_math::difference(tip, base), kSpurMinLength / length));
    }
    const point3d ends[2] = {start, tip};
    auto* spur = new VCnvPolyline(2, ends);
    spur->setPen(source.pen());
    spur->head_tool = source.head_tool;
    spur->max_speed = source.max_speed;
    spur->id = source.id;
    spur->tool_comp = source.tool_comp;
    return spur;
}

bool isSpur(const point3d& base, const point3d& tip, const point3d& back) {
    return gap(back, base) < kSpurReturn && gap(tip, base) > kSpurMinTip;
}

// Every spike along the line, then, for a ring, a spike that the ring starts on.
void splitSpurs(VCnvPolyline& line, col_list<VCnvPolyline>& spurs) {
    const int n = line.npts;
    if (n < 4) {
        return;
    }
    const int last = line.isClosed() ? n : n - 2;
    point3d* p = line.points;
    for (int k = 0; k < last; ++k) {
        const point3d& base = p[k % n];
        point3d& tip = p[(k + 1) % n];
        if (isSpur(base, tip, p[(k + 2) % n])) {
            spurs.append(spurLine(line, base, tip));
            tip = base;
        }
    }
    if (line.isClosed() && n > 4 && isSpur(p[1], p[0], p[n - 2])) {
        spurs.append(spurLine(line, p[1], p[0]));
        line.removeFirstPoints(1);
        line.removeLastPoints(1);
        line.copyFirstToLast();
    }
}

}  // namespace

void cnvSplitOffSpurs() {
    col_list<VCnvPolyline> spurs;
    cnvForEach(g_loose_polylines, [&spurs](VCnvPolyline& line) { splitSpurs(line, spurs); });
    g_loose_polylines.append_list(spurs);
}

// Each line is closed, mended and oriented on its own, so one walk does all three while the line is
// still in the caches.
void cnvCloseAndOrient() {
    cnvForEach(g_loose_polylines, [](VCnvPolyline& line) {
        if (!line.isClosed() && line.npts >= 3 &&
            gap(line.points[line.npts - 1], line.points[0]) <= kClosableEndGap &&
            std::fabs(polygonArea(line.npts, line.points)) >= kCloseMinArea) {
            line.appendPoint(line.points[0]);
        }
        cnvMendRingNotches(line, kCnvJoinTolerance + kCnvTolerance);
        if (line.isClosed() && polygonArea(line.npts, line.points) > 0) {
            line.reverse();
        }
    });
}

// Part building tests containment against these copies, so lines that merely touch an outline, or
// run along it, do not count as inside it.
void cnvBuildShrunkCopies() {
    cnvForEach(g_loose_polylines, [](VCnvPolyline& line) {
        auto* copy = new VCnvPolyline(line);
        if (!copy->isClosed()) {
            copy->trimEnds(kShrinkDistance);
        } else if (copy->area() > 0) {
            copy->offset(kShrinkDistance);
        }
        line.shrunk = copy;
    });
}
