// The planners end to end, over the motion fixtures of the planner invariants, on the simulation
// controller (its Null Driver adds simulated time instead of sleeping, so what is timed is the
// planners' and the tick output's own work):
// - tick_p999_us: the 99.9th percentile of the wall time from one tick to the next, planning between
//   ticks included, over ten timed runs of every fixture (goal: below 16 us, 2 % of the 0.8192 ms
//   QorBUS tick). The gaps are stored in memory touched before timing, and one untimed run first
//   warms the caches and the heap: a fresh page's first touch faults, some 14 us on a virtual
//   machine, and storing the gaps into fresh pages faulted once in 512 ticks, which alone set the
//   percentile. The timer interrupt (20 to 30 us on a virtual machine, once a millisecond) lands in
//   about one gap in 2,000, so a loaded machine can still lift the figure;
// - segments_per_second: the 10,000-point polyline's segments over the time before its first tick,
//   planned on a controller that has planned it before, as a controller does job after job (goal:
//   500,000). segments_per_second_fresh plans it on a new controller, which also grows the planner's
//   buffers: where they land on pages new to the process, their first touches' page faults (some
//   14 us each on a virtual machine) take more than half of it;
// - realtime_factor: a job of ten simulated minutes, the fixtures over and over, each on a fresh
//   controller, in simulated over wall seconds (goal: 300).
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
    // Back to the fixture's start on the same controller, whose buffers the next run reuses.
    void prepareAgain() { invariants::setUp(fixture_, *feed_, nullptr); }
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

// The wall time between consecutive ticks of each run, and the time before its first.
class TickTimes : public SampleObserver {
  public:
    // Room for `capacity` gaps, every page of it touched now.
    explicit TickTimes(size_t capacity) : gaps_(capacity, 0.0) {}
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
        } else {
            if (seen_ < gaps_.size()) {
                gaps_[seen_] = us;
            }
            ++seen_;
        }
        last_ = now;
    }
    size_t seen() const { return seen_; }
    bool overflowed() const { return seen_ > gaps_.size(); }
    std::vector<double> sortedGaps() const {
        std::vector<double> gaps(gaps_.begin(), gaps_.begin() + std::min(seen_, gaps_.size()));
        std::sort(gaps.begin(), gaps.end());
        return gaps;
    }
    double beforeFirstUs = 0;

  private:
    std::vector<double> gaps_;
    size_t seen_ = 0;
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

// Every benched fixture once, each on a controller of its own.
void runBenched(TickTimes& times) {
    for (const invariants::Fixture& f : invariants::fixtures()) {
        if (benched(f)) {
            SimulatedFixture simulated(f);
            times.start();
            simulated.run(&times);
        }
    }
}

void tickP999(benchmark::State& state) {
    TickTimes warmUp(0);
    runBenched(warmUp);
    TickTimes times(warmUp.seen() * size_t(state.max_iterations));
    for (auto _ : state) {
        runBenched(times);
    }
    if (times.overflowed()) {
        state.SkipWithError("a timed run ticked more often than the warm-up run");
        return;
    }
    const std::vector<double> all = times.sortedGaps();
    state.counters["tick_p999_us"] = all.empty() ? 0 : all[size_t(double(all.size() - 1) * 0.999)];
    state.counters["tick_median_us"] = all.empty() ? 0 : all[all.size() / 2];
    state.counters["ticks"] = double(all.size());
}
BENCHMARK(tickP999)->Unit(benchmark::kMillisecond)->Iterations(10);

// The time before the first tick of a run.
double planningUs(SimulatedFixture& simulated) {
    TickTimes times(0);
    times.start();
    simulated.run(&times);
    return times.beforeFirstUs;
}

void segmentsPerSecond(benchmark::State& state) {
    const invariants::Fixture* polyline = findFixture("polyline");
    SimulatedFixture planned(*polyline);
    planned.run(nullptr);
    double steadyUs = 0;
    double freshUs = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        planned.prepareAgain();
        SimulatedFixture fresh(*polyline);
        state.ResumeTiming();
        steadyUs += planningUs(planned);
        freshUs += planningUs(fresh);
        ++runs;
    }
    state.counters["segments_per_second"] = 9999.0 * runs / (steadyUs / 1e6);
    state.counters["segments_per_second_fresh"] = 9999.0 * runs / (freshUs / 1e6);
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
