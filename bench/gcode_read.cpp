// Reading the benchmark program of 1,000,000 lines (bench/gcode_program.h) into its action list:
// items_per_second is lines per second (goal: at least 1.5 million), bytes_per_line the growth of the
// process's largest resident size over the reads, per line (goal: at most 128). The program is written
// once to a temporary file; each iteration builds the record from it. peak_rss_MB is the process's
// largest resident size so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/gcode_program.h"
#include "config/qorcontrol_prefs.h"
#include "platform/process.h"
#include "program/cnc_program.h"
#include "tests/support/control/unowned.h"

namespace {

using gcode_bench::kLines;

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ReadCncProgram(benchmark::State& state) {
    QorControlPrefs prefs;
    const std::shared_ptr<QorControlPrefs> previous = currentPrefs();
    setCurrentPrefs(testsupport::unowned(&prefs));
    const std::string path = platform::makeTempFile("bench_gcode_");
    FILE* file = fopen(path.c_str(), "w");
    gcode_bench::writeProgram(file);
    fclose(file);
    const long rssBefore = peakResidentKilobytes();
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
    state.counters["bytes_per_line"] = double(peakResidentKilobytes() - rssBefore) * 1024 / kLines;
    unlink(path.c_str());
    setCurrentPrefs(previous);
}

}  // namespace

BENCHMARK(BM_ReadCncProgram)->Unit(benchmark::kMillisecond)->Iterations(3);
