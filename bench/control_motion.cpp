// The planners end to end, over the motion fixtures of the planner invariants, on the simulation
// controller (its Null Driver adds simulated time instead of sleeping, so what is timed is the
// planners' and the tick output's own work):
// - tick_p999_us: the 99.9th percentile of the time from one tick to the next, planning between
//   ticks included (goal: below 16 us, 2 % of the 0.8192 ms QorBUS tick);
// - segments_per_second: the 10,000-point polyline's segments over the time before its first tick
//   (goal: 500,000);
// - realtime_factor: a job of ten simulated minutes, the fixtures over and over, in simulated over
//   wall seconds (goal: 300).
// bench/compare_baseline.py reports each figure more than 10 % worse than control_motion_baseline.json.
#include "control/controller_feed.h"
#include "drivers/dummy_driver.h"
#include "tests/control/planner_fixtures.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The simulation controller set up for one fixture.
class SimulatedFixture {
  public:
    explicit SimulatedFixture(const invariants::Fixture& f) : fixture_(f) {
        g_tsc_ticks_per_second = clock_.rate();
        invariants::adjustPrefs(f, *prefs_);
        feed_ = std::make_unique<QorControlFeed>(*prefs_, true);
        invariants::setUp(f, *feed_, nullptr);
    }
    ~SimulatedFixture() {
        feed_.reset();
        g_tsc_ticks_per_second = -1;
    }
    void run(SampleObserver* observer) {
        feed_->sampleObserver = observer;
        fixture_.run(*feed_);
        feed_->sampleObserver = nullptr;
    }
    // Simulated milliseconds so far.
    double simulatedMs() const { return dynamic_cast<IBDummyDriver&>(*feed_->driver).simulatedTime; }

  private:
    const invariants::Fixture& fixture_;
    testsupport::VirtualClock clock_;
    testsupport::ScopedPrefs prefs_;
    std::unique_ptr<QorControlFeed> feed_;
};

// The wall time between consecutive ticks of one run, and the time before its first.
class TickTimes : public SampleObserver {
  public:
    void start() {
        last_ = Clock::now();
        first_ = true;
    }
    void onSample(const PathPoint&) override {
        const Clock::time_point now = Clock::now();
        const double us = std::chrono::duration<double, std::micro>(now - last_).count();
        if (first_) {
            beforeFirstUs = us;
            first_ = false;
        } else if (gaps.size() < gaps.capacity()) {
            gaps.push_back(us);
        }
        last_ = now;
    }
    std::vector<double> gaps;
    double beforeFirstUs = 0;

  private:
    Clock::time_point last_;
    bool first_ = true;
};

const invariants::Fixture* findFixture(const char* name) {
    for (const invariants::Fixture& f : invariants::fixtures()) {
        if (std::strcmp(f.name, name) == 0) {
            return &f;
        }
    }
    return nullptr;
}

bool benched(const invariants::Fixture& f) {
    return !f.degenerate;
}

void tickP999(benchmark::State& state) {
    TickTimes times;
    times.gaps.reserve(size_t(1) << 21);
    for (auto _ : state) {
        for (const invariants::Fixture& f : invariants::fixtures()) {
            if (benched(f)) {
                SimulatedFixture simulated(f);
                times.start();
                simulated.run(&times);
            }
        }
    }
    std::vector<double>& all = times.gaps;
    std::sort(all.begin(), all.end());
    state.counters["tick_p999_us"] = all.empty() ? 0 : all[size_t(double(all.size() - 1) * 0.999)];
    state.counters["tick_median_us"] = all.empty() ? 0 : all[all.size() / 2];
    state.counters["ticks"] = double(all.size());
}
BENCHMARK(tickP999)->Unit(benchmark::kMillisecond)->Iterations(10);

void segmentsPerSecond(benchmark::State& state) {
    const invariants::Fixture* polyline = findFixture("polyline");
    double planningUs = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SimulatedFixture simulated(*polyline);
        TickTimes times;
        state.ResumeTiming();
        times.start();
        simulated.run(&times);
        planningUs += times.beforeFirstUs;
        ++runs;
    }
    state.counters["segments_per_second"] = 9999.0 * runs / (planningUs / 1e6);
}
BENCHMARK(segmentsPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

void realtimeFactor(benchmark::State& state) {
    constexpr double kJobMs = 10 * 60 * 1000;
    double simulatedMs = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        while (simulatedMs < kJobMs) {
            for (const invariants::Fixture& f : invariants::fixtures()) {
                if (benched(f)) {
                    SimulatedFixture simulated(f);
                    const double before = simulated.simulatedMs();
                    const Clock::time_point start = Clock::now();
                    simulated.run(nullptr);
                    wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
                    simulatedMs += simulated.simulatedMs() - before;
                }
            }
        }
    }
    state.counters["realtime_factor"] = simulatedMs / 1000 / wallSeconds;
    state.counters["simulated_s"] = simulatedMs / 1000;
}
BENCHMARK(realtimeFactor)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
