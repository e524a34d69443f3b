// Resampling a point list along a smooth curve through its points.
//
// The curve is parameterised by chord length: segment k runs from P(k) to P(k+1) (a closed curve also
// from P(n-1) back to P(0)) over s = 0 .. h(k), h(k) = |P(k+1) - P(k)| in three coordinates, a chord of
// exactly 0 counting as 0.001. Each coordinate of segment k is P(k) + b s + c s^2 + e s^3, and one
// `point3d` per segment holds that coordinate's (b, c, e).
//
// Type 1 (C1) takes Bessel tangents (the slope of the parabola through each point and its neighbours)
// and joins them by cubic Hermite segments; the open curve ends with zero curvature. Type 2 (C2) is the
// natural cubic spline when open and the periodic one when closed. Samples are evenly spaced in the
// parameter, not in arc length.
#pragma once

#include "geometry/point_list.h"

#include <memory>
#include <vector>

enum SplineType { kSplineC1 = 1, kSplineC2 = 2 };

// The work buffers of one thread: chord lengths and the x, y and z coefficients (n + 1 entries each),
// plus scratch for the C2 solve. They grow to the largest n asked for and never shrink, so repeated
// short blends allocate nothing after the first.
struct ResampleBuffers {
    std::vector<double> chords;
    std::vector<point3d> x, y, z;
    std::vector<double> scratch;
};

// Curve through the points of input sampled into output, whose count m is the number of samples and
// whose points are the only thing written. A last point that repeats the first (within 1e-6, summed
// over x, y and z) is dropped and closes the curve; otherwise closed says. false, output untouched,
// with fewer than three points left or a type that is neither C1 nor C2 (which is logged).
bool resampleSpline(const PointList& input, PointList& output, bool closed, int type);

// The calling thread's buffers, made large enough for n points.
ResampleBuffers& ensureSplineBuffers(int n);

// h(0) .. h(n-2), and h(n-1) back to the first point when closed; answers their sum.
double splineChordLengths(int n, const point3d* points, double* chords, bool closed);

void splineC1Open(int n, const double* chords, const point3d* points, point3d* x, point3d* y, point3d* z);
void splineC1Closed(int n, const double* chords, const point3d* points, point3d* x, point3d* y, point3d* z);
void splineC2Open(int n, const double* chords, const point3d* points, point3d* x, point3d* y, point3d* z,
                  std::vector<double>& scratch);
void splineC2Closed(int n, const double* chords, const point3d* points, point3d* x, point3d* y, point3d* z,
                    std::vector<double>& scratch);

// m samples: the first point, m - 2 points at parameter steps of total / (m - 1), and the last point
// (the first again when closed). A sample exactly at a segment's end stays on the earlier segment.
void splineSample(int n, int m, double total, const double* chords, const point3d* x, const point3d* y,
                  const point3d* z, const point3d* points, point3d* out, bool closed);

// For every input point the coefficient of its segment for the given derivative order (1: b, 2: c,
// 3: e), times (order - 1)!. The open curve's last point, which starts no segment, repeats the last
// segment's. None when the curve cannot be fitted or the order is not 1 to 3.
std::unique_ptr<PointList> splineDerivativeTable(int order, const PointList& input, bool closed, int type);
