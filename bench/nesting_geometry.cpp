// The cost of the two searches of the nesting geometry on outlines of a given size (mm): the pair
// placement (120 turns, each a row profile and every shift over a third of its rows) and the
// largest inner rectangle (corners on a 10 mm grid, growing with the fourth power of the size).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "converter/geometry/region_ops.h"
#include "converter/polyline/vpolyline.h"

namespace {

// A counter-clockwise outline of 64 vertices, size across: a circle flattened to two thirds of
// its height with a notch cut into its right side, so that neither search meets a symmetric case.
std::vector<point3d> outline(double size) {
    std::vector<point3d> points;
    const int count = 64;
    for (int i = 0; i < count; ++i) {
        const double angle = 2 * M_PI * i / count;
        const double radius = (i == 0 ? 0.6 : 1.0) * size / 2;
        points.push_back({radius * std::cos(angle), radius * std::sin(angle) * 2 / 3, 0});
    }
    return points;
}

void BM_FindPairPlacement(benchmark::State& state) {
    const std::vector<point3d> points = outline(double(state.range(0)));
    VPolyline line(points.data(), int(points.size()));
    line.flags = polyline_flag::closed;
    point3d first, second;
    double firstAngle = 0, secondAngle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(line.findPairPlacement(first, second, firstAngle, secondAngle));
    }
}
BENCHMARK(BM_FindPairPlacement)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LargestInnerRect(benchmark::State& state) {
    const std::vector<point3d> points = outline(double(state.range(0)));
    point3d rect[2];
    for (auto _ : state) {
        benchmark::DoNotOptimize(cnvLargestInnerRect(points.data(), int(points.size()), rect));
    }
}
BENCHMARK(BM_LargestInnerRect)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
