// Cubic splines over the chord length of a path, and the averaged tangent the planners steer by.
//
// For n points P[0..n-1] a fit gives the segment lengths h[i] = |P[i+1] - P[i]| (at least 1e-6, so
// no later division meets a zero; h[n-1] = 0) and, per coordinate and segment, three coefficients:
// the coordinate at distance s along segment i (0 <= s <= h[i]) is P[i] + c1 s + c2 s^2 + c3 s^3.
// An optional fourth channel (one scalar per point: the speeds of the 3-D planner) is fitted the
// same way over the same lengths. Units: mm for positions and lengths, the channel's own for it.
//
// The results live in a SplineBuffers that the next fit overwrites. Its arrays hold twice the
// largest count fitted so far and are never shrunk, so steady planning allocates nothing.
#pragma once

#include "persistence/point3d.h"

#include <vector>

// One coordinate of one segment.
struct SplineCubic {
    double c1 = 0;
    double c2 = 0;
    double c3 = 0;
};

class SplineBuffers {
  public:
    // Makes room for n points in every array, growing to 2 n when short.
    void reserve(int n);

    std::vector<double> lengths;
    std::vector<SplineCubic> x, y, z, channel;
    std::vector<double> work, work2;  // the fits' scratch: tangents, elimination factors
};

// A fit's view of its buffers; count is 0 when nothing was fitted.
struct SplineFit {
    int count = 0;
    double* lengths = nullptr;
    SplineCubic* x = nullptr;
    SplineCubic* y = nullptr;
    SplineCubic* z = nullptr;
    SplineCubic* channel = nullptr;  // none without a fourth channel
};

// Hermite segments whose inner tangents are those of the parabola through each point and its two
// neighbours, with a zero second derivative at both ends. Segments meet with equal position and
// first derivative. false, and an empty fit, below three points.
bool fitHermiteSpline(SplineBuffers& buffers, int n, const point3d* points, const double* channel,
                      SplineFit& fit);

// The natural cubic spline (zero second derivative at both ends, continuous second derivative),
// solved by tridiagonal elimination. false, and an empty fit, below three points.
bool fitNaturalSpline(SplineBuffers& buffers, int n, const point3d* points, const double* channel,
                      SplineFit& fit);

// The spline's point at distance s along segment j, from that segment's first point start.
point3d splinePoint(const SplineFit& fit, const point3d& start, int j, double s);
// Its first derivative there (not normalised).
point3d splineDerivative(const SplineFit& fit, int j, double s);

// The path's direction averaged over the stretch from 0.75 mm behind to 2.25 mm ahead of distance s
// along segment j: 40 unit tangents, the middle 20 counted twice, summed and divided by 60. A closed
// path wraps round its ends; an open one is cut short at its start and held at its end. Not
// normalised.
point3d averageTangent(double s, int j, int n, const SplineFit& fit, bool closed);
