// Segment and point primitives of the converter's point-array geometry: meeting points of segments
// and of open polylines, the nearest point on a segment, the span of a polygon along a row, and
// point and rectangle containment. Everything is decided in the plane of x and y; z is carried.
//
// Point arrays are an int count and that many contiguous points, only read here. The crossing
// operations take an array as an open polyline of count - 1 segments; its closing edge takes part
// only when the array repeats its first point at the end. A rectangle is two points, its minimum
// corner then its maximum corner (x and y only).
#pragma once

#include "persistence/point3d.h"

// Whether segment P (p0-p1) meets segment Q (q0-q1). The meeting point is written only on true:
// a shared end point (P's end when they coincide); for collinear overlaps q0 when it lies on P,
// else q1 when it does, else p0; otherwise the crossing on P, with P's start z. A segment whose ends
// coincide meets nothing but at a shared end; one that only rises or falls in z stands for its
// plane point.
bool cnvSegmentsIntersect(const point3d& p0, const point3d& p1, const point3d& q0, const point3d& q1,
                          point3d& meeting);

// Whether any segment of polyline A meets one of polyline B; meeting is the first meeting found,
// walking A's segments and, for each, B's segments in order. Untouched on false.
bool cnvPolylinesCross(int nA, const point3d* a, int nB, const point3d* b, point3d& meeting);

// Counts the meetings of every segment pair of A and B, in the order of cnvPolylinesCross.
// meetings null: only counts. Capacity 0: stores every meeting (the caller gives room for them
// all); above 0: stores and counts the first capacity meetings; negative: stores and counts none.
int cnvPolylineCrossings(int nA, const point3d* a, int nB, const point3d* b, point3d* meetings, int capacity);

// The point of segment a-b nearest to p. The optional parameter receives the unclamped position
// of p's foot along the segment (0 at a, 1 at b); 0 when p lies on a or the segment has no plane
// length. The foot is taken with a 3-D dot product over the plane length squared.
point3d cnvNearestPointOnSegment(const point3d& p, const point3d& a, const point3d& b,
                                 double* parameter = nullptr);

// Smallest and largest x, truncated toward zero, at which the ring of the points (closing edge
// included) meets the row at height y; an edge takes part when exactly one of its ends lies below
// the row, and a flat one gives both its ends. 0 and 0 when no edge takes part.
void cnvLineCrossingSpan(double y, int n, const point3d* points, int& leftmost, int& rightmost);

// Whether the point lies in the rectangle, borders included.
bool cnvPointInRect(const point3d& point, const point3d* rect);

// Whether the rectangle (x0, y0)-(x1, y1) lies inside the polygon: its four corners inside and none
// of its edges meeting the polygon's outline, taken as an open polyline (touching counts as meeting).
bool cnvRectInsidePolygon(double x0, double y0, double x1, double y1, const point3d* points, int n);
