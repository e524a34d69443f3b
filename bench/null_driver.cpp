// The Null Driver's real tick rate: out of simulated-time mode each motion tick ends on an absolute
// deadline 2 ms after the previous one, so a run of ticks should report close to the nominal 500
// ticks per second, also when the caller spends part of every tick on its own work. In simulated-time
// mode a tick costs only the call itself.
#include "drivers/dummy_driver.h"
#include "platform/clock.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

const int kValues[IBDummyDriver::kAxes] = {1, -1, 2, 0, 0, 0, 0, 0};

// The caller's own work per tick, as the interpolation of a trajectory would take it.
void busyFor(int64_t nanoseconds) {
    const int64_t end = platform::monotonicNanoseconds() + nanoseconds;
    while (platform::monotonicNanoseconds() < end) {
    }
}

void realTimeTicks(benchmark::State& state) {
    IBDummyDriver driver(false);
    const int64_t callerWorkNs = state.range(0) * 1000;
    for (auto _ : state) {
        busyFor(callerWorkNs);
        benchmark::DoNotOptimize(driver.pushMotionTick(IBDummyDriver::kAxes, kValues, false));
    }
    state.counters["ticks_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Caller work per tick in microseconds: none, and most of the 2 ms period.
BENCHMARK(realTimeTicks)->ArgName("caller_us")->Arg(0)->Arg(1500)->UseRealTime()->MinTime(1.0);

void simulatedTicks(benchmark::State& state) {
    IBDummyDriver driver(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(driver.pushMotionTick(IBDummyDriver::kAxes, kValues, false));
    }
    state.counters["ticks_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(simulatedTicks);

}  // namespace
