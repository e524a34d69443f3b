// Tool-head kinematics: toolPoint calls per second (items_per_second) on a five-axis A/C head with
// linear joints and tilt compensation (eight rows), and the conversion of a 10,000-point program
// path whose C and A turn a little at every point, so that steps are inserted along the way.
#include "program/dh_chain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

const char kHead[] =
    "#TC=[0.1;0.2;0.3;0.1;0.2;0.3;0.1;0.2;0.3;0.1;0.2;0.3;0.1;0.2;0.3;0.1;0.2;0.3;0.01;0.02;0.03;]\n"
    "0 0 X 0 1 0\n"
    "0 90 Y 0 1 0\n"
    "0 90 Z 0 1 0\n"
    "12.5 30 -4 C 1 0.5\n"
    "20 -15 8 10 1 0\n"
    "-7 90 3 A -1 0\n"
    "5 0 2 0 1 0\n"
    "0 0 H 0 1 0\n";

DhChain head() {
    DhChain chain;
    std::istringstream in(kHead);
    chain.parse(in, "bench");
    return chain;
}

void BM_ToolPoint(benchmark::State& state) {
    const DhChain chain = head();
    point3d xyz{100, 200, -50};
    for (auto _ : state) {
        xyz.x += 0.001;
        benchmark::DoNotOptimize(chain.toolPoint(xyz, 30, 0, 45, 120));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_ToMachinePath10000(benchmark::State& state) {
    const DhChain chain = head();
    std::vector<PathPoint> path(10000);
    for (size_t i = 0; i < path.size(); ++i) {
        const double t = double(i) / path.size();
        path[i].x = 500 * std::cos(6.283185307179586 * t);
        path[i].y = 500 * std::sin(6.283185307179586 * t);
        path[i].c = 6.283185307179586 * t;
        path[i].a = 0.5 + 0.2 * std::sin(20 * t);
    }
    size_t points = 0;
    for (auto _ : state) {
        const auto machine = chain.toMachinePath(path.data(), int(path.size()), 120, 57.29577951308232);
        points = machine.size();
        benchmark::DoNotOptimize(machine.data());
    }
    state.counters["machine_points"] = double(points);
}

}  // namespace

BENCHMARK(BM_ToolPoint);
BENCHMARK(BM_ToMachinePath10000)->Unit(benchmark::kMillisecond);
