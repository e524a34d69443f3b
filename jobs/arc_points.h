// The points of a circular arc appended to a point buffer: the arc starts at the buffer's last point,
// turns about a centre in one of the three principal planes, and walks the coordinate along the
// plane's normal linearly towards the end point's, so helices come out too.
#pragma once

#include "geometry/point_list.h"

// The most points an arc ever leaves in a buffer, whatever room the buffer has.
constexpr int kArcBufferLimit = 65536;

// plane 0 turns in XY about +Z, 1 in XZ about +Y, 2 in YZ about +X; a positive angle (radians) turns
// counter-clockwise about that normal. The arc ends where the angle puts it in the plane, with the end
// point's normal coordinate. The steps are 0.05 rad, finer for radii above 25 and 100 mm, and at least
// 8 per arc. Nothing is appended to an empty buffer, about a centre within 1e-6 mm of the start in the
// plane, or for an angle that is no number; an angle of 0 appends only the end. Points never go past
// the buffer's room (nor past kArcBufferLimit). false when nothing was appended.
bool appendArc(PointList& list, const point3d& centre, double angle, const point3d& end, int plane);
