// The drawing that a group of tangled strokes makes (stroke_faces.h), as a plane graph: stroke ends,
// and corners that other strokes reach, within the tolerance of one another are one point; a point
// within the tolerance of another stroke's side splits that side there, so that two strokes drawn
// along one side, or overlapping where they meet, become one drawn line. The faces of the graph are
// read turning always to the left, so a bounded face runs counter-clockwise.
#pragma once

#include <vector>

#include "converter/vcnv_polyline.h"

struct CnvDrawnFace {
    std::vector<point3d> ring;  // counter-clockwise, the first point repeated at the end
    int line = 0;  // the first stroke of the pen that draws most of it, by its place in the group
};

struct CnvDrawnRest {
    std::vector<point3d> points;  // a run of drawn lines that bounds no face
    int line = 0;                 // the stroke it comes from, by its place in the group
};

struct CnvDrawing {
    std::vector<CnvDrawnFace> faces;  // bounded faces wider than the tolerance
    std::vector<CnvDrawnRest> rest;   // every drawn line that none of them runs along
};

// The faces and the rest of the drawing that the strokes make (open lines of 2 or more points with
// finite coordinates), with reach the tolerance in the plane.
CnvDrawing cnvDrawingOf(const std::vector<const VCnvPolyline*>& strokes, double reach);
