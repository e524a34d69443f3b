/*
 * Fits cubic segments to a path's points and reads positions, derivatives and a smoothed direction
 * back from them. Both fits share one course: the segment lengths are laid down first, then each
 * coordinate is solved alone and written to its own coefficient array. A SplineFit only points
 * into the SplineBuffers, so it is usable only while those stay alive and unchanged. The fit keeps
 * no points, which is why evaluating a position needs the segment's first point from the caller.
 */
#include "control/path_splines.h"

#include "geometry/point_math.h"
#include "geometry/tolerance.h"

#include <algorithm>

using namespace point_math;

namespace {

// The three coordinates and the optional channel, each fitted alone by the same formulas.
struct Channels {
    const point3d* points;
    const double* channel;

    double value(int c, int i) const {
        switch (c) {
            case 0:
                return points[i].x;
            case 1:
                return points[i].y;
            case 2:
                return points[i].z;
            default:
                return channel[i];
        }
    }
};

// The order must match the cases of Channels::value, or one coordinate's cubics land in another's
// array.
SplineCubic* outputOf(const SplineFit& fit, int c) {
    SplineCubic* outputs[] = {fit.x, fit.y, fit.z, fit.channel};
    return outputs[c];
}

// Fills the lengths and points the fit at the buffers; false below three points.
bool beginFit(SplineBuffers& buffers, int n, const point3d* points, const double* channel, SplineFit& fit) {
    // Cleared before the count is checked, so a refused fit doesn't keep the pointers of the one
    // before.
    fit = SplineFit{};
    if (n < 3) {
        return false;
    }
    // Must come before the pointers are taken below, since growing can move the arrays.
    buffers.reserve(n);
    for (int i = 0; i + 1 < n; ++i) {
        buffers.lengths[i] = std::max(distance(points[i + 1], points[i]), kShortestLength);
    }
    buffers.lengths[n - 1] = 0;
    fit = {n,
           buffers.lengths.data(),
           buffers.x.data(),
           buffers.y.data(),
           buffers.z.data(),
           channel ? buffers.channel.data() : nullptr};
    return true;
}

// Without a channel c stops at 2, so neither the null input nor the null output for c = 3 is
// touched.
int channelCount(const double* channel) {
    return channel ? 4 : 3;
}

// Needs n >= 3, so that the first and last segments are distinct and d[1] exists. Only d[1] to
// d[n-2] are written and read.
void fitHermiteChannel(int n, const double* h, const Channels& in, int c, double* d, SplineCubic* out) {
    auto p = [&](int i) { return in.value(c, i); };
    for (int i = 1; i + 1 < n; ++i) {
        // Each neighbouring slope is weighted by the other segment's length, so the shorter side
        // counts more: lengths 1 and 3 with slopes 2 and 6 give (6 * 1 + 2 * 3) / 4 = 3.
        d[i] =
            ((p(i + 1) - p(i)) * h[i - 1] / h[i] + (p(i) - p(i - 1)) * h[i] / h[i - 1]) / (h[i - 1] + h[i]);
    }
    const double first = (p(1) - p(0)) / h[0];
    // With c2 fixed at 0, the two remaining coefficients are set by reaching p(1) with tangent
    // d[1].
    out[0] = {(3 * first - d[1]) / 2, 0, (d[1] - first) / (2 * h[0] * h[0])};
    for (int i = 1; i + 2 < n; ++i) {
        const double slope = (p(i + 1) - p(i)) / h[i];
        out[i] = {d[i], (3 * slope - 2 * d[i] - d[i + 1]) / h[i],
                  (d[i] + d[i + 1] - 2 * slope) / (h[i] * h[i])};
    }
    const int last = n - 2;
    const double hl = h[last];
    const double c3 = ((p(last) - p(last + 1)) / hl + d[last]) / (2 * hl * hl);
    // The second derivative 2 c2 + 6 c3 s vanishes at s = hl because c2 is -3 c3 hl.
    out[last] = {d[last], -3 * c3 * hl, c3};
}

// g is a sixth of the second derivative, zero at both ends; the inner rows
// h[i-1] g[i-1] + 2 (h[i-1] + h[i]) g[i] + h[i] g[i+1] = s[i] - s[i-1] are diagonally dominant, so
// the elimination needs no pivoting.
void fitNaturalChannel(int n, const double* h, const Channels& in, int c, double* g, double* factor,
                       SplineCubic* out) {
    auto slope = [&](int i) { return (in.value(c, i + 1) - in.value(c, i)) / h[i]; };
    g[0] = g[n - 1] = 0;
    factor[0] = 0;
    // Forward sweep. For values 0, 1, 0 at lengths 1, 1 the pivot is 4 and g[1] = (-1 - 1) / 4 =
    // -0.5, so segment 0 becomes 1.5 s - 0.5 s^3, which is 1 at s = 1.
    for (int i = 1; i + 1 < n; ++i) {
        const double pivot = 2 * (h[i - 1] + h[i]) - h[i - 1] * factor[i - 1];
        factor[i] = h[i] / pivot;
        g[i] = (slope(i) - slope(i - 1) - h[i - 1] * g[i - 1]) / pivot;
    }
    // Back substitution starts at n - 3, as g[n-2] is already final with g[n-1] zero.
    for (int i = n - 3; i >= 1; --i) {
        g[i] -= factor[i] * g[i + 1];
    }
    for (int i = 0; i + 1 < n; ++i) {
        out[i] = {slope(i) - h[i] * (2 * g[i] + g[i + 1]), 3 * g[i], (g[i + 1] - g[i]) / h[i]};
    }
}

double cubicDerivative(const SplineCubic& k, double s) {
    return k.c1 + (2 * k.c2 + 3 * k.c3 * s) * s;
}

// The change since the segment's start, without the constant term.
double cubicOffset(const SplineCubic& k, double s) {
    return ((k.c3 * s + k.c2) * s + k.c1) * s;
}

}  // namespace

