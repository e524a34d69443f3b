// Measures and tests on point arrays: an int count and that many contiguous points (millimetres).
// They keep no state, allocate nothing and only read the points. The tolerance is 1e-6 mm
// throughout; two points coincide when |dx| + |dy| + |dz| is below it.
#pragma once

#include "persistence/point3d.h"

constexpr double kGeometryTolerance = 1e-6;

bool pointsCoincide(const point3d& a, const point3d& b);

// Whether segment AB meets segment CD, and where (result is written only then). Segments that
// share an end point meet there, even collinear ones; a zero-length segment meets nothing else.
// Collinear overlaps give C when it lies on AB, else D when it does, else A. A pure plane test
// takes copies of the points with z set to 0.
bool intersectSegments(const point3d& a, const point3d& b, const point3d& c, const point3d& d,
                       point3d& result);

// The point of segment AB nearest to P, and its parameter along AB (below 0 or above 1 when the
// nearest point is an end); t is 0 when P lies on A or the segment has no length.
point3d& closestPointOnSegment(point3d& result, const point3d& p, const point3d& a, const point3d& b,
                               double* t = nullptr);

// Signed shoelace area of the ring (closing edge implied): positive counter-clockwise with y up;
// 0 below 3 points. A repeated closing point adds nothing.
double polygonArea(int n, const point3d* points);

// Length along the points from index start to index end (swapped when end is smaller); an end that
// is negative or not below n means the last point. 0 below 2 points or for a start outside.
double pathLength(int n, const point3d* points, int start, int end);

// Length from the larger index forward through the closing segment round to the smaller one.
// 0 below 2 points or for an index outside.
double closedPathLength(int n, const point3d* points, int first, int second);

// Even-odd test in x and y, the ring closed; false below 3 points. A point exactly on an edge
// falls inside or outside by the edge's direction.
bool pointInPolygon(const point3d& point, int n, const point3d* points);

// True when the first point lies within 1e-6 (straight-line distance) of the last point (more than
// 2 points), the second-last (more than 3) or the third-last (more than 4): a path that returns to
// its start and runs on for one or two more points counts as closed.
bool isClosedPolyline(int n, const point3d* points);

// Smallest and largest x and y of the points. Both corners take the first point's z; no points
// give two corners at the origin.
void boundingBox2d(int n, const point3d* points, point3d& minimum, point3d& maximum);

// True when the plane cross product (b - a) x (c - a), twice the triangle's area, is below the
// tolerance. It is not divided by any length, so the test loosens as the points move apart.
bool isCollinear(const point3d& a, const point3d& b, const point3d& c);

// The first crossing of two point arrays: segments of a in order, against segments of b in
// order, once their x-y boxes overlap. The segment indices are written when given.
bool intersectPolylines(int nA, const point3d* a, int nB, const point3d* b, point3d& crossing,
                        int* segmentA = nullptr, int* segmentB = nullptr);

// Distance from P to the nearest segment of the open path (to its point when it has one);
// 1e300 for no points.
double pointPolylineDistance(const point3d& p, int n, const point3d* points);
