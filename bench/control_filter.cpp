// The output filter's cost per push (part of the 16 us a bus tick may take) with its heap
// allocations per push (goal 0), and the pulse step loop's own work per step against the 50 us
// period of 20 kHz stepping. The step loop runs on a virtual clock that moves one step period per
// read, so each wait ends at its first or second read and what is timed is the loop itself.
#include "control/controller.h"
#include "drivers/dummy_driver.h"
#include "tests/support/control/allocation_counter.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double kClockRate = 1e9;
constexpr double kStepMm = 0.001;
constexpr double kTwentyKilohertzSpeed = 20;  // mm/s: 20,000 steps per second
constexpr int64_t kStepPeriodTicks = 50000;   // 50 us

// A controller whose filtered samples go nowhere: only the filter is timed.
class FilterOnly : public QorControl {
  public:
    using QorControl::QorControl;
    bool outputSample6D(const PathPoint&) override { return true; }
};

void filterPush(benchmark::State& state) {
    testsupport::VirtualClock clock(1000, kClockRate);
    testsupport::ScopedPrefs prefs;
    g_tsc_ticks_per_second = kClockRate;
    FilterOnly controller(*prefs, true);
    controller.driver = std::make_unique<IBDummyDriver>(true);
    controller.outputFiltered(-1, restingPathPoint());
    PathPoint increment{};
    increment.x = 0.01;
    increment.y = -0.005;
    increment.f = 100;
    controller.outputFiltered(50, increment);
    const int64_t allocationsBefore = testsupport::heapAllocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller.outputFiltered(50, increment));
    }
    state.counters["allocations_per_push"] =
        double(testsupport::heapAllocations() - allocationsBefore) / double(state.iterations());
    g_tsc_ticks_per_second = -1;
}
BENCHMARK(filterPush);

void pulseStepLoop(benchmark::State& state) {
    testsupport::VirtualClock clock(kStepPeriodTicks, kClockRate);
    testsupport::ScopedPrefs prefs;
    g_tsc_ticks_per_second = kClockRate;
    QorControl controller(*prefs, true);
    controller.driver = std::make_unique<IBDummyDriver>(true);
    controller.pulseTicksPerUnit = 2000;
    controller.minSpeed = 1;
    QorControlAxis& x = *controller.axes[kAxisX];
    x.enabled = true;
    x.stepDistance = kStepMm;
    x.ticksPerUnit = kClockRate * kStepMm;
    const int stepsPerSample = int(state.range(0));
    controller.currentSpeed = kTwentyKilohertzSpeed;
    controller.ticksMark = clock.current();
    double target = 0;
    for (auto _ : state) {
        target += stepsPerSample * kStepMm;
        benchmark::DoNotOptimize(
            controller.outputSample3D({target, 0, 0}, kTwentyKilohertzSpeed, true, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * stepsPerSample);
    state.counters["ns_per_step"] =
        benchmark::Counter(double(state.iterations() * stepsPerSample),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["budget_ns_per_step"] = 50000;
    g_tsc_ticks_per_second = -1;
}
BENCHMARK(pulseStepLoop)->ArgName("steps_per_sample")->Arg(1)->Arg(100);

}  // namespace
