// VCnvPolyline: the converter's one line type, a VPolyline with the attributes a line carries through
// the converter into a cut job. The pen is the low 8 bits of flags; closure is decided from the
// points (isClosed), never from the closed flag.
//
// Invariant: the point block holds exactly npts points and is null only when npts is 0.
#pragma once

#include <cfloat>

#include "converter/geometry/point_math.h"
#include "converter/geometry/tolerance.h"
#include "converter/polyline/vpolyline.h"

// The closure rule of VCnvPolyline::isClosed over count points read by at(i): the first point lies
// within 1e-6 (3-D) of the last, second-last or third-last point.
template <typename At>
bool cnvRunIsClosed(int count, At at) {
    for (int back = 1; back <= 3; ++back) {
        if (count > back + 1 && point_math::distance(at(0), at(count - back)) < kCnvTolerance) {
            return true;
        }
    }
    return false;
}

class VCnvPolyline : public VPolyline {
  public:
    int id = -1;  // stroke serial number; copies and pieces keep it
    bool done = false;
    int head_tool = 0;
    double max_speed = DBL_MAX;  // no limit
    int reserved_int = 0;
    int n_pass = 1;
    double cached_length = 0;  // 0 or less: no length cached
    bool reserved_flag = false;
    int cut_phase = 1;
    int part_id = -1;
    bool out = false;  // the line is a part's outer outline
    double v_value = 0;
    unsigned char line_flags = 0;
    VCnvPolyline* shrunk = nullptr;  // the shrunk working copy, not owned
    // Where strokes meet at junctions of more than two ends (line_junctions.h): each end's key, first
    // then last, and the key of the only end that it may join, -1 for any. The ends that stay keep
    // theirs through joins; copies start without.
    int end_key[2] = {-1, -1};
    int end_mate[2] = {-1, -1};

    VCnvPolyline(int count, const point3d* source) : VPolyline(source, count) {}
    // The source's converter attributes and a copy of its points; never its shrunk link.
    VCnvPolyline(const VCnvPolyline& source);
    VCnvPolyline& operator=(const VCnvPolyline&) = delete;

    int pen() const { return int(flags & polyline_flag::pen); }
    void setPen(int pen) { flags = (flags & ~polyline_flag::pen) | (uint32_t(pen) & polyline_flag::pen); }

    // Copies every converter attribute, the pen byte of flags and the area; not the points, npts,
    // shrunk or the other flag bits.
    void copyAttributes(const VCnvPolyline& source);
    void appendPoint(const point3d& point);
    void reverse();

    // The first point lies within 1e-6 (3-D) of the last, second-last or third-last point.
    bool isClosed() const;
    // The 3-D path length, from the cache unless recompute or nothing is cached.
    double length(bool recompute);
    // The 3-D path length computed afresh; the cache is neither read nor written.
    double totalLength() const;
    // Absolute plane area, also stored in `area`.
    double area();
    // The 3-D bounding box; needs at least one point.
    void extents(point3d& minimum, point3d& maximum) const;
    // The line on stderr, for debugging.
    void dump() const;

    // Joining and trimming (vcnv_polyline_edits.cpp); distances in the plane.
    // Absorbs other when one of its ends lies within tolerance (+1e-6) of one of this line's ends,
    // the nearest pair winning in the order first-first, first-last, last-first, last-last; only this
    // line is ever reversed. Ends within 1e-6 become one point; a wider gap becomes a segment. Open
    // lines of 2 or more points only, and other must have a length. An end with a mate (end_mate)
    // joins only that end, and an end without one only ends without. other is left as it was.
    bool joinWith(VCnvPolyline& other, double tolerance);
    // Shortens an open path by t at each end, measured along it (3-D); nothing when the path is no
    // longer than 2t, or when the segment reached at the front has no length.
    void trimEnds(double t);
    // Remove the first or last k points, when fewer than the count.
    void removeFirstPoints(int k);
    void removeLastPoints(int k);
    // The last point takes the first point's coordinates.
    void copyFirstToLast();
    // This line is closed and a point of other lies inside it (even-odd, in the plane).
    bool containsAnyPoint(const VCnvPolyline* other) const;

    // Moves a closed line of 3 or more points d to the right of its direction of travel: inward for
    // a clockwise outline. Other lines stay as they are.
    void offset(double d);

    // Start points of closed lines; open lines are left as they are. A closed line here repeats its
    // first point at the end, and keeps doing so.
    // Starts at the vertex whose turn comes nearest a right angle, the earliest of equals, and says
    // "Found corner near %lf,%lf @ %d" on stderr.
    void findCorner();
    // Starts at the vertex nearest point in the plane, the first of equals.
    void startNearest(const point3d& point);
    // Starts at the vertex nearest the maximum corner of the box.
    void startUpperRight();
    // Reverses the line when bringing the angle from its first to its last point, plus offset, into
    // lo to hi takes an odd number of half turns. A range of a full turn changes nothing.
    void orientDirection(double lo, double hi, double offset);

    // Appends the pieces between the corners where the line turns (corner_breaking.cpp), then sets
    // its own pen to 0 when it made any; the line's points stay as they are.
    void breakAtCorners(col_list<VCnvPolyline>& pieces, double cosineLimit);

    // Point and line tests in the plane (vcnv_polyline_queries.cpp); closure by isClosed. Declared
    // again here with their own meanings, distanceToPoint and containsPolyline hide VPolyline's.
    // q lies on a segment (the closing one first when closed): collinear within 1e-6 of twice the
    // triangle's area and between the ends. A segment without plane length holds only a point
    // coinciding with its end.
    bool pointOnLine(const point3d& q) const;
    // Closed, and every point of other inside (even-odd) or on this line; true for an empty other.
    bool containsPolyline(const VCnvPolyline& other) const;
    // Even-odd containment; with firstLoopOnly and more than 3 points, against the loop that the
    // first self-crossing closes, when there is one.
    bool containsPoint(const point3d& p, bool firstLoopOnly) const;
    // Smallest plane distance to a segment (the closing segment not added); the largest double
    // without points.
    double distanceToPoint(const point3d& p) const;
    // Plane path length from the first point to the end of the segment nearest p, the first of
    // equally near ones; the largest double without points, the distance to a lone point.
    double lengthToNearestSegment(const point3d& p) const;
    // all: every point in the box (true without points); else some point is. Borders count, z not.
    bool insideBox(const point3d& minimum, const point3d& maximum, bool all) const;
};
