// The planners' path preparation: preparePath (corner easing, spline, densifying at 1 mm) and then
// fitSpline over the prepared points, as the 3-D planner does, for paths of 100 to 100,000 points
// (segments of 2 to 5 mm turning at random). Reports the given segments handled per second (goal:
// at least 500,000) and fits the growth of the time with N (goal: linear).
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<point3d> wanderingPath(int n) {
    std::mt19937_64 engine(26);
    std::uniform_real_distribution<double> length(2, 5), turn(-1.2, 1.2);
    std::vector<point3d> points(n);
    double angle = 0;
    for (int i = 1; i < n; ++i) {
        angle += turn(engine);
        const double l = length(engine);
        points[i] = {points[i - 1].x + l * std::cos(angle), points[i - 1].y + l * std::sin(angle), 0};
    }
    return points;
}

void BM_PreparePathAndFit(benchmark::State& state) {
    g_tsc_ticks_per_second = 1e9;  // no two-second measurement of the clock
    QorControlPrefs prefs;
    QorControl control(prefs, true);
    control.smoothCheckDist = 1;
    control.smoothTolerance = 0.05;
    control.filterPrecision = 0.5;
    const int n = int(state.range(0));
    const std::vector<point3d> path = wanderingPath(n);
    SplineFit fit;
    // The buffers grow once and are kept: time the steady state, not the first growth.
    const PointList& warm = control.preparePath(n, path.data());
    control.fitSpline(warm.count, warm.points.data(), nullptr, fit);
    for (auto _ : state) {
        const PointList& prepared = control.preparePath(n, path.data());
        control.fitSpline(prepared.count, prepared.points.data(), nullptr, fit);
        benchmark::DoNotOptimize(fit.x);
    }
    state.counters["segments/s"] = benchmark::Counter(n - 1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["prepared"] = control.pathBuffers.prepared.count;
    state.SetComplexityN(n);
}

BENCHMARK(BM_PreparePathAndFit)
    ->RangeMultiplier(10)
    ->Range(100, 100000)

    ->Complexity(benchmark::oN);

}  // namespace
