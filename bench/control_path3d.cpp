// The spline path's costs on the simulation controller (the Null Driver adds simulated time instead
// of sleeping): the planning before the first sample (preparation, the two fits, curvature speeds,
// look-ahead and smoothing) in segments per second (goal: at least 500,000); the cost of one sample
// of a tangential knife turning along the path, as the 99.9th percentile of the time between
// samples (goal: below 16 us, 2 % of the 0.8192 ms bus tick); and how many simulated
// seconds of working paths the controller plans and outputs per real second (goal: at least 300); and
// the job time (simulated seconds) of the tight turns, where a sharp turn should be slowed only as much
// as the axes' limits and the path's cap ask.
#include "control/controller_feed.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMicroseconds = 16;
constexpr size_t kTimedSamples = size_t(1) << 23;

// Counts the samples and keeps the time between two samples of the knife cutting, so the tool
// switching and the moves around the path do not count.
class SampleTimer : public SampleObserver {
  public:
    void onSample(const PathPoint&) override {
        ++samples;
        if (!control) {
            return;
        }
        const Clock::time_point now = Clock::now();
        const bool cutting = control->toolEnabled;
        if (cutting && wasCutting && timed < intervals.size()) {
            intervals[timed++] = std::chrono::duration<double, std::micro>(now - last).count();
        }
        wasCutting = cutting;
        last = Clock::now();  // the observer's own work does not count
    }

    long samples = 0;
    const QorControl* control = nullptr;  // none: nothing timed
    bool wasCutting = false;
    Clock::time_point last;
    std::vector<double> intervals;  // us, filled before timing so that no page is first touched then
    size_t timed = 0;
};

struct SimulationMachine {
    explicit SimulationMachine(bool tangential) {
        g_tsc_ticks_per_second = clock.rate();
        prefs->enable_mode_3d = true;
        prefs->enable_orient = tangential;
        feed = std::make_unique<QorControlFeed>(*prefs, true);
        feed->smoothCheckDist = 1;
        feed->sampleObserver = &timer;
        if (tangential) {
            feed->currentTool = 1;
            feed->tools[1].tangential = true;
            feed->tangentialTool = true;
            feed->autoToolZ = false;
        }
    }
    ~SimulationMachine() {
        feed.reset();
        g_tsc_ticks_per_second = -1;
    }

    testsupport::VirtualClock clock;
    testsupport::ScopedPrefs prefs;
    SampleTimer timer;
    std::unique_ptr<QorControlFeed> feed;
};

// A closed wavy loop round (100, 100): a radius of 60 mm with a ripple, points 1 mm apart.
std::vector<point3d> wavyLoop() {
    const int count = 380;
    std::vector<point3d> points;
    for (int i = 0; i <= count; ++i) {
        const double a = 2 * M_PI * i / count;
        const double r = 60 + 4 * std::sin(8 * a);
        points.push_back({100 + r * std::cos(a), 100 + r * std::sin(a), 0});
    }
    points.back() = points.front();
    return points;
}

void planningSegments(benchmark::State& state) {
    SimulationMachine machine(false);
    QorControlFeed& c = *machine.feed;
    const std::vector<point3d> loop = wavyLoop();
    std::vector<double> squares;
    long segments = 0;
    for (auto _ : state) {
        const PointList& path = c.preparePath(int(loop.size()), loop.data());
        const int n = path.count;
        const point3d* p = path.points.data();
        SplineFit fit;
        c.fitSpline(n, p, nullptr, fit);
        double* speeds = c.curvatureSpeeds(n, p, fit.x, fit.y, fit.z, 200, true);
        c.applySpeedProfile(n, p, nullptr, speeds, true);
        for (int k = 0; k <= c.smoothLevel; ++k) {
            c.smoothSpeeds(n, p, speeds);
        }
        squares.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            squares[size_t(i)] = speeds[i] * speeds[i];
        }
        c.fitSpline(n, p, squares.data(), fit);
        benchmark::DoNotOptimize(fit.channel);
        segments += n - 1;
    }
    state.counters["segments_per_s"] = benchmark::Counter(double(segments), benchmark::Counter::kIsRate);
    state.counters["goal"] = 500000;
}
BENCHMARK(planningSegments);

