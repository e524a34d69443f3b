// Reading a program of 1,000,000 lines into its action list (items_per_second: lines per second):
// feed moves and clockwise arcs of 10 degrees in runs of 1,000 lines, each run starting with a rapid
// move, the way cut programs look. The program is written once to a temporary file; each iteration
// builds the record from it. peak_rss_MB is the process's largest resident size so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "config/qorcontrol_prefs.h"
#include "platform/process.h"
#include "program/cnc_program.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kRunLines = 1000;
constexpr double kArcRadius = 20;
constexpr double kArcDegrees = 10;

// One run: a rapid to the run's start, then feed lines with an arc on every tenth line.
void writeProgram(FILE* file) {
    const double arc = kArcDegrees * M_PI / 180;
    double x = 0, y = 0;
    for (int line = 0; line < kLines; ++line) {
        if (line % kRunLines == 0) {
            x = 10;
            y = 10 + (line / kRunLines) % 500;
            fprintf(file, "G0 X%.3f Y%.3f Z0\n", x, y);
        } else if (line % 10 == 5) {
            // From the top of a circle whose centre lies below the current point.
            const double endX = x + kArcRadius * sin(arc), endY = y - kArcRadius * (1 - cos(arc));
            fprintf(file, "G2 X%.3f Y%.3f I0 J%.3f\n", endX, endY, -kArcRadius);
            x = endX;
            y = endY;
        } else {
            x += 0.5;
            y += line % 2 ? 0.25 : -0.25;
            fprintf(file, "G1 X%.3f Y%.3f F3000\n", x, y);
        }
    }
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ReadCncProgram(benchmark::State& state) {
    QorControlPrefs prefs;
    QorControlPrefs* previous = g_prefs;
    g_prefs = &prefs;
    const std::string path = platform::makeTempFile("bench_gcode_");
    FILE* file = fopen(path.c_str(), "w");
    writeProgram(file);
    fclose(file);
    size_t actions = 0;
    for (auto _ : state) {
        auto program = std::make_unique<CncProgram>(path.c_str(), nullptr, false, nullptr, false);
        actions = program->actions.size();
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
    state.counters["actions"] = double(actions);
    state.counters["peak_rss_MB"] = double(peakResidentKilobytes()) / 1024;
    unlink(path.c_str());
    g_prefs = previous;
}

}  // namespace

BENCHMARK(BM_ReadCncProgram)->Unit(benchmark::kMillisecond)->Iterations(3);
