// Overlap and crossing tests of VPolyline between two outlines, and against a bare point sequence.
// Each compares the boxes first and then works exhaustively, returning at its first finding.
#include "converter/geometry/point_math.h"
#include "converter/geometry/segments.h"
#include "converter/polyline/segment_walk.h"
#include "converter/polyline/vpolyline.h"
#include "geometry/polyline_geometry.h"

using point_math::planeDistance;

namespace {

// A lenient crossing lies beyond this from the other line's segment ends; a proper one beyond
// kProperClearance from all four ends.
constexpr double kLenientClearance = 1e-6;
constexpr double kProperClearance = 0.01;

bool properlyInside(const point3d& p, const VPolyline& line) {
    return pointInPolygon(p, line.npts, line.points) && !line.isOnOutline(p);
}

// Sets the mark of each point of from that lies properly inside into; whether any was set.
bool markInside(const VPolyline& from, const VPolyline& into, unsigned char* marks) {
    bool marked = false;
    for (int i = 0; i < from.npts; ++i) {
        if (properlyInside(from.points[i], into)) {
            marks[i] = 1;
            marked = true;
        }
    }
    return marked;
}

// The cached boxes, one's minimum beyond the other's maximum in x or y; touching boxes are not
// apart.
bool boxesApart(VPolyline& a, VPolyline& b) {
    const point3d& aMin = a.getMinCorner();
    const point3d& aMax = a.getMaxCorner();
    const point3d& bMin = b.getMinCorner();
    const point3d& bMax = b.getMaxCorner();
    return aMin.x > bMax.x || bMin.x > aMax.x || aMin.y > bMax.y || bMin.y > aMax.y;
}

// The probes of a line: its points, the middle of its closing segment, the middles of its segments.
template <class Probe>
bool anyProbe(const VPolyline& line, Probe probe) {
    for (int i = 0; i < line.npts; ++i) {
        if (probe(line.points[i])) {
            return true;
        }
    }
    return anySegmentInWalkingOrder(line, [&probe](const point3d& a, const point3d& b) {
        return probe(point_math::scaled(point_math::sum(a, b), 0.5));
    });
}

// Whether some segment of line meets some segment of other at a point that accepted admits; other's
// segment is passed first, as the meeting point's rules favour the first segment.
template <class Accept>
bool anyMeeting(const VPolyline& line, const VPolyline& other, Accept accepted) {
    return anySegmentInWalkingOrder(line, [&](const point3d& a0, const point3d& a1) {
        return anySegmentInWalkingOrder(other, [&](const point3d& b0, const point3d& b1) {
            point3d meeting;
            return cnvSegmentsIntersect(b0, b1, a0, a1, meeting) && accepted(meeting, a0, a1, b0, b1);
        });
    });
}

bool farFrom(const point3d& p, const point3d& end0, const point3d& end1, double clearance) {
    return planeDistance(p, end0) > clearance && planeDistance(p, end1) > clearance;
}

}  // namespace

bool VPolyline::markPointsInside(const VPolyline& other, unsigned char* marks,
                                 unsigned char* otherMarks) const {
    if (npts < 2) {
        return false;
    }
    const bool mine = markInside(*this, other, marks);
    const bool theirs = markInside(other, *this, otherMarks);
    return mine || theirs;
}

bool VPolyline::overlaps(VPolyline& other) {
    if (boxesApart(*this, other)) {
        return false;
    }
    return anyProbe(*this, [&other](const point3d& p) { return properlyInside(p, other); }) ||
           anyProbe(other, [this](const point3d& p) { return properlyInside(p, *this); });
}

bool VPolyline::crosses(VPolyline& other, bool withContainment) {
    if (npts < 2 || boxesApart(*this, other)) {
        return false;
    }
    if (withContainment && hasFlag(polyline_flag::closed) &&
        ((other.npts > 0 && pointInPolygon(other.points[0], npts, points)) ||
         pointInPolygon(points[0], other.npts, other.points))) {
        return true;
    }
    return anyMeeting(*this, other,
                      [](const point3d& meeting, const point3d&, const point3d&, const point3d& b0,
                         const point3d& b1) { return farFrom(meeting, b0, b1, kLenientClearance); });
}

bool VPolyline::crossesProperly(VPolyline& other, bool withOverlap) {
    if (npts < 2 || boxesApart(*this, other)) {
        return false;
    }
    if (withOverlap && hasFlag(polyline_flag::closed) && other.hasFlag(polyline_flag::closed) &&
        overlaps(other)) {
        return true;
    }
    return anyMeeting(*this, other,
                      [](const point3d& meeting, const point3d& a0, const point3d& a1, const point3d& b0,
                         const point3d& b1) {
                          return farFrom(meeting, b0, b1, kProperClearance) &&
                                 farFrom(meeting, a0, a1, kProperClearance);
                      });
}

bool VPolyline::touchesPointSequence(int count, const point3d* sequence) const {
    if (npts <= 0 || count <= 0) {
        return false;
    }
    point3d meeting;
    if (cnvPolylinesCross(npts, points, count, sequence, meeting)) {
        return true;
    }
    const point3d closing[2] = {points[0], points[npts - 1]};
    if (hasFlag(polyline_flag::closed) && npts > 2 &&
        cnvPolylinesCross(2, closing, count, sequence, meeting)) {
        return true;
    }
    return pointInPolygon(sequence[0], npts, points) || pointInPolygon(points[0], count, sequence);
}