void tangentialSamplePercentile(benchmark::State& state) {
    SimulationMachine machine(true);
    QorControlFeed& c = *machine.feed;
    const std::vector<point3d> loop = wavyLoop();
    c.moveLine3D(loop.front(), 500, false, 0);
    machine.timer.control = &c;
    machine.timer.intervals.assign(kTimedSamples, 0.0);
    for (auto _ : state) {
        machine.timer.wasCutting = false;  // the next path's planning does not count
        c.movePath3D(int(loop.size()), loop.data(), 200, true, true);
    }
    std::vector<double>& all = machine.timer.intervals;
    all.resize(machine.timer.timed);
    std::sort(all.begin(), all.end());
    state.counters["p999_us"] = all.empty() ? 0 : all[size_t(double(all.size() - 1) * 0.999)];
    state.counters["median_us"] = all.empty() ? 0 : all[all.size() / 2];
    state.counters["goal_us"] = kGoalMicroseconds;
    state.SetItemsProcessed(int64_t(all.size()));
}
BENCHMARK(tangentialSamplePercentile)->Unit(benchmark::kMillisecond);

void simulatedSecondsPerSecond(benchmark::State& state) {
    SimulationMachine machine(false);
    QorControlFeed& c = *machine.feed;
    const std::vector<point3d> loop = wavyLoop();
    c.moveLine3D(loop.front(), 500, false, 0);
    machine.timer.samples = 0;
    double realSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        c.movePath3D(int(loop.size()), loop.data(), 300, true, false);
        realSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double simulated = double(machine.timer.samples) / c.tickRate;
    state.counters["simulated_s_per_real_s"] = simulated / realSeconds;
    state.counters["goal"] = 300;
}
BENCHMARK(simulatedSecondsPerSecond)->Unit(benchmark::kMillisecond);

// The turns the spline path once took beyond the axes' limits: pointed hairpins out 100 mm, on by a
// tip leg of 0.02-0.3 mm and back to 0.5-10 mm beside the start, and a leg of 1e-5 or 1e-4 mm across
// a sharp turn.
std::vector<std::vector<point3d>> tightTurns() {
    const point3d s{50, 100, 0};
    std::vector<std::vector<point3d>> turns;
    for (double tip : {0.02, 0.05, 0.3}) {
        for (double width : {0.5, 2.0, 10.0}) {
            turns.push_back({s, {s.x + 100, s.y, 0}, {s.x + 100 + tip, s.y, 0}, {s.x, s.y + width, 0}});
        }
    }
    for (double leg : {1e-5, 1e-4}) {
        turns.push_back({s, {s.x + 50, s.y, 0}, {s.x + 50, s.y + leg, 0}, {s.x, s.y + 5, 0}});
    }
    return turns;
}

// The tight turns' job time at a feed (mm/s, the first argument) under a path cap (mm/s^2, the
// second; 0 for none).
void tightTurnJobSeconds(benchmark::State& state) {
    SimulationMachine machine(false);
    QorControlFeed& c = *machine.feed;
    const double feed = double(state.range(0));
    c.pathAccLimit = double(state.range(1));
    const std::vector<std::vector<point3d>> turns = tightTurns();
    double seconds = 0;
    for (auto _ : state) {
        for (const std::vector<point3d>& turn : turns) {
            c.moveLine3D(turn.front(), 500, false, 0);
            const long before = machine.timer.samples;
            c.movePath3D(int(turn.size()), turn.data(), feed, true, false);
            seconds += double(machine.timer.samples - before) / c.tickRate;
        }
    }
    state.counters["job_s"] = seconds / double(state.iterations());
}
BENCHMARK(tightTurnJobSeconds)->ArgsProduct({{100, 600, 2000}, {0, 1000}})->Unit(benchmark::kMillisecond);

}  // namespace
