// Splines as the curves they define, laid out in chords for cutting: a B-spline (rational or not) by
// its degree, knots, control points and weights, and a cubic through fit points.
#pragma once

#include "persistence/point3d.h"

#include <vector>

struct BSplineCurve {
    int degree = 3;
    std::vector<point3d> controls;
    std::vector<double> weights;  // one for each control point; empty: all 1
    std::vector<double> knots;    // controls + degree + 1 values that never fall; empty: clamped uniform
};

// Points along the curve from the start of its knot domain to its end, no chord further than the
// tolerance from the curve between its ends. Empty when the curve is not well defined: a degree
// below 1, fewer than degree + 1 control points, knots of the wrong count, falling or leaving no
// domain, a weight that is not positive, or a value that is no finite number.
std::vector<point3d> bsplineChords(const BSplineCurve& curve, double tolerance);

// The cubic spline through the fit points (repeats dropped), parameterised by chord length, twice
// continuously differentiable, leaving the first point along startTangent and reaching the last
// along endTangent; a tangent that is null or of no length is estimated from the five points nearest
// its end. Two points give their straight line; fewer, or a value that is no finite number, nothing.
// Chords keep within the tolerance as above.
std::vector<point3d> fitSplineChords(const std::vector<point3d>& fits, const point3d* startTangent,
                                     const point3d* endTangent, double tolerance);
