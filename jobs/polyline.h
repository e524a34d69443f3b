// Polyline: one cut line, material contour or single point of a job, with the settings it is cut with.
#pragma once

#include "geometry/matrix4.h"
#include "jobs/crossing.h"
#include "jobs/shared_area_mark.h"
#include "persistence/col_array.h"
#include "persistence/point3d.h"

#include <limits>
#include <memory>
#include <vector>

struct Polyline {
    // The largest finite double: no speed of its own.
    static constexpr double kSpeedNotSet = std::numeric_limits<double>::max();

    int id = -1;           // position in the cut list, given after loading
    BoolMark done;         // cut in the current run
    int tool = 0;          // head tool 1 to 5; -1 contour or rapid-move point; 0 none
    int toolbox_tool = 0;  // warehouse tool 6 to 99, 0 none; `tool` is then its holder
    int n_points = 0;
    std::vector<point3d> points;  // n_points valid at the front; the size is the room
    double speed = kSpeedNotSet;  // mm/s
    int comp_side = 0;            // -1 left, 0 none, +1 right
    int work_offset = 0;          // 0 to 6; 1 to 6 are the six work coordinate systems
    int n_pass = 1;
    double cached_length = 0;  // 3-D length (mm); 0 until computed
    bool disabled = false;
    int cut_phase = 1;
    int part_id = -1;
    bool out = false;       // outer contour of its part
    double v_speed = 0;     // plunge speed (mm/s); 0 none
    bool joined = false;    // made by joining lines with spline blends
    bool nofilter = false;  // the controller leaves this path unfiltered
    BoolMark in_own_area;
    BoolMark shared;
    point3d box_min, box_max;
    double cut_time = 0;  // job time (s) at which the line was cut

    Polyline() = default;
    // A copy of the n points with every other value at its default.
    Polyline(int n, const point3d* source);

    // Appends p, growing the room geometrically.
    void appendPoint(const point3d& p);
    // Appends the inner points of an open C1 spline through the four points, all with z -0.005 (which
    // marks blend points for drawing): 32 samples when p0 and p3 lie more than 50 mm apart in XY,
    // else 24.
    void appendSplineBlend(const point3d& p0, const point3d& p1, const point3d& p2, const point3d& p3);
    // Maps every point through the axis calibration tables (those of more than one row): Z alone, Y
    // blended by X, X blended by Y, all from the point's values before the mapping.
    // Point i with the axis calibration undone: where the drawing put it.
    point3d uncalibratedPoint(int i) const;
    void applyAxisCalibration();
    // Every point through the matrix in uncalibrated coordinates, calibrated again afterwards; the
    // bounding box follows.
    void transform(const Matrix4& matrix);
    void translate(const point3d& delta);
    // Mirrors about the vertical line through p: x becomes 2 p.x - x.
    void mirrorX(const point3d& p);
    // Turns the points about the centre by the angle (degrees), clockwise for a positive angle with
    // y up: (1, 0) by 90 about the origin goes to (0, -1).
    void rotate(const point3d& centre, double degrees);
    // The first point becomes the last.
    void reverse();
    // Componentwise least and greatest of the points; both all zeros without points.
    void boundingBox(point3d& minimum, point3d& maximum) const;
    // The sum of the 3-D segment lengths, kept in cached_length; a positive cached value is answered
    // unless recompute is asked.
    double length(bool recompute = false);
    // The X/Y distance along the line to a point on the segment that ends at vertex k; segment 0 is
    // the closing one of a closed line.
    double lengthAlongTo(int k, const point3d& p) const;
    // The X/Y length up to the end of the segment nearest to p (the first on ties); the distance to
    // a single point; the largest double without points.
    double lengthToNearestSegment(const point3d& p) const;
    // The smallest X/Y distance from p to the line; the largest double without points.
    double distanceTo(const point3d& p) const;
    // Signed area of the points as one ring, positive counter-clockwise. With firstLoopOnly a line
    // that crosses itself counts only its first loop: from the end of the earliest segment that a
    // later one crosses (the latest such one) to the start of that later segment. Segments that
    // share an end point count as crossing.
    double signedArea(bool firstLoopOnly = false) const;
    // Window: every point within the rectangle in X/Y (also without points); crossing: some point
    // within. The border counts as within.
    bool inRect(const point3d& low, const point3d& high, bool window) const;
    // Even-odd containment in X/Y, against all points or the first loop as signedArea finds it.
    bool containsPoint(const point3d& p, bool firstLoopOnly = false) const;
    // A closed line holding every point of the other.
    bool containsPolyline(const Polyline& other) const;
    // Whether a point of the other lies inside; an open line counts only when it nearly closes (at
    // least 3 points, the gap between its ends at most a third of its length).
    bool containsAnyPointOf(const Polyline& other);
    // The crossings with the other lines of the list, nearest along this line first. Crossings on
    // a segment's end vertex are left to the segment that starts there.
    CrossingList intersectionsWith(const col_array<Polyline>& list) const;
    // Fills a closed outline with lines along X, spacing apart and running back and forth; the
    // lines are new and the caller's. Nothing for an open line or a spacing of 1e-6 or less.
    void hatch(col_array<Polyline>& result, double spacing) const;
    // Draws the line on the work area's canvas; emphasised for the selection.
    void draw(bool emphasised) const;
    // The pieces on either side of the line X = c (Y = c with alongY), each ending or starting at
    // the crossing; a closed line's pieces run from one crossing round to the next. The pieces keep
    // the line's settings with id -1 and are the caller's. None below 2 points.
    std::vector<std::unique_ptr<Polyline>> splitAt(bool alongY, double c) const;

  private:
    // The points of the first loop of a line that crosses itself, or all points.
    void firstLoop(int& start, int& count) const;
};

bool isClosedPolyline(const Polyline& polyline);

// v scaled to length 1; left as it is when shorter than 1e-6.
void normalizeVector(point3d& v);
