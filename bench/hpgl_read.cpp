// Reading speed of the HPGL reader (bytes_per_second) on a 50 MB plot written to a temporary file:
// pen changes, pen-up moves, strokes of absolute and relative pairs, arcs and circles, one command
// per line as plotting programs write them. The lines made are freed outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "converter/cnv_globals.h"
#include "converter/hpgl_reader.h"
#include "platform/process.h"

namespace {

constexpr size_t kPlotBytes = 50u << 20;

// Strokes of 40 absolute pairs and a relative one, each ending in a quarter arc of 5 mm; every
// fourth stroke is followed by a circle of 2 mm.
std::string makePlot() {
    std::mt19937 engine(11);
    std::uniform_int_distribution<int> coordinate(0, 40000);
    std::uniform_int_distribution<int> step(-400, 400);
    std::string plot = "IN;\n";
    plot.reserve(kPlotBytes + 4096);
    char command[128];
    for (int stroke = 0; plot.size() < kPlotBytes; ++stroke) {
        snprintf(command, sizeof command, "SP%d;\nPU%d,%d;\n", 1 + stroke % 8, coordinate(engine),
                 coordinate(engine));
        plot += command;
        for (int i = 0; i < 40; ++i) {
            snprintf(command, sizeof command, "PD%d,%d;\n", coordinate(engine), coordinate(engine));
            plot += command;
        }
        snprintf(command, sizeof command, "PR;PD%d,%d;\nPA;\nAR200,0,90;\n%s", step(engine), step(engine),
                 stroke % 4 == 0 ? "CI80;\n" : "");
        plot += command;
    }
    plot += "PU;\nSP;\n";
    return plot;
}

void freeLooseLines() {
    const col_list_node* node = g_loose_polylines.first;
    for (int i = 0; i < g_loose_polylines.count; ++i, node = node->next) {
        delete static_cast<VCnvPolyline*>(node->data);
    }
    g_loose_polylines.clear();
}

void BM_ReadHpglFile(benchmark::State& state) {
    const std::string path = platform::makeTempFile("hpgl_read_");
    const std::string plot = makePlot();
    FILE* file = fopen(path.c_str(), "w");
    if (!file || fwrite(plot.data(), 1, plot.size(), file) != plot.size()) {
        state.SkipWithError("cannot write the plot");
    }
    if (file) {
        fclose(file);
    }
    for (auto _ : state) {
        cnvReadHpglFile(path);
        state.PauseTiming();
        state.counters["lines"] = g_loose_polylines.count;
        freeLooseLines();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plot.size()));
    unlink(path.c_str());
}

}  // namespace

// The first pass also pays for mapping fresh memory for every point; later passes reuse it.
BENCHMARK(BM_ReadHpglFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadHpglFile)->Unit(benchmark::kMillisecond)->MinTime(3);
