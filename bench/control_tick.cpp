// The bus-drive tick output's cost per tick, as the 99.9th percentile of single ticks (goal: below
// 16 us, 2 % of the 0.8192 ms QorBUS tick), for the 3-D and the 6-D slot; and how many simulated
// seconds the simulation controller runs per real second while it times a job (goal: at least 300).
// Both run the simulation controller, whose Null Driver adds simulated time instead of sleeping,
// so what is timed is the controller's own work per tick and one driver call.
#include "control/controller_feed.h"
#include "drivers/dummy_driver.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kTicksPerRound = 20000;
constexpr double kGoalMicroseconds = 16;

// A simulation controller with X, Y, Z, an intensity channel and two vacuum zones, the tool working.
struct SimulationMachine {
    SimulationMachine() {
        g_tsc_ticks_per_second = clock.rate();
        prefs->enable_mode_3d = true;
        prefs->enable_intensity = true;
        prefs->interp_intensity_axis = 7;
        prefs->n_vacuum_areas = 2;
        feed = std::make_unique<QorControlFeed>(*prefs, true);
        feed->toolEnabled = true;
        feed->currentTool = 1;
    }
    ~SimulationMachine() {
        feed.reset();
        g_tsc_ticks_per_second = -1;
    }
    // One tick along a line at 100 mm/s through the chosen slot.
    bool tick(bool sixAxis, int n) {
        const double s = n * 100 / feed->tickRate;
        if (sixAxis) {
            PathPoint sample = restingPathPoint();
            sample.x = s;
            sample.y = s / 2;
            sample.f = 100;
            return feed->outputSample6D(sample);
        }
        return feed->outputSample3D({s, s / 2, 0}, 100, true, 0, 0);
    }

    testsupport::VirtualClock clock;
    testsupport::ScopedPrefs prefs;
    std::unique_ptr<QorControlFeed> feed;
};

void tickPercentile(benchmark::State& state) {
    SimulationMachine machine;
    const bool sixAxis = state.range(0) == 6;
    std::vector<double> microseconds(kTicksPerRound);
    std::vector<double> all;
    int n = 0;
    for (auto _ : state) {
        for (double& us : microseconds) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(machine.tick(sixAxis, ++n));
            us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
        all.insert(all.end(), microseconds.begin(), microseconds.end());
    }
    std::sort(all.begin(), all.end());
    state.counters["p999_us"] = all[size_t(double(all.size() - 1) * 0.999)];
    state.counters["median_us"] = all[all.size() / 2];
    state.counters["goal_us"] = kGoalMicroseconds;
    state.SetItemsProcessed(int64_t(all.size()));
}
BENCHMARK(tickPercentile)->ArgName("axes")->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void simulatedSecondsPerSecond(benchmark::State& state) {
    SimulationMachine machine;
    auto& simulated = dynamic_cast<IBDummyDriver&>(*machine.feed->driver);
    const double simulatedBefore = simulated.simulatedTime;
    int n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kTicksPerRound; ++i) {
            benchmark::DoNotOptimize(machine.tick(true, ++n));
        }
    }
    const double realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["simulated_s_per_s"] = (simulated.simulatedTime - simulatedBefore) / 1000 / realSeconds;
    state.counters["goal"] = 300;
}
BENCHMARK(simulatedSecondsPerSecond)->Unit(benchmark::kMillisecond);

}  // namespace
