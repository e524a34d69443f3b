// simplifyPolyline on 100,000 points: a straight run sampled every 0.01 mm, where every point goes
// and the scan back to the last kept point grows with the run (quadratic), and a noisy curve,
// where points are kept every few steps. intersectSegments calls per second on random pairs in a
// 100 mm square (about a quarter meet).
#include "geometry/polyline_geometry.h"
#include "geometry/polyline_reduction.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kPoints = 100000;

std::vector<point3d> straightRun() {
    std::vector<point3d> points(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        points[i] = {0.01 * i, 0.005 * i, 0};
    }
    return points;
}

std::vector<point3d> noisyCurve() {
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    std::vector<point3d> points(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double angle = 0.0001 * i;
        points[i] = {200 * std::cos(angle) + noise(engine), 200 * std::sin(angle) + noise(engine), 0};
    }
    return points;
}

void runSimplify(benchmark::State& state, const std::vector<point3d>& input) {
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<point3d> points = input;
        state.ResumeTiming();
        int n = kPoints;
        simplifyPolyline(n, points.data(), 0.1, 0.8830222216, 1e12);
        kept = n;
    }
    state.counters["kept"] = kept;
}

void BM_SimplifyStraightRun(benchmark::State& state) {
    runSimplify(state, straightRun());
}

void BM_SimplifyNoisyCurve(benchmark::State& state) {
    runSimplify(state, noisyCurve());
}

void BM_IntersectSegments(benchmark::State& state) {
    std::mt19937_64 engine(5);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    std::vector<point3d> ends(4096 * 4);
    for (point3d& p : ends) {
        p = {coordinate(engine), coordinate(engine), 0};
    }
    point3d meeting;
    for (auto _ : state) {
        for (size_t i = 0; i < ends.size(); i += 4) {
            benchmark::DoNotOptimize(
                intersectSegments(ends[i], ends[i + 1], ends[i + 2], ends[i + 3], meeting));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ends.size() / 4));
}

}  // namespace

BENCHMARK(BM_SimplifyStraightRun)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SimplifyNoisyCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectSegments);
