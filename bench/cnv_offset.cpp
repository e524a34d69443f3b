// The converter's offset against Clipper's mitred offset on the same 1,000 outlines of 200
// vertices, inward and outward: outlines per second for each.
#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "converter/geometry/offset_points.h"

namespace {

constexpr int kOutlines = 1000;
constexpr int kVertices = 200;
constexpr double kScale = 1e6;  // Clipper's integer unit

// Counter-clockwise convex outlines: 200 points on circles of 20 to 200 mm, at uneven angles.
const std::vector<std::vector<point3d>>& outlines() {
    static const std::vector<std::vector<point3d>> all = [] {
        std::mt19937 engine(41);
        std::uniform_real_distribution<double> radius(20, 200);
        std::uniform_real_distribution<double> gap(0.5, 1.5);
        std::vector<std::vector<point3d>> made(kOutlines);
        for (auto& outline : made) {
            std::vector<double> gaps(kVertices);
            double total = 0;
            for (double& g : gaps) {
                total += g = gap(engine);
            }
            const double r = radius(engine);
            double angle = 0;
            for (double g : gaps) {
                outline.push_back({r * std::cos(angle), r * std::sin(angle), 0});
                angle += g * 2 * M_PI / total;
            }
        }
        return made;
    }();
    return all;
}

void BM_CnvOffsetPoints(benchmark::State& state) {
    const double d = state.range(0) / 10.0;
    for (auto _ : state) {
        for (const auto& outline : outlines()) {
            CnvPointArray result;
            cnvOffsetPoints(result, d, kVertices, outline.data(), true, 0);
            benchmark::DoNotOptimize(result.points);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOutlines);
}

void BM_ClipperOffset(benchmark::State& state) {
    const double d = state.range(0) / 10.0;
    ClipperLib::Paths paths;
    for (const auto& outline : outlines()) {
        ClipperLib::Path path;
        for (const point3d& p : outline) {
            path.emplace_back(ClipperLib::cInt(std::llround(p.x * kScale)),
                              ClipperLib::cInt(std::llround(p.y * kScale)));
        }
        paths.push_back(path);
    }
    for (auto _ : state) {
        for (const ClipperLib::Path& path : paths) {
            ClipperLib::ClipperOffset offset;
            offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths solution;
            offset.Execute(solution, -d * kScale);  // Clipper grows counter-clockwise outlines for d > 0
            benchmark::DoNotOptimize(solution.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOutlines);
}

}  // namespace

// The argument is d in tenths of a millimetre: 5 moves inward, -5 outward.
BENCHMARK(BM_CnvOffsetPoints)->Arg(5)->Arg(-5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffset)->Arg(5)->Arg(-5)->Unit(benchmark::kMillisecond);
