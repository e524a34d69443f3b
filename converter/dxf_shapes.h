// The points of one drawing entity: what a cutting head would follow. Each reader takes one entity
// element of the filter's document and gives a new shape, or none where said. Closed figures repeat
// their first point at the end; no shape carries a closed flag. The kind says which reader made it.
#pragma once

#include "converter/dxf_attributes.h"

// The curve C + cos t A + sin t B for t from start to end (radians, counter-clockwise), where A is the
// axis vector and B = ratio (-A.y, A.x, 0). The step is 6 degrees below an axis length of 20, 3 below
// 200, 0.5 below 2000, 0.1 beyond; the last point lies exactly at the end angle, and equal angles give
// that one point. A zero axis, or an angle that is no finite number, gives the centre alone.
CnvDxfShape cnvArcToPoints(point3d centre, point3d axis, double ratio, double start, double end);

// Polylines and lightweight polylines: the vertices, each bulged segment replaced by arc points, the
// first point repeated at the end when bit 0 of `flags` is set. None without a vertex.
CnvDxfShape cnvReadDxfPolyline(xmlNodePtr entity);

CnvDxfShape dxfReadLine(xmlNodePtr entity);     // its two ends
CnvDxfShape dxfReadPoint(xmlNodePtr entity);    // one point
CnvDxfShape dxfReadFace(xmlNodePtr entity);     // four corners as stored, then the first again
CnvDxfShape dxfReadArc(xmlNodePtr entity);      // angles in degrees
CnvDxfShape dxfReadCircle(xmlNodePtr entity);   // a full turn from angle 0
CnvDxfShape dxfReadEllipse(xmlNodePtr entity);  // angles in radians
// The control polygon of the first `control-count` children named control; none when the count is
// below 1.
CnvDxfShape dxfReadSpline(xmlNodePtr entity);
CnvDxfShape dxfReadXline(xmlNodePtr entity);  // the base point, then the direction as a point
