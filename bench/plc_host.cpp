// The soft-PLC host's own cost per cycle (cycle_us), slow and fast, with a PLC that does nothing, on
// the simulation controller's Null Driver: filling the record, the output image of a fast cycle,
// the two copies and the comparison that applies the PLC's changes.
#include "control/plc_host.h"
#include "control/controller_feed.h"
#include "tests/support/control/scoped_prefs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

void plcCycle(benchmark::State& state) {
    const bool fast = state.range(0) == 1;
    g_tsc_ticks_per_second = 1e9;
    testsupport::ScopedPrefs prefs;
    auto controller = std::make_unique<QorControlFeed>(*prefs, true);
    controller->initialised = true;  // a stop pending would turn fast cycles slow
    if (!loadPlcProgram(EMPTY_PLC)) {
        state.SkipWithError("the empty PLC did not load");
        return;
    }
    double seconds = 0;
    int64_t cycles = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(runPlcCycle(controller.get(), fast));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++cycles;
    }
    state.counters["cycle_us"] = seconds * 1e6 / double(cycles);
    controller.reset();
    g_tsc_ticks_per_second = -1;
}
BENCHMARK(plcCycle)->ArgName("fast")->Arg(0)->Arg(1);

}  // namespace
