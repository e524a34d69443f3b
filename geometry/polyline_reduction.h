// Passes that shorten a point array in place: the kept points move to the front and the count
// becomes their number, so a caller may pass the point array of a live polyline. Distances are
// straight-line, in millimetres, over all three coordinates.
#pragma once

#include "persistence/point3d.h"

// Drops every point nearer than minLength to the point kept before it (the first point stays);
// a closed path first loses its last point when that lies within minLength of the first.
void removeShortSegments(int& n, point3d* points, bool closed, double minLength);

// Drops the points that a path can do without: those that turn the path less than the cosine
// limit allows (squaredCosineLimit is the square of the cosine, 0.8830222216 for 20 degrees) and
// stay within minDistance of the line from the last kept point onward. Segments longer than
// maxLength and turns of more than 90 degrees always keep their points.
void simplifyPolyline(int& n, point3d* points, double minDistance, double squaredCosineLimit,
                      double maxLength);

// Cuts the path to the loop between its first two crossing segments: the crossing, the points
// between, the crossing again. false, and nothing changed, when no two segments cross.
bool cutAtFirstCrossing(int& n, point3d* points);

// Moves both end points outward along their segments by the length.
void extendEnds(int n, point3d* points, double length);
