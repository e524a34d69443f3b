// The pulse homing's steps on the real clock: one axis searching at a steady 20 kHz (no ramp: the
// start speed is half the home speed) toward a switch 4000 steps away. Reported, as medians over the
// runs: the step rate's error against 20 kHz, the jitter of the step intervals (their standard
// deviation and the 99th percentile of their distance from 50 us), and the drift: how much later
// the last tenth of the steps lie against the 50 us grid of the first step than the first tenth.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "drivers/dummy_driver.h"
#include "platform/clock.h"
#include "platform/paths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

constexpr double kStepRate = 20000;  // steps per second
constexpr double kStep = 0.01;       // mm per step
constexpr int kSteps = 4000;
constexpr unsigned kSwitchInput = 20;

// Drive 0 of a machine whose switch comes on after kSteps steps toward home; each step's time kept.
class SteppedMachine : public IBDummyDriver {
  public:
    SteppedMachine() : IBDummyDriver(false) { times.reserve(kSteps + 16); }
    const char* getName() const override { return "Stepped Machine"; }
    void pulseStep(unsigned axis) override {
        if (axis == 0) {
            times.push_back(platform::currentClock().now());
            ++steps;
        }
    }
    bool readInput(unsigned n, int* queueLevel) override {
        return n == kSwitchInput ? steps >= kSteps : IBDummyDriver::readInput(n, queueLevel);
    }

    std::vector<int64_t> times;
    int steps = 0;
};

struct Figures {
    double rateError;  // fraction, from the least-squares slope of step time over step number
    double jitterUs;   // standard deviation of the intervals
    double p99Us;      // 99th percentile of the intervals' distance from the period
    double driftUs;    // lateness against the first step's grid: last tenth's median less first's
};

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

Figures measure(const std::vector<int64_t>& times, double clockRate) {
    const double period = clockRate / kStepRate;
    const size_t n = times.size();
    const double us = 1e6 / clockRate;
    double sumK = 0, sumT = 0, sumKK = 0, sumKT = 0;
    std::vector<double> late(n), off;
    for (size_t k = 0; k < n; ++k) {
        const double t = double(times[k] - times[0]);
        sumK += double(k);
        sumT += t;
        sumKK += double(k) * double(k);
        sumKT += double(k) * t;
        late[k] = t - double(k) * period;
    }
    const double slope = (double(n) * sumKT - sumK * sumT) / (double(n) * sumKK - sumK * sumK);
    const double mean = double(times[n - 1] - times[0]) / double(n - 1);
    double squares = 0;
    for (size_t k = 1; k < n; ++k) {
        const double interval = double(times[k] - times[k - 1]);
        squares += (interval - mean) * (interval - mean);
        off.push_back(std::abs(interval - period));
    }
    std::sort(off.begin(), off.end());
    const size_t tenth = n / 10;
    const double first = median(std::vector<double>(late.begin(), late.begin() + std::ptrdiff_t(tenth)));
    const double last = median(std::vector<double>(late.end() - std::ptrdiff_t(tenth), late.end()));
    return {std::abs(clockRate / slope - kStepRate) / kStepRate, std::sqrt(squares / double(n - 1)) * us,
            off[off.size() * 99 / 100] * us, (last - first) * us};
}

void pulseHomingSteps(benchmark::State& state) {
    char pattern[] = "/tmp/control_homing_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    setenv("QORCONTROL_DRIVES", folder.c_str(), 1);
    platform::makeFolders("c:/temp");
    g_tsc_ticks_per_second = platform::currentClock().rate();
    QorControlPrefs prefs;
    setCurrentPrefs(testsupport::unowned(&prefs));
    prefs.driver_type = 0;
    auto c = std::make_unique<QorControl>(prefs, false);
    QorControlAxis& x = *c->axes[kAxisX];
    x.enabled = true;
    x.drive = 0;
    x.homeInput = int(kSwitchInput);
    x.homeOnState = true;
    x.stepDistance = kStep;
    x.ticksPerUnit = g_tsc_ticks_per_second * kStep;
    c->homeSpeed = 2 * kStepRate * kStep;
    c->startSpeed = kStepRate * kStep;
    std::vector<Figures> runs;
    for (auto _ : state) {
        auto machine = std::make_unique<SteppedMachine>();
        SteppedMachine& m = *machine;
        c->driver = std::move(machine);
        c->homeAxis(&x, false);
        runs.push_back(measure(m.times, g_tsc_ticks_per_second));
    }
    // Medians over the runs, so that one run the scheduler interrupted does not stand for all.
    auto figure = [&runs](double Figures::*field) {
        std::vector<double> values;
        for (const Figures& f : runs) {
            values.push_back(f.*field);
        }
        return median(values);
    };
    state.counters["step_rate_error"] = figure(&Figures::rateError);
    state.counters["jitter_us"] = figure(&Figures::jitterUs);
    state.counters["p99_interval_error_us"] = figure(&Figures::p99Us);
    state.counters["drift_us"] = figure(&Figures::driftUs);
    c.reset();
    setCurrentPrefs(nullptr);
    g_tsc_ticks_per_second = -1;
    std::filesystem::remove_all(folder);
}
BENCHMARK(pulseHomingSteps)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
