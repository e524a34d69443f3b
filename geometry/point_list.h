// A point buffer: `count` valid points at the front of `points`, whose size is the room the
// buffer has, and the colour a drawing gave them (0 when made).
#pragma once

#include "persistence/point3d.h"

#include <vector>

// The most points an arc ever leaves in a buffer, whatever room the buffer has.
constexpr int kArcBufferLimit = 65536;

// The in-plane axes (u, v with u x v along the normal) and the normal of each arc plane, as coordinate
// members: 0 XY about +Z, 1 ZX about +Y, 2 YZ about +X.
struct ArcPlaneAxes {
    double point3d::*u;
    double point3d::*v;
    double point3d::*normal;
};
extern const ArcPlaneAxes kArcPlanes[3];

struct PointList {
    int count = 0;
    std::vector<point3d> points;
    int colour = 0;

    PointList() = default;
    // n points, count n; their z is 0 and their x and y are left to the filler.
    explicit PointList(int n);

    // Smooths each corner with a few points on a curve of about `size` mm (at most 2) and adds
    // approach points on long segments. Only corners whose cosine is below cosineLimit are
    // rounded, and of those with side > 0 only left turns, with side < 0 only right turns.
    void roundCorners(double size, double cosineLimit, int side);

    // Joins the other list to this one at their nearest ends (reversing as needed) when those lie
    // within maxDistance; a shared end point is kept once. false, nothing changed, otherwise.
    bool joinNearestEnds(const PointList& other, double maxDistance);

    // Moves each point that lies straight above or below a neighbour 0.001 mm in x and y towards its
    // other neighbour, so that the offsetter meets no segment without a direction in the plane.
    void separatePlungePoints();

    // Appends the points of a circular arc that starts at the last point. plane 0 turns in XY about
    // +Z, 1 in XZ about +Y, 2 in YZ about +X; a positive angle (radians) turns counter-clockwise about
    // that normal, and the coordinate along the normal walks linearly to the end point's, so helices
    // come out too. The steps are 0.05 rad, finer for radii above 25 and 100 mm, at least 8 per arc.
    // Nothing is appended to an empty buffer, about a centre within 1e-6 mm of the start in the
    // plane, or for an angle that is no number; an angle of 0 appends only the end. Points never go
    // past the buffer's room (nor past kArcBufferLimit). false when nothing was appended.
    bool appendArc(const point3d& centre, double angle, const point3d& end, int plane);

    // Drops the first `length` mm of the path (3-D arc length): it then begins at the point that far
    // along, or at the next vertex when that point lies within 1e-6 of it. A length beyond the path
    // leaves only the last point; a list of fewer than 2 points or a length of 1e-6 or less stays.
    void trimStart(double length);
};

// Appends a point, growing the buffer in steps of 32 points when it is full; the point may be one of
// the list's own (a closing copy of its first point).
void appendPointGrow(PointList& list, const point3d& p);
