// The look-ahead's cost: applySpeedProfile and smoothSpeeds over a 1000-point path, as segments per
// second (goal: at least 500,000); and how many simulated seconds of line moves the simulation
// controller plans and outputs per real second (goal: at least 300).
#include "control/controller_feed.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kPathPoints = 1000;

// Ticks add up over each sample the controller emits, so dividing them by the tick rate gives the
// simulated time of the moves.
class TickCounter : public SampleObserver {
  public:
    void onSample(const PathPoint&) override { ++ticks; }
    long ticks = 0;
};

struct SimulationMachine {
    SimulationMachine() {
        // The clock rate and the 3-D preference are set before the controller is built, so its
        // constructor already finds both in place.
        g_tsc_ticks_per_second = clock.rate();
        prefs->enable_mode_3d = true;
        feed = std::make_unique<QorControlFeed>(*prefs, true);
        feed->smoothCheckDist = 1;
        feed->sampleObserver = &counter;
    }
    ~SimulationMachine() {
        // The controller must go while the clock rate it was built under still stands; only then
        // does the global return to -1.
        feed.reset();
        g_tsc_ticks_per_second = -1;
    }

    testsupport::VirtualClock clock;
    testsupport::ScopedPrefs prefs;
    TickCounter counter;
    std::unique_ptr<QorControlFeed> feed;
};

void profileSegments(benchmark::State& state) {
    SimulationMachine machine;
    std::vector<point3d> points(kPathPoints);
    for (int i = 0; i < kPathPoints; ++i) {
        // Steps of 0.01 rad on a radius of 100 give chords of about 1 mm; the 999 segments sweep
        // 9.99 rad, about 1.6 turns.
        const double angle = i * 0.01;
        points[size_t(i)] = {100 * std::cos(angle), 100 * std::sin(angle), 0};
    }
    std::vector<double> speeds(kPathPoints);
    for (auto _ : state) {
        // Both calls work on this array in place, so without the refill the next round would start
        // from speeds already smoothed.
        speeds.assign(kPathPoints, 200);
        speeds.front() = speeds.back() = 5;
        machine.feed->applySpeedProfile(kPathPoints, points.data(), nullptr, speeds.data(), true);
        machine.feed->smoothSpeeds(kPathPoints, points.data(), speeds.data());
        benchmark::DoNotOptimize(speeds.data());
    }
    state.SetItemsProcessed(state.iterations() * (kPathPoints - 1));
    state.counters["segments_per_s"] =
        benchmark::Counter(double(state.iterations() * (kPathPoints - 1)), benchmark::Counter::kIsRate);
}
BENCHMARK(profileSegments);

void lineMoveSpeed(benchmark::State& state) {
    SimulationMachine machine;
    // A long move of about 224 mm and a short one of about 3.2 mm, each followed by the way back,
    // so a round ends where the next one starts.
    const point3d targets[] = {{200, 100, 0}, {0, 0, 0}, {3, 1, 0}, {0, 0, 0}};
    double realSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const point3d& target : targets) {
            machine.feed->moveLine3D(target, 150, false, 0);
        }
        realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double simulated = double(machine.counter.ticks) / machine.feed->tickRate;
    state.counters["simulated_s_per_real_s"] = simulated / realSeconds;
}
BENCHMARK(lineMoveSpeed)->Unit(benchmark::kMillisecond);

}  // namespace
