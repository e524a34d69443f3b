// The six-axis planner on the simulation controller (the Null Driver in simulated time, so what is
// timed is the planner, the output filter and one driver call per tick):
// - the cost of each output tick as its 99.9th percentile (goal: below 16 us, 2 % of the 0.8192 ms
//   bus tick), timed between consecutive output samples from the call on, so the move's start, its
//   corners and its final drain count in it too;
// - heap allocations per tick once the filter's ring is sized (goal: 0);
// - segments per second over a dense polyline whose segments are shorter than a tick (goal: at least
//   500,000);
// - simulated seconds per real second while a job of squares and circles is timed (goal: at least 300);
// - the job time of an R 50 circle in 360 chords and of a polyline of 20 legs with sharp turns, both at
//   2000 mm/s, on the emitted ticks, against the 3-D path's time on the same shapes (goal: at most 1.5
//   times it) and against a lower bound that owes nothing to the planners.
#include "control/controller_feed.h"
#include "drivers/dummy_driver.h"
#include "tests/control/shape_generator.h"
#include "tests/control/time_bound.h"
#include "tests/support/control/allocation_counter.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMicroseconds = 16;
constexpr double kGoalSegmentsPerSecond = 500000;
constexpr double kGoalSimulatedPerReal = 300;
constexpr int kDensePoints = 100000;
constexpr double kGoalSixAxisVsSpline = 1.5;
constexpr double kShapeFeed = 2000;  // mm/s

PathPoint point(double x, double y, double f) {
    PathPoint p = restingPathPoint();
    p.x = x;
    p.y = y;
    p.z = 0;
    p.a = 0;
    p.b = 0;
    p.c = 0;
    p.f = f;
    p.s = 5000;
    p.n = 0;
    return p;
}

// A square of side 100 and a circle of 200 points of radius 50, at 200 mm/s, from and back to
// (10, 10).
std::vector<PathPoint> job() {
    std::vector<PathPoint> points = {point(10, 10, 200), point(110, 10, 200), point(110, 110, 200),
                                     point(10, 110, 200), point(10, 10, 200)};
    for (int i = 0; i <= 200; ++i) {
        const double t = 2 * M_PI * i / 200;
        points.push_back(point(60 + 50 * std::cos(t), 60 + 50 * std::sin(t), 200));
    }
    points.push_back(point(10, 10, 200));
    return points;
}

// A circle of radius 300 in kDensePoints points, 0.019 mm apart, at 100 mm/s.
std::vector<PathPoint> densePath() {
    std::vector<PathPoint> points;
    points.reserve(kDensePoints);
    for (int i = 0; i < kDensePoints; ++i) {
        const double t = 2 * M_PI * i / (kDensePoints - 1);
        points.push_back(point(400 + 300 * std::cos(t), 400 + 300 * std::sin(t), 100));
    }
    return points;
}

// Notes the real time of every output sample in room reserved beforehand.
class TickTimes : public SampleObserver {
  public:
    void onSample(const PathPoint&) override {
        if (times.size() < times.capacity()) {
            times.push_back(Clock::now());
        }
    }
    std::vector<Clock::time_point> times;
};

struct SimulationMachine {
    SimulationMachine() {
        g_tsc_ticks_per_second = clock.rate();
        feed = std::make_unique<QorControlFeed>(*prefs, true);
    }
    // A path starts where the axes stand.
    void moveTo(const PathPoint& target) {
        PathPoint path[2] = {point(0, 0, 10000), target};
        feed->getPosition(path[0]);
        path[1].f = 10000;
        feed->movePath6D(2, path, false);
    }
    ~SimulationMachine() {
        feed.reset();
        g_tsc_ticks_per_second = -1;
    }
    // Runs a copy of the path (the planner changes its points in place).
    void run(const std::vector<PathPoint>& path, std::vector<PathPoint>& scratch, bool working) {
        std::copy(path.begin(), path.end(), scratch.begin());
        feed->movePath6D(int(scratch.size()), scratch.data(), working);
    }
    double simulatedSeconds() const {
        return dynamic_cast<IBDummyDriver&>(*feed->driver).simulatedTime / 1000;
    }

    testsupport::VirtualClock clock;
    testsupport::ScopedPrefs prefs;
    std::unique_ptr<QorControlFeed> feed;
};

