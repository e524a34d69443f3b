// The waiting GUI thread's share of one core while a worker holds the controller for 2 s, for the
// wait that sleeps 100 ms whenever no events are pending (homing, the start key, the roll feed) and
// the one that sleeps 5 ms every pass (the G-code command). Goal: below 2 % of one core. Reported:
// wait_cpu_pct (the wait loop's thread CPU over its wall time) and post_cpu_ms (the CPU the post
// itself takes while the launcher picks the worker up). Needs an X display; `make bench` gives it
// one of its own when there is none.
#include "app/thread_launcher.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "drivers/dummy_driver.h"
#include "platform/clock.h"
#include "platform/paths.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include "tests/support/control/unowned.h"

namespace {

constexpr auto kHoldTime = std::chrono::seconds(2);

void* holdControllerWorker(void*) {
    WorkerOptions options;
    options.drainQueue = false;
    runWorker(options, [](QorControl&) { std::this_thread::sleep_for(kHoldTime); });
    return nullptr;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool startLauncher() {
    static const bool started = startThread(threadLauncher, nullptr, true);
    return started;
}

void BM_HandoffWait(benchmark::State& state, const HandoffWait& wait) {
    if (!gtk_init_check(nullptr, nullptr) || !startLauncher()) {
        state.SkipWithError("no X display or no launcher");
        return;
    }
    // The controller's device marker goes into a scratch drive.
    char pattern[] = "/tmp/handoff_wait_XXXXXX";
    setenv("QORCONTROL_DRIVES", mkdtemp(pattern), 1);
    platform::makeFolders("c:/temp");
    g_tsc_ticks_per_second = platform::currentClock().rate();
    QorControlPrefs prefs;
    setCurrentPrefs(testsupport::unowned(&prefs));
    prefs.driver_type = 0;
    auto controller = std::make_unique<QorControl>(prefs, false);
    controller->driver = std::make_unique<IBDummyDriver>(false);
    g_controller = controller.get();
    double postCpuMs = 0, waitCpuMs = 0, waitWallMs = 0;
    for (auto _ : state) {
        WorkerTicket ticket;
        double cpu = threadCpuMs();
        if (!postHandoffWorker(holdControllerWorker, nullptr, wait, ticket)) {
            state.SkipWithError("the worker did not start");
            break;
        }
        postCpuMs += threadCpuMs() - cpu;
        cpu = threadCpuMs();
        const double wall = wallMs();
        waitForHandoff(ticket, wait);
        waitCpuMs += threadCpuMs() - cpu;
        waitWallMs += wallMs() - wall;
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
