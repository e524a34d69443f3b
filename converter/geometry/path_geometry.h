// Plane measures and tests on point arrays (an int count and that many contiguous points), used
// by the segment primitives, the polygon clean-ups and the converter's polyline. All of them read
// only x and y (except where a corner's z is noted), keep no state and only read the points.
#pragma once

#include "persistence/point3d.h"

// Signed shoelace area of the ring through the points (the closing edge implied): positive when
// they run counter-clockwise with y up; 0 below 3 points. A repeated closing point adds nothing.
double polygonArea(int n, const point3d* points);

// Even-odd crossing test of the point against the ring of the points (closing edge included);
// false below 3 points. A point exactly on an edge falls inside or outside by the edge's direction.
bool pointInPolygon(const point3d& point, int n, const point3d* points);

// Smallest and largest x and y of the points. Both corners take the first point's z; no points
// give two corners at the origin.
void pointsBoundingBox(int n, const point3d* points, point3d& minimum, point3d& maximum);

// True when twice the plane area of the triangle a, b, c is below the tolerance. The area is not
// divided by any length, so the test loosens as the points move apart.
bool pointsCollinear(const point3d& a, const point3d& b, const point3d& c);
