// A drawing job run on the simulated machine (the Null Driver in simulated time, the real controller
// and planners): how many seconds of job time one second of wall time simulates. The job is about ten
// minutes of cutting: rows of 100 mm squares and circles at 50 mm/s with the rapids between them.
#include "config/qorcontrol_prefs.h"
#include "control/controller_feed.h"
#include "jobs/job.h"
#include "platform/clock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

constexpr int kShapes = 60;
constexpr double kSpeed = 50;  // mm/s

void addShape(Job& job, int i) {
    const double x = 10 + (i % 9) * 140, y = 10 + (i / 9) * 120;
    std::vector<point3d> points;
    if (i % 2) {
        for (int k = 0; k <= 72; ++k) {
            const double a = 2 * M_PI * k / 72;
            points.push_back({x + 50 + 50 * std::cos(a), y + 50 + 50 * std::sin(a), 0});
        }
    } else {
        points = {{x, y, 0}, {x + 100, y, 0}, {x + 100, y + 100, 0}, {x, y + 100, 0}, {x, y, 0}};
    }
    job.addPolyline(new Polyline(int(points.size()), points.data()), 1, kSpeed, 0, 0);
}

void simulatedJob(benchmark::State& state) {
    QorControlPrefs prefs;
    setCurrentPrefs(testsupport::unowned(&prefs));
    g_tsc_ticks_per_second = platform::currentClock().rate();
    double simulatedSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        Job job;
        job.simulation = true;
        for (int i = 0; i < kShapes; ++i) {
            addShape(job, i);
        }
        QorControlFeed controller(prefs, true);
        const int64_t start = platform::monotonicNanoseconds();
        if (!job.execute(&controller)) {
            state.SkipWithError("the job did not complete");
            break;
        }
        wallSeconds += double(platform::monotonicNanoseconds() - start) / 1e9;
        simulatedSeconds += controller.getSimulatedTime() / 1000;
    }
    state.counters["job_seconds"] = simulatedSeconds / double(state.iterations());
    state.counters["simulated_over_wall"] = wallSeconds > 0 ? simulatedSeconds / wallSeconds : 0;
    setCurrentPrefs(nullptr);
}
BENCHMARK(simulatedJob)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
