// Tool-radius compensation: a path shifted sideways by a signed distance d (left of the direction
// of travel for d > 0), with its corners joined, its ends trimmed and its loops cut out where a
// plain offset runs back across itself, and every point pulled to between 0.995 |d| and 2 |d|
// from the path. Distances are measured in x and y; every result point keeps the height of the
// input corner it belongs to.
#pragma once

#include "geometry/point_list.h"

// The offset of the n points; a trailing run of points on the first point closes the path. The
// caller owns the result. A distance or coordinate that is no finite number gives the input back.
PointList offsetPolyline(double d, int n, const point3d* points, bool closed);

// The smallest x-y distance from P to the points and segments of the array (the largest double
// for no points). For a P near the start of its own path (r below 0.4 of the way along) an open
// array leaves out the segments that lie wholly within its last third by the path length given,
// for one near the end (r above 0.6) those within its first third; a closed one is scanned whole.
// nearest, when given, receives the index of the point or segment end found.
double distanceToPolyline(double r, const point3d& p, int n, const point3d* points, int* nearest, bool closed,
                          double length);

// Cuts the start (or the end) of an offset list back to where its end segment, prolonged by 2 |d|,
// crosses the list.
void trimOffsetEnd(bool atEnd, double d, PointList& list);

// Cuts one self-crossing loop near point i out of the list; true when the list changed.
bool removeOffsetLoop(int i, PointList& list, bool closed);