void tickCost(benchmark::State& state) {
    SimulationMachine machine;
    const std::vector<PathPoint> path = job();
    std::vector<PathPoint> scratch(path.size());
    machine.moveTo(path.front());
    machine.run(path, scratch, true);  // sizes the filter's ring
    TickTimes ticks;
    machine.feed->sampleObserver = &ticks;
    std::vector<double> microseconds;
    int64_t allocations = 0;
    size_t tickCount = 0;
    for (auto _ : state) {
        ticks.times.clear();
        ticks.times.reserve(200000);
        ticks.times.push_back(Clock::now());  // the first tick's time includes the move's start
        const int64_t before = testsupport::heapAllocationsInThisThread();
        machine.run(path, scratch, true);
        allocations += testsupport::heapAllocationsInThisThread() - before;
        state.PauseTiming();
        for (size_t i = 1; i < ticks.times.size(); ++i) {
            microseconds.push_back(
                std::chrono::duration<double, std::micro>(ticks.times[i] - ticks.times[i - 1]).count());
        }
        tickCount += ticks.times.size() - 1;
        state.ResumeTiming();
    }
    machine.feed->sampleObserver = nullptr;
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["p999_us"] = microseconds[size_t(double(microseconds.size() - 1) * 0.999)];
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["goal_us"] = kGoalMicroseconds;
    state.counters["allocations_per_tick"] = double(allocations) / double(tickCount);
    state.counters["allocation_goal"] = 0;
    state.counters["ticks_per_job"] = double(tickCount) / double(state.iterations());
    state.SetItemsProcessed(int64_t(tickCount));
}
BENCHMARK(tickCost)->Unit(benchmark::kMillisecond);

void segmentsPerSecond(benchmark::State& state) {
    SimulationMachine machine;
    const std::vector<PathPoint> path = densePath();
    std::vector<PathPoint> scratch(path.size());
    machine.moveTo(path.front());
    double seconds = 0;
    int64_t segments = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        machine.run(path, scratch, true);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        segments += int64_t(path.size()) - 1;
    }
    // Per second of this thread's processor time (the machine may be shared), and of the wall clock.
    state.counters["segments_per_s"] = benchmark::Counter(double(segments), benchmark::Counter::kIsRate);
    state.counters["segments_per_wall_s"] = double(segments) / seconds;
    state.counters["goal"] = kGoalSegmentsPerSecond;
}
BENCHMARK(segmentsPerSecond)->Unit(benchmark::kMillisecond);

void simulatedSecondsPerSecond(benchmark::State& state) {
    SimulationMachine machine;
    const std::vector<PathPoint> path = job();
    std::vector<PathPoint> scratch(path.size());
    machine.moveTo(path.front());
    const double simulatedBefore = machine.simulatedSeconds();
    const auto start = Clock::now();
    for (auto _ : state) {
        machine.run(path, scratch, true);
    }
    const double realSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["simulated_s_per_s"] = (machine.simulatedSeconds() - simulatedBefore) / realSeconds;
    state.counters["goal"] = kGoalSimulatedPerReal;
}
BENCHMARK(simulatedSecondsPerSecond)->Unit(benchmark::kMillisecond);

// Counts the output ticks.
class TickCount : public SampleObserver {
  public:
    void onSample(const PathPoint&) override { ++ticks; }
    long ticks = 0;
};

// The seconds a shape takes on the emitted ticks, from its first point, six-axis or spline path.
double shapeSeconds(const std::vector<point3d>& points, bool sixAxis) {
    SimulationMachine machine;
    PathPoint first = point(points[0].x, points[0].y, kShapeFeed);
    machine.moveTo(first);
    TickCount count;
    machine.feed->sampleObserver = &count;
    if (sixAxis) {
        std::vector<PathPoint> path;
        for (const point3d& p : points) {
            path.push_back(point(p.x, p.y, kShapeFeed));
        }
        machine.feed->movePath6D(int(path.size()), path.data(), true);
    } else {
        machine.feed->movePath3D(int(points.size()), points.data(), kShapeFeed, true, false);
    }
    machine.feed->sampleObserver = nullptr;
    return double(count.ticks) / machine.feed->driver->getTickRate();
}

double leastSeconds(const std::vector<point3d>& points, bool curve) {
    SimulationMachine machine;
    return shapes::leastSeconds(*machine.feed, points, kShapeFeed, curve);
}

// The first generated polyline of 20 legs with sharp turns.
std::vector<point3d> sharpPolyline(const point3d& start) {
    for (unsigned seed = 1;; ++seed) {
        for (const shapes::Shape& shape : shapes::generate(shapes::Kind::SharpPolyline, seed, 1, start)) {
            if (shape.points.size() == 21) {
                return shape.points;
            }
        }
    }
}

void shapeTimes(benchmark::State& state) {
    const point3d start{400, 400, 0};
    const struct {
        const char* name;
        std::vector<point3d> points;
        bool curve;
    } shapes[] = {{"circle", shapes::circle(start, 50, 1), true}, {"polyline", sharpPolyline(start), false}};
    for (auto _ : state) {
        for (const auto& shape : shapes) {
            const double sixAxis = shapeSeconds(shape.points, true);
            const double spline = shapeSeconds(shape.points, false);
            const double least = leastSeconds(shape.points, shape.curve);
            const std::string name = shape.name;
            state.counters[name + "_6d_s"] = sixAxis;
            state.counters[name + "_3d_s"] = spline;
            state.counters[name + "_bound_s"] = least;
            state.counters[name + "_6d_per_bound"] = sixAxis / least;
            state.counters[name + "_3d_per_bound"] = spline / least;
            state.counters[name + "_6d_per_3d"] = sixAxis / spline;
        }
    }
    state.counters["goal_6d_per_3d"] = kGoalSixAxisVsSpline;
}
BENCHMARK(shapeTimes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