void SplineBuffers::reserve(int n) {
    // The arrays grow together here, so the size of lengths stands for them all.
    if (n <= int(lengths.size())) {
        return;
    }
    const size_t room = 2 * size_t(n);
    lengths.resize(room);
    for (auto* cubics : {&x, &y, &z, &channel}) {
        cubics->resize(room);
    }
    work.resize(room);
    work2.resize(room);
}

bool fitHermiteSpline(SplineBuffers& buffers, int n, const point3d* points, const double* channel,
                      SplineFit& fit) {
    if (!beginFit(buffers, n, points, channel, fit)) {
        return false;
    }
    const Channels in{points, channel};
    for (int c = 0; c < channelCount(channel); ++c) {
        // The scratch can be shared because one channel is finished before the next begins.
        fitHermiteChannel(n, fit.lengths, in, c, buffers.work.data(), outputOf(fit, c));
    }
    return true;
}

bool fitNaturalSpline(SplineBuffers& buffers, int n, const point3d* points, const double* channel,
                      SplineFit& fit) {
    if (!beginFit(buffers, n, points, channel, fit)) {
        return false;
    }
    const Channels in{points, channel};
    for (int c = 0; c < channelCount(channel); ++c) {
        fitNaturalChannel(n, fit.lengths, in, c, buffers.work.data(), buffers.work2.data(), outputOf(fit, c));
    }
    return true;
}

point3d splinePoint(const SplineFit& fit, const point3d& start, int j, double s) {
    return {start.x + cubicOffset(fit.x[j], s), start.y + cubicOffset(fit.y[j], s),
            start.z + cubicOffset(fit.z[j], s)};
}

point3d splineDerivative(const SplineFit& fit, int j, double s) {
    return {cubicDerivative(fit.x[j], s), cubicDerivative(fit.y[j], s), cubicDerivative(fit.z[j], s)};
}

point3d averageTangent(double s, int j, int n, const SplineFit& fit, bool closed) {
    constexpr int kSamples = 40;
    const double* h = fit.lengths;
    double x = s - 0.75;
    double window = 3;
    // Steps back over as many segments as the 0.75 mm spans, since one may be far shorter than
    // that.
    while (x < 0) {
        if (j > 0) {
            x += h[--j];
        } else if (closed) {
            // Segment n - 2 is the last one, so a closed path must repeat its first point as its
            // last.
            j = n - 2;
            x += h[j];
        } else {
            // x is negative here, so the window loses what lies before the start while its far end
            // stays put: s = 0.25 on segment 0 gives x = -0.5 and a window of 2.5.
            window = x + 3;
            x = 0;
        }
    }
    // Moves on to the next segment whenever x reaches the end of this one.
    auto normalise = [&] {
        while (x >= h[j]) {
            if (j < n - 2) {
                x -= h[j++];
            } else if (closed) {
                x -= h[j];
                j = 0;
            } else {
                // Later samples are pulled back here too, so they repeat the end's tangent.
                x = h[j];
                return;
            }
        }
    };
    point3d total;
    for (int i = 0; i < kSamples; ++i) {
        normalise();
        point3d tangent = splineDerivative(fit, j, x);
        const double size = length(tangent);
        // A vanishing derivative is added as it is, which avoids dividing by almost zero; the
        // divisor stays 60 all the same.
        if (size > kShortestLength) {
            tangent = scaled(tangent, 1 / size);
        }
        const double weight = (i >= 10 && i < 30) ? 2 : 1;
        total = sum(total, scaled(tangent, weight));
        x += window / (kSamples - 1);
    }
    return scaled(total, 1.0 / 60);
}
