// Mitred offsets of closed polygons per second (items_per_second): the converter's mitred vertex
// offset against Clipper's mitred offset on the same star polygons of 8 to 64 vertices. Clipper's
// integer paths are made once beforehand, so only the offsets themselves are timed.
#include "converter/geometry/mitre_offset.h"

#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kPolygons = 256;
constexpr double kDistance = 1.5;
constexpr double kClipperScale = 1e7;

std::vector<std::vector<point3d>> makePolygons() {
    std::mt19937_64 engine(70);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<point3d>> polygons;
    for (int n = 0; n < kPolygons; ++n) {
        const int count = 8 + int(unit(engine) * 57);
        std::vector<point3d> points;
        for (int i = 0; i < count; ++i) {
            const double angle = (i + 0.4 * unit(engine)) * 2 * M_PI / count;
            const double radius = 20 + 30 * unit(engine);
            points.push_back({50 + radius * std::cos(angle), 50 + radius * std::sin(angle), 0});
        }
        polygons.push_back(points);
    }
    return polygons;
}

const std::vector<std::vector<point3d>>& polygons() {
    static const std::vector<std::vector<point3d>> made = makePolygons();
    return made;
}

void MitreOffset(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::vector<point3d>& polygon : polygons()) {
            int count = int(polygon.size());
            point3d* offset = cnvMitreOffset(kDistance, count, polygon.data(), true, false);
            benchmark::DoNotOptimize(offset);
            free(offset);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPolygons);
}
BENCHMARK(MitreOffset);

void ClipperMitreOffset(benchmark::State& state) {
    ClipperLib::Paths paths;
    for (const std::vector<point3d>& polygon : polygons()) {
        ClipperLib::Path path;
        for (const point3d& p : polygon) {
            path.push_back({ClipperLib::cInt(std::llround(p.x * kClipperScale)),
                            ClipperLib::cInt(std::llround(p.y * kClipperScale))});
        }
        paths.push_back(path);
    }
    for (auto _ : state) {
        for (const ClipperLib::Path& path : paths) {
            ClipperLib::ClipperOffset offset(10.0);
            offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths solution;
            offset.Execute(
                solution,
                kDistance * kClipperScale);  // outward, as the mitre to the right of a counter-clockwise ring
            benchmark::DoNotOptimize(solution.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPolygons);
}
BENCHMARK(ClipperMitreOffset);

}  // namespace
