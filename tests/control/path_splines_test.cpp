/*
 * Checks the spline fits that turn a row of points into one cubic per segment and axis, against
 * stored scipy results and against properties a smooth fit must have. The cubics run in s, the
 * distance from the segment's start, and hold no constant term, so the start point has to be
 * supplied whenever a value is wanted. Each test owns the buffers it hands to the fits and reads
 * the result through SplineFit, where n points give n - 1 segments.
 */
#include "control/path_splines.h"
#include "geometry/point_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace point_math;

// One polyline of natural_spline.csv with scipy's coefficients per segment: x, y, z, each c1 c2 c3.
struct ReferenceSpline {
    std::vector<point3d> points;
    std::vector<double> lengths;
    // Nine numbers a segment, so axis a starts at 3 * a: x at 0, y at 3, z at 6.
    std::vector<std::vector<double>> coefficients;
};

// A row is a kind, a name and then numbers. A point row gives three coordinates; a row of another
// kind is a segment, with its length in the second number and its coefficients after that. Rows
// are appended in file order, so a polyline's segments must stand in the order of its points. If
// the file does not open, the map comes back empty.
std::map<std::string, ReferenceSpline> readReferenceSplines() {
    std::string folder = __FILE__;
    // Without a slash in the name, npos + 1 is 0 and the whole string goes, which leaves a path
    // relative to the working directory.
    folder.erase(folder.find_last_of('/') + 1);
    std::ifstream file(folder + "data/natural_spline.csv");
    std::map<std::string, ReferenceSpline> splines;
    std::string line;
    while (std::getline(file, line)) {
        std::stringstream row(line);
        std::string kind, name, field;
        std::getline(row, kind, ',');
        std::getline(row, name, ',');
        std::vector<double> values;
        while (std::getline(row, field, ',')) {
            values.push_back(std::stod(field));
        }
        ReferenceSpline& spline = splines[name];
        if (kind == "point") {
            spline.points.push_back({values[0], values[1], values[2]});
        } else {
            spline.lengths.push_back(values[1]);
            spline.coefficients.emplace_back(values.begin() + 2, values.end());
        }
    }
    return splines;
}

TEST(PathGeometrySplines, NaturalSplineMatchesScipy) {
    const auto splines = readReferenceSplines();
    // With an empty map the loop below would check nothing and pass, so the count has to stop the
    // test first.
    ASSERT_EQ(splines.size(), 4u);
    SplineBuffers buffers;
    for (const auto& [name, reference] : splines) {
        const int n = int(reference.points.size());
        SplineFit fit;
        ASSERT_TRUE(fitNaturalSpline(buffers, n, reference.points.data(), nullptr, fit)) << name;
        ASSERT_EQ(int(reference.coefficients.size()), n - 1);
        for (int i = 0; i + 1 < n; ++i) {
            EXPECT_NEAR(fit.lengths[i], reference.lengths[i], 1e-9) << name << " " << i;
            const SplineCubic* axes[] = {&fit.x[i], &fit.y[i], &fit.z[i]};
            for (int a = 0; a < 3; ++a) {
                const double* want = &reference.coefficients[i][3 * a];
                EXPECT_NEAR(axes[a]->c1, want[0], 1e-9) << name << " segment " << i << " axis " << a;
                EXPECT_NEAR(axes[a]->c2, want[1], 1e-9) << name << " segment " << i << " axis " << a;
                EXPECT_NEAR(axes[a]->c3, want[2], 1e-9) << name << " segment " << i << " axis " << a;
            }
        }
        // The last point starts no segment, so its length entry must be 0.
        EXPECT_EQ(fit.lengths[n - 1], 0);
    }
}

// Horner's form of start + c1 s + c2 s^2 + c3 s^3. With start 0, coefficients 1, 2, 3 and s = 2:
// ((3 * 2 + 2) * 2 + 1) * 2 = 34.
double cubicValue(const SplineCubic& k, double start, double s) {
    return start + ((k.c3 * s + k.c2) * s + k.c1) * s;
}
double cubicSlope(const SplineCubic& k, double s) {
    return k.c1 + (2 * k.c2 + 3 * k.c3 * s) * s;
}
// The second derivative in s, not the geometric curvature of the path.
double cubicCurvature(const SplineCubic& k, double s) {
    return 2 * k.c2 + 6 * k.c3 * s;
}

