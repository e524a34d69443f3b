// The cutting order of 5,000 short random lines on a 1000 x 1000 table: the time of the whole order
// (chain, uncrossing, pair swaps, directions) and of the plain nearest-neighbour chain, each with
// the head's travel between lines it leaves (mm).
#include "config/qorcontrol_prefs.h"
#include "jobs/job.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

constexpr int kLines = 5000;

std::vector<Polyline> randomLines() {
    std::mt19937 engine(55);
    std::uniform_real_distribution<double> coordinate(0, 1000), angle(0, 6.283185307179586);
    std::vector<Polyline> lines;
    for (int i = 0; i < kLines; ++i) {
        const point3d a{coordinate(engine), coordinate(engine), 0};
        const double t = angle(engine);
        const point3d ends[2] = {a, {a.x + 5 * std::cos(t), a.y + 5 * std::sin(t), 0}};
        lines.emplace_back(2, ends);
        lines.back().tool = 1;
    }
    return lines;
}

double distance(const point3d& a, const point3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Idle travel from the origin through the lines in list order.
double travel(const PolylineArray& list) {
    point3d at{};
    double sum = 0;
    for (unsigned i = 0; i < list.count; ++i) {
        sum += distance(at, list[i]->points[0]);
        at = list[i]->points[list[i]->n_points - 1];
    }
    return sum;
}

void orderLines(benchmark::State& state, bool nearestOnly) {
    auto prefs = std::make_unique<QorControlPrefs>();
    prefs->optimize_nearest = nearestOnly;
    const std::shared_ptr<QorControlPrefs> previous = currentPrefs();
    setCurrentPrefs(testsupport::unowned(prefs.get()));
    const std::vector<Polyline> original = randomLines();
    double travelled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Polyline> lines = original;
        Job job;
        for (Polyline& p : lines) {
            job.polylines.append(&p);
        }
        state.ResumeTiming();
        job.cuttingOrder(job.polylines, {0, 0, 0});
        state.PauseTiming();
        travelled = travel(job.polylines);
        job.polylines.clear();
        state.ResumeTiming();
    }
    state.counters["travel_mm"] = travelled;
    setCurrentPrefs(previous);
}

void BM_CuttingOrder5000(benchmark::State& state) {
    orderLines(state, false);
}
BENCHMARK(BM_CuttingOrder5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NearestChain5000(benchmark::State& state) {
    orderLines(state, true);
}
BENCHMARK(BM_NearestChain5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
