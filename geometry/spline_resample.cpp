#include "geometry/spline_resample.h"

#include "geometry/polyline_geometry.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double point3d::*kCoordinates[3] = {&point3d::x, &point3d::y, &point3d::z};

// The points and chords of one fit, read one coordinate at a time; indices wrap round the n points
// so that a closed curve's closing segment is segment n - 1.
struct SplineInput {
    int n;
    const double* chords;
    const point3d* points;
    double point3d::*q;

    double value(int i) const { return points[(i + n) % n].*q; }
    double chord(int k) const { return chords[(k + n) % n]; }
    double slope(int k) const { return (value(k + 1) - value(k)) / chord(k); }
    // The slope at point i of the parabola through its neighbours.
    double besselTangent(int i) const {
        return (slope(i) * chord(i - 1) + slope(i - 1) * chord(i)) / (chord(i - 1) + chord(i));
    }
    // The cubic of segment k that leaves with tangent m0 and arrives with tangent m1.
    point3d hermite(int k, double m0, double m1) const {
        const double h = chord(k), d = slope(k);
        return {m0, (3 * d - 2 * m0 - m1) / h, (m0 + m1 - 2 * d) / (h * h)};
    }
    point3d hermite(int k) const { return hermite(k, besselTangent(k), besselTangent(k + 1)); }
    // The cubic of segment k with second derivatives M0 at its start and M1 at its end.
    point3d fromCurvatures(int k, double m0, double m1) const {
        const double h = chord(k);
        return {slope(k) - h * (2 * m0 + m1) / 6, m0 / 2, (m1 - m0) / (6 * h)};
    }
};

void c1Open(const SplineInput& in, point3d* co) {
    const int last = in.n - 2;
    const double m1 = in.besselTangent(1), d0 = in.slope(0), h0 = in.chord(0);
    co[0] = {(3 * d0 - m1) / 2, 0, (m1 - d0) / (2 * h0 * h0)};
    for (int k = 1; k < last; ++k) {
        co[k] = in.hermite(k);
    }
    const double m = in.besselTangent(last), h = in.chord(last);
    const double e = (m - in.slope(last)) / (2 * h * h);
    co[last] = {m, -3 * e * h, e};
}

// Thomas elimination of the tridiagonal system (sub a, diagonal b, super c) for x; work holds n.
void solveTridiagonal(int n, const double* a, const double* b, const double* c, const double* r, double* x,
                      double* work) {
    work[0] = c[0] / b[0];
    x[0] = r[0] / b[0];
    for (int i = 1; i < n; ++i) {
        const double pivot = b[i] - a[i] * work[i - 1];
        work[i] = c[i] / pivot;
        x[i] = (r[i] - a[i] * x[i - 1]) / pivot;
    }
    for (int i = n - 2; i >= 0; --i) {
        x[i] -= work[i] * x[i + 1];
    }
}

// The system of second derivatives M(i) at the points i = first .. first + count - 1: each row ties
// M(i) to its neighbours over the chords on either side.
struct CurvatureSystem {
    double *a, *b, *c, *r, *m, *z, *u, *work;

    CurvatureSystem(std::vector<double>& scratch, int n) {
        scratch.resize(std::max(scratch.size(), size_t(8) * n));
        double* p = scratch.data();
        for (double** part : {&a, &b, &c, &r, &m, &z, &u, &work}) {
            *part = p;
            p += n;
        }
    }

    void fill(const SplineInput& in, int first, int count) {
        for (int row = 0; row < count; ++row) {
            const int i = first + row;
            a[row] = in.chord(i - 1);
            b[row] = 2 * (in.chord(i - 1) + in.chord(i));
            c[row] = in.chord(i);
            r[row] = 6 * (in.slope(i) - in.slope(i - 1));
        }
    }

    // The periodic system also ties the first row to the last point and the last row to the first:
    // solved as a tridiagonal one plus a rank-one correction.
    void solveCyclic(int n) {
        const double corner = a[0];  // equal in both corners: the closing chord
        const double gamma = -b[0];
        b[0] -= gamma;
        b[n - 1] -= corner * corner / gamma;
        solveTridiagonal(n, a, b, c, r, m, work);
        for (int i = 0; i < n; ++i) {
            u[i] = 0;
        }
        u[0] = gamma;
        u[n - 1] = corner;
        solveTridiagonal(n, a, b, c, u, z, work);
        const double factor = (m[0] + corner * m[n - 1] / gamma) / (1 + z[0] + corner * z[n - 1] / gamma);
        for (int i = 0; i < n; ++i) {
            m[i] -= factor * z[i];
        }
    }
};

void c2Open(const SplineInput& in, point3d* co, std::vector<double>& scratch) {
    const int inner = in.n - 2;
    CurvatureSystem system(scratch, in.n);
    system.fill(in, 1, inner);
    solveTridiagonal(inner, system.a, system.b, system.c, system.r, system.m, system.work);
    // Natural ends: zero second derivative at the first and the last point.
    auto curvature = [&](int i) { return i < 1 || i > inner ? 0.0 : system.m[i - 1]; };
    for (int k = 0; k <= inner; ++k) {
        co[k] = in.fromCurvatures(k, curvature(k), curvature(k + 1));
    }
}

void c2Closed(const SplineInput& in, point3d* co, std::vector<double>& scratch) {
    CurvatureSystem system(scratch, in.n);
    system.fill(in, 0, in.n);
    system.solveCyclic(in.n);
    for (int k = 0; k < in.n; ++k) {
        co[k] = in.fromCurvatures(k, system.m[k], system.m[(k + 1) % in.n]);
    }
}

template <class Fit>
void eachCoordinate(int n, const double* chords, const point3d* points, point3d* x, point3d* y, point3d* z,
                    Fit fit) {
    point3d* coefficients[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        fit(SplineInput{n, chords, points, kCoordinates[i]}, coefficients[i]);
    }
}

// Points to fit after dropping a last point that repeats the first (which closes the curve).
int fittedCount(const PointList& input, bool& closed) {
    int n = input.count;
    if (n >= 2 && pointsCoincide(input.points[0], input.points[n - 1])) {
        --n;
        closed = true;
    }
    return n;
}

// Fits the n points into the thread's buffers; answers the total parameter length.
double fit(int n, const point3d* points, bool closed, int type, ResampleBuffers& buffers) {
    const double total = splineChordLengths(n, points, buffers.chords.data(), closed);
    auto* fitter = type == kSplineC1 ? (closed ? splineC1Closed : splineC1Open) : nullptr;
    if (fitter) {
        fitter(n, buffers.chords.data(), points, buffers.x.data(), buffers.y.data(), buffers.z.data());
    } else {
        (closed ? splineC2Closed : splineC2Open)(n, buffers.chords.data(), points, buffers.x.data(),
                                                 buffers.y.data(), buffers.z.data(), buffers.scratch);
    }
    return total;
}

bool knownType(int type) {
    if (type == kSplineC1 || type == kSplineC2) {
        return true;
    }
    fputs("Spline != C1 & != C2 not yet implemented !\n", g_log_file);
    return false;
}

}  // namespace

ResampleBuffers& ensureSplineBuffers(int n) {
    thread_local ResampleBuffers buffers;
    if (buffers.chords.size() < size_t(n) + 1) {
        for (auto* coefficients : {&buffers.x, &buffers.y, &buffers.z}) {
            coefficients->resize(size_t(n) + 1);
        }
        buffers.chords.resize(size_t(n) + 1);
        buffers.scratch.resize(size_t(8) * (n + 1));
    }
    return buffers;
}

double splineChordLengths(int n, const point3d* points, double* chords, bool closed) {
    const int segments = closed ? n : n - 1;
    double total = 0;
    for (int k = 0; k < segments; ++k) {
        const point3d& a = points[k];
        const point3d& b = points[(k + 1) % n];
        const double h =
            std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        chords[k] = h == 0 ? 0.001 : h;
        total += chords[k];
    }
    return total;
}

void splineC1Open(int n, const double* chords, const point3d* points, point3d* x, point3d* y, point3d* z) {
    eachCoordinate(n, chords, points, x, y, z, c1Open);
}

void splineC1Closed(int n, const double* chords, const point3d* points, point3d* x, point3d* y, point3d* z) {
    splineC1Open(n, chords, points, x, y, z);
    // The tangents at the last and the first point now see across the closing segment.
    eachCoordinate(n, chords, points, x, y, z, [](const SplineInput& in, point3d* co) {
        for (int k : {in.n - 2, in.n - 1, 0}) {
            co[k] = in.hermite(k);
        }
    });
}

void splineC2Open(int n, const double* chords, const point3d* points, point3d* x, point3d* y, point3d* z,
                  std::vector<double>& scratch) {
    eachCoordinate(n, chords, points, x, y, z,
                   [&](const SplineInput& in, point3d* co) { c2Open(in, co, scratch); });
}

void splineC2Closed(int n, const double* chords, const point3d* points, point3d* x, point3d* y, point3d* z,
                    std::vector<double>& scratch) {
    eachCoordinate(n, chords, points, x, y, z,
                   [&](const SplineInput& in, point3d* co) { c2Closed(in, co, scratch); });
}

void splineSample(int n, int m, double total, const double* chords, const point3d* x, const point3d* y,
                  const point3d* z, const point3d* points, point3d* out, bool closed) {
    out[0] = points[0];
    out[m - 1] = closed ? points[0] : points[n - 1];
    const int lastSegment = closed ? n - 1 : n - 2;
    double s = 0;
    int k = 0;
    for (int j = 1; j < m - 1; ++j) {
        s += total / (m - 1);
        while (k < lastSegment && chords[k] < s) {
            s -= chords[k];
            ++k;
        }
        auto at = [&](const point3d& co, double start) { return start + s * (co.x + s * (co.y + s * co.z)); };
        out[j] = {at(x[k], points[k].x), at(y[k], points[k].y), at(z[k], points[k].z)};
    }
}

bool resampleSpline(const PointList& input, PointList& output, bool closed, int type) {
    const int n = fittedCount(input, closed);
    const int m = output.count;
    if (n < 3 || !knownType(type) || m < 1 || m > int(output.points.size())) {
        return false;
    }
    ResampleBuffers& buffers = ensureSplineBuffers(n);
    const double total = fit(n, input.points.data(), closed, type, buffers);
    splineSample(n, m, total, buffers.chords.data(), buffers.x.data(), buffers.y.data(), buffers.z.data(),
                 input.points.data(), output.points.data(), closed);
    return true;
}

std::unique_ptr<PointList> splineDerivativeTable(int order, const PointList& input, bool closed, int type) {
    const int n = fittedCount(input, closed);
    if (n < 3 || order < 1 || order > 3 || !knownType(type)) {
        return nullptr;
    }
    ResampleBuffers& buffers = ensureSplineBuffers(n);
    fit(n, input.points.data(), closed, type, buffers);
    double point3d::*coefficient = kCoordinates[order - 1];  // b, c, e sit in x, y, z
    const double factor = order == 3 ? 2 : 1;                // (order - 1)!
    auto table = std::make_unique<PointList>(n);
    for (int i = 0; i < n; ++i) {
        const int k = closed ? i : std::min(i, n - 2);
        table->points[i] = {buffers.x[k].*coefficient * factor, buffers.y[k].*coefficient * factor,
                            buffers.z[k].*coefficient * factor};
    }
    return table;
}