// Each channel of a fit passes through its points, is C1 at the joints (C2 too for the natural
// spline) and has no second derivative at either end.
void expectSmoothThroughPoints(const SplineFit& fit, const std::vector<point3d>& points, const double* speeds,
                               bool secondDerivativeContinuous, const char* what) {
    const int n = fit.count;
    for (int channel = 0; channel < 4; ++channel) {
        const SplineCubic* cubics[] = {fit.x, fit.y, fit.z, fit.channel};
        const SplineCubic* k = cubics[channel];
        auto value = [&](int i) {
            // The array is filled whole for whichever channel is asked, so speeds is read for x, y
            // and z too and must not be null.
            const double v[] = {points[i].x, points[i].y, points[i].z, speeds[i]};
            return v[channel];
        };
        for (int i = 0; i + 1 < n; ++i) {
            const double h = fit.lengths[i];
            // Only the segment's far end needs checking: at s = 0 cubicValue returns the start
            // point itself.
            EXPECT_NEAR(cubicValue(k[i], value(i), h), value(i + 1), 1e-9) << what << channel << " " << i;
            // The last segment, i = n - 2, has no joint after it, and k[i + 1] would be no
            // segment.
            if (i + 2 < n) {
                EXPECT_NEAR(cubicSlope(k[i], h), cubicSlope(k[i + 1], 0), 1e-9)
                    << what << channel << " " << i;
                if (secondDerivativeContinuous) {
                    EXPECT_NEAR(cubicCurvature(k[i], h), cubicCurvature(k[i + 1], 0), 1e-9) << what << i;
                }
            }
        }
        EXPECT_NEAR(cubicCurvature(k[0], 0), 0, 1e-12) << what << channel;
        EXPECT_NEAR(cubicCurvature(k[n - 2], fit.lengths[n - 2]), 0, 1e-9) << what << channel;
    }
}

TEST(PathGeometrySplines, FitsPassThroughTheirPointsSmoothly) {
    const std::vector<point3d> points = {{0, 0, 0}, {3, 1, 0.5}, {4, 5, 1},
                                         {9, 6, 1}, {10, 2, 0},  {14, 2, -1}};
    const double speeds[] = {10, 50, 80, 80, 30, 5};
    SplineBuffers buffers;
    SplineFit fit;
    ASSERT_TRUE(fitHermiteSpline(buffers, 6, points.data(), speeds, fit));
    expectSmoothThroughPoints(fit, points, speeds, false, "Hermite ");
    // The inner tangent is the slope of the parabola through the point and its neighbours.
    const double h0 = fit.lengths[0], h1 = fit.lengths[1];
    // Each chord's slope is weighted by the other segment's length, so the nearer neighbour counts
    // more. With h0 = 1 and h1 = 3 it would be (1 / 3 + 9) / 4 = 2.33, close to the first chord's
    // slope of 3.
    const double parabola = ((4 - 3) * h0 / h1 + (3 - 0) * h1 / h0) / (h0 + h1);
    EXPECT_NEAR(fit.x[1].c1, parabola, 1e-12);
    ASSERT_TRUE(fitNaturalSpline(buffers, 6, points.data(), speeds, fit));
    expectSmoothThroughPoints(fit, points, speeds, true, "natural ");
}

TEST(PathGeometrySplines, ShortAndDegenerateInput) {
    SplineBuffers buffers;
    SplineFit fit;
    const std::vector<point3d> same = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 1, 1}};
    // Two points are too few for the Hermite fit, as no points are for the natural one.
    EXPECT_FALSE(fitHermiteSpline(buffers, 2, same.data(), nullptr, fit));
    EXPECT_FALSE(fitNaturalSpline(buffers, 0, same.data(), nullptr, fit));
    for (bool natural : {false, true}) {
        ASSERT_TRUE(natural ? fitNaturalSpline(buffers, 4, same.data(), nullptr, fit)
                            : fitHermiteSpline(buffers, 4, same.data(), nullptr, fit));
        EXPECT_EQ(fit.lengths[0], 1e-6) << "repeated points count as 1e-6 apart";
        for (int i = 0; i < 3; ++i) {
            // The middle of a 1e-6 segment is where a division by a vanishing length would show up
            // as infinity or NaN.
            const point3d p = splinePoint(fit, same[i], i, fit.lengths[i] / 2);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << natural << i;
        }
    }
}

TEST(PathGeometrySplines, AverageTangentOfAStraightAndAClosedPath) {
    SplineBuffers buffers;
    SplineFit fit;
    const std::vector<point3d> line = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
    ASSERT_TRUE(fitHermiteSpline(buffers, 3, line.data(), nullptr, fit));
    const point3d mid = averageTangent(2, 1, 3, fit, false);
    EXPECT_NEAR(mid.x, 1, 1e-12);
    // 0.1 before the end of the last segment, which is 5 long.
    const point3d end = averageTangent(4.9, 1, 3, fit, false);
    EXPECT_NEAR(end.x, 1, 1e-12) << "held at the open end";
    // A closed square: at its start the window reaches back over the closing edge, so the average
    // lies between the last edge's direction (-Y) and the first's (+X).
    const std::vector<point3d> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    ASSERT_TRUE(fitHermiteSpline(buffers, 5, square.data(), nullptr, fit));
    // The same fit is asked twice, so the difference between the two answers comes from the closed
    // flag alone.
    const point3d wrapped = averageTangent(0, 0, 5, fit, true);
    const point3d open = averageTangent(0, 0, 5, fit, false);
    EXPECT_LT(wrapped.y, open.y - 0.01);
    EXPECT_GT(wrapped.x, 0.5);
}

}  // namespace
