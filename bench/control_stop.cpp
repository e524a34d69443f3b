// The stop test's cost with nothing pending (goal: below 100 ns; every motion loop calls it after
// each step), and how far from its deadline a dwell ends on the real clock, for dwells that only
// spin, sleep then spin, and sleep in slices.
#include "config/qorcontrol_prefs.h"
#include "control/controller_feed.h"
#include "platform/clock.h"
#include "platform/paths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include "tests/support/control/unowned.h"

namespace {

constexpr double kGoalNanoseconds = 100;

// A controller over the Null Driver on the real clock, its device marker in a scratch folder.
struct RealMachine {
    RealMachine() {
        char pattern[] = "/tmp/control_stop_XXXXXX";
        folder = mkdtemp(pattern);
        setenv("QORCONTROL_DRIVES", folder.c_str(), 1);
        platform::makeFolders("c:/temp");
        g_tsc_ticks_per_second = platform::currentClock().rate();
        setCurrentPrefs(testsupport::unowned(&prefs));
        prefs.driver_type = 0;
        controller = std::make_unique<QorControlFeed>(prefs, false);
        controller->mustHome = false;
    }
    ~RealMachine() {
        controller.reset();
        setCurrentPrefs(nullptr);
        g_tsc_ticks_per_second = -1;
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    QorControlPrefs prefs;
    std::unique_ptr<QorControlFeed> controller;
};

void checkStopNothingPending(benchmark::State& state) {
    RealMachine machine;
    QorControl& c = *machine.controller;
    int64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.checkStop(false));
        ++calls;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["checkstop_ns"] = ns / double(std::max<int64_t>(calls, 1));
    state.counters["goal_ns"] = kGoalNanoseconds;
}
BENCHMARK(checkStopNothingPending);

// The dwell's end against its deadline, in microseconds: late is positive. Dwells of 300 ms and
// more count 100 ms for every 99 ms slice they sleep, so they end early by design.
void delayEndError(benchmark::State& state) {
    RealMachine machine;
    const double ms = double(state.range(0));
    double worst = 0;
    double sum = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        machine.controller->delay(ms);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        const double error = us - ms * 1000;
        worst = std::max(worst, std::abs(error));
        sum += error;
        ++runs;
    }
    state.counters["mean_error_us"] = sum / double(std::max<int64_t>(runs, 1));
    state.counters["worst_error_us"] = worst;
}
BENCHMARK(delayEndError)
    ->ArgName("ms")
    ->Arg(5)
    ->Arg(15)
    ->Arg(50)
    ->Arg(250)
    ->Arg(1000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace
