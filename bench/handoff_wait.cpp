// The waiting GUI thread's share of one core while a worker holds the controller for 2 s, for the
// wait that sleeps 100 ms whenever no events are pending (homing, the start key, the roll feed) and
// the one that sleeps 5 ms every pass (the G-code command). Goal: below 2 % of one core. Reported:
// wait_cpu_pct (the wait loop's thread CPU over its wall time) and post_cpu_ms (the CPU the post
// itself takes while the launcher picks the worker up). Needs an X display; `make bench` gives it
// one of its own when there is none.
#include "bench/gui_thread_bench.h"
#include "commands/worker_handoff.h"
#include "control/controller.h"
#include "drivers/dummy_driver.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr auto kHoldTime = std::chrono::seconds(2);

void* holdControllerWorker(void*) {
    WorkerOptions options;
    options.drainQueue = false;
    runWorker(options, [](QorControl&) { std::this_thread::sleep_for(kHoldTime); });
    return nullptr;
}

void BM_HandoffWait(benchmark::State& state, const HandoffWait& wait) {
    QorControlPrefs prefs;
    if (!guibench::prepareMachine(state, "handoff_wait", prefs)) {
        return;
    }
    auto controller = std::make_unique<QorControl>(prefs, false);
    controller->driver = std::make_unique<IBDummyDriver>(false);
    g_controller = controller.get();
    double postCpuMs = 0, waitCpuMs = 0, waitWallMs = 0;
    for (auto _ : state) {
        WorkerTicket ticket;
        double cpu = guibench::threadCpuMs();
        if (!postHandoffWorker(holdControllerWorker, nullptr, wait, ticket)) {
            state.SkipWithError("the worker did not start");
            break;
        }
        postCpuMs += guibench::threadCpuMs() - cpu;
        cpu = guibench::threadCpuMs();
        const double wall = guibench::wallMs();
        waitForHandoff(ticket, wait);
        waitCpuMs += guibench::threadCpuMs() - cpu;
        waitWallMs += guibench::wallMs() - wall;
    }
    startThread([](void*) -> void* { return nullptr; }, nullptr, false);  // joins the last worker
    g_controller = nullptr;
    setCurrentPrefs(nullptr);
    state.counters["wait_cpu_pct"] = waitWallMs > 0 ? 100 * waitCpuMs / waitWallMs : 0;
    state.counters["post_cpu_ms"] = postCpuMs / double(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(BM_HandoffWait, sleep_100ms_when_idle, kHomingWait)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HandoffWait, sleep_5ms_every_pass, kGcodeWait)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
