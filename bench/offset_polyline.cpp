// Offsetting the same closed polygons by ours and by Clipper's ClipperOffset (mitre joins, limit
// 2), 1 mm toward the inside: a smooth 2,000-point contour, and 1,000 random star-shaped polygons of
// 50 points. Clipper's times include turning the points into its integer paths (micrometres) and
// back, as a caller holding our points would have to.
#include "geometry/offset_polyline.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Polygon = std::vector<point3d>;
constexpr double kDistance = 1.0;
// Clipper works on integers, so each coordinate is multiplied by this and rounded: 12.3456 mm
// becomes 12346 and comes back as 12.346.
constexpr double kScale = 1000;

// Counter-clockwise, so that ours goes inward for a positive distance.
std::vector<Polygon> contour() {
    // The radius swings between 40 and 60 in five lobes. The last point stops one step short of
    // the full turn, so the start is not repeated.
    Polygon points;
    for (int i = 0; i < 2000; ++i) {
        const double angle = 2 * M_PI * i / 2000;
        const double radius = 50 + 10 * std::sin(5 * angle);
        points.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
    }
    return {points};
}

std::vector<Polygon> stars() {
    // The fixed seed makes each call return the same polygons, so both libraries get equal input
    // although each benchmark builds its own.
    std::mt19937_64 engine(9);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Polygon> polygons(1000);
    for (Polygon& polygon : polygons) {
        for (int i = 0; i < 50; ++i) {
            // The jitter stays below 0.4 of the 7.2 degree step, so vertex 0 lies within 0 to 2.88
            // degrees and vertex 1 within 7.2 to 10.08. The angles therefore keep rising and the
            // ring cannot cross itself.
            const double angle = 2 * M_PI * (i + 0.4 * unit(engine)) / 50;
            const double radius = 30 + 20 * unit(engine);
            polygon.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
        }
    }
    return polygons;
}

void ours(benchmark::State& state, const std::vector<Polygon>& polygons) {
    size_t points = 0;
    for (auto _ : state) {
        // Restarted on each pass, so the counter reports the output of one pass and not a sum over
        // the iterations.
        points = 0;
        for (const Polygon& polygon : polygons) {
            const PointList result = offsetPolyline(kDistance, int(polygon.size()), polygon.data(), true);
            points += result.count;
        }
    }
    state.counters["points"] = double(points);
}

void clipper(benchmark::State& state, const std::vector<Polygon>& polygons) {
    size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const Polygon& polygon : polygons) {
            ClipperLib::Path path;
            for (const point3d& p : polygon) {
                path.push_back({ClipperLib::cInt(std::llround(p.x * kScale)),
                                ClipperLib::cInt(std::llround(p.y * kScale))});
            }
            // A mitre may reach at most twice the offset distance, 2 mm here; corners sharper than
            // 60 degrees are squared off instead.
            ClipperLib::ClipperOffset offset(2.0);
            offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths solution;
            // Clipper shrinks a closed outline for a negative delta, the opposite sign to ours; 1
            // mm becomes -1000 units.
            offset.Execute(solution, -kDistance * kScale);
            std::vector<point3d> back;
            // An inward offset can split a polygon or make it vanish, so the solution holds any
            // number of rings. Dividing by the double kScale keeps the fractions of a millimetre.
            for (const ClipperLib::Path& ring : solution) {
                for (const ClipperLib::IntPoint& q : ring) {
                    back.push_back({q.X / kScale, q.Y / kScale, 0});
                }
            }
            points += back.size();
        }
    }
    state.counters["points"] = double(points);
}

void BM_OursContour2000(benchmark::State& state) {
    // The argument is built before the timed loop starts, so making the polygons costs nothing in
    // the result.
    ours(state, contour());
}
void BM_ClipperContour2000(benchmark::State& state) {
    clipper(state, contour());
}
void BM_OursStars1000x50(benchmark::State& state) {
    ours(state, stars());
}
void BM_ClipperStars1000x50(benchmark::State& state) {
    clipper(state, stars());
}

}  // namespace

BENCHMARK(BM_OursContour2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperContour2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursStars1000x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperStars1000x50)->Unit(benchmark::kMillisecond);
