// Mapping positions through a full axis calibration table (1000 rows, blended by the other axis):
// a million positions along a path, where the cached row keeps each look-up to a step or two, against
// a million positions that jump between the ends of the axis, where every look-up walks the table.
#include "config/axis_calibration.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kCalls = 1000000;
constexpr double kAxisLength = 999;

// A table over 0..999 mm whose measured inputs wander a little around the outputs, written to a
// temporary file, read, and the file removed; null when no temporary file could be made.
std::unique_ptr<AxisCalibration> fullTable() {
    char path[] = "/tmp/axis_calibration_XXXXXX";
    int descriptor = mkstemp(path);
    FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "w");
    if (!file) {
        return nullptr;
    }
    for (int k = 0; k < AxisCalibration::kMaxRows; ++k) {
        double wobble = (k == 0 || k == AxisCalibration::kMaxRows - 1) ? 0 : 0.2 * std::sin(k / 50.0);
        fprintf(file, "%d %.17g %.17g\n", k, k + wobble, k - wobble);
    }
    fclose(file);
    auto table = std::make_unique<AxisCalibration>(path, 0, kAxisLength, 0, 2000, 1.0);
    unlink(path);
    return table;
}

// kCalls corrections of the positions that positionOf gives for 0..kCalls-1.
template <typename PositionOf>
void correctCalls(benchmark::State& state, PositionOf positionOf) {
    std::unique_ptr<AxisCalibration> table = fullTable();
    if (!table) {
        state.SkipWithError("no temporary file for the table");
        return;
    }
    for (auto _ : state) {
        for (int k = 0; k < kCalls; ++k) {
            benchmark::DoNotOptimize(table->correct(positionOf(k), 700.0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void sequentialCorrect(benchmark::State& state) {
    correctCalls(state, [](int k) { return kAxisLength * k / kCalls; });
}
BENCHMARK(sequentialCorrect)->Unit(benchmark::kMillisecond);

// The worst case for the cached row: every call jumps to the other end of the table.
void alternatingEndsCorrect(benchmark::State& state) {
    correctCalls(state, [](int k) { return (k % 2) ? kAxisLength - 0.5 : 0.5; });
}
BENCHMARK(alternatingEndsCorrect)->Unit(benchmark::kMillisecond);

}  // namespace
