// One status-refresh tick while a drawing job runs on the Null Driver (the simulation controller on
// a thread of its own, the job cut again and again), without PLC, on the real main window: what the
// 150 ms timer costs the GTK thread during a run. Goal: below 5 ms. Needs an X display; `make bench`
// gives it one of its own when there is none.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include "app/main_window.h"
#include "app/refresh_timer.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller_feed.h"
#include "jobs/job.h"
#include "platform/clock.h"
#include "tests/support/control/unowned.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kRefreshBenchShapes = 40;
constexpr double kRefreshBenchSpeed = 50;  // mm/s

std::shared_ptr<Job> refreshBenchJob() {
    auto job = std::make_shared<Job>();
    for (int i = 0; i < kRefreshBenchShapes; ++i) {
        const double x = 10 + (i % 8) * 120, y = 10 + (i / 8) * 120;
        std::vector<point3d> points;
        for (int k = 0; k <= 72; ++k) {
            const double a = 2 * M_PI * k / 72;
            points.push_back({x + 50 + 50 * std::cos(a), y + 50 + 50 * std::sin(a), 0});
        }
        job->addPolyline(new Polyline(int(points.size()), points.data()), 1, kRefreshBenchSpeed, 0, 0);
    }
    job->simulation = true;
    return job;
}

// Cuts the job again and again until asked to stop, as the job-run worker would.
void cutUntilStopped(QorControlFeed& controller, Job& job, const std::atomic<bool>& stop) {
    while (!stop) {
        job.rewind();
        job.execute(&controller);
    }
}

void BM_RefreshTickDuringARun(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (!gtk_init_check(nullptr, nullptr) || !gtk_gl_init_check(nullptr, nullptr)) {
        state.SkipWithError("no X display with GL");
        return;
    }
    QorControlPrefs prefs;
    prefs.limit_max = {1000, 1000, 0};
    const std::shared_ptr<QorControlPrefs> previousPrefs = currentPrefs();
    setCurrentPrefs(testsupport::unowned(&prefs));
    g_tsc_ticks_per_second = platform::currentClock().rate();
    QorControlFeed controller(prefs, true);
    controller.mustHome = false;
    controller.beginWork(controller.running);
    g_controller = &controller;
    const std::shared_ptr<Job> job = refreshBenchJob();
    setCurrentJob(job);
    g_main_window = create_main_window();
    gtk_widget_show(g_main_window);
    std::atomic<bool> stop{false};
    std::thread run(cutUntilStopped, std::ref(controller), std::ref(*job), std::cref(stop));
    for (auto _ : state) {
        onRefreshTimer(nullptr);
    }
    stop = true;
    job->stop_requested = true;
    controller.stopRequested = true;
    run.join();
    controller.endWork(controller.running);
    g_controller = nullptr;
    setCurrentJob(nullptr);
    gtk_widget_destroy(g_main_window);
    g_main_window = nullptr;
    setCurrentPrefs(previousPrefs);
}

}  // namespace

BENCHMARK(BM_RefreshTickDuringARun)->Unit(benchmark::kMillisecond)->UseRealTime();
