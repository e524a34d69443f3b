// kelvane's joining and part building on generated nests (tests/converter/nest_strokes.h): one joining
// pass over 20,000 and 100,000 shuffled segments, joining until nothing joins, and part building of a
// 1,000-part nest. Lines are made and freed outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "converter/cnv_globals.h"
#include "converter/line_cleanup.h"
#include "converter/part_building.h"
#include "tests/converter/nest_strokes.h"

namespace {

// About 42 segments a part: every stroke of the nest cut at each vertex, shuffled again.
std::vector<NestStroke> segments(int wanted) {
    // Integer division, so the nest only approximates the wanted size: 20000 asks for 476 parts
    // and 100000 for 2380. The benchmarks report the real segment count as a counter.
    const Nest nest = NestGenerator(5).make(wanted / 42);
    std::vector<NestStroke> cut;
    for (const NestStroke& stroke : nest.strokes) {
        // A stroke of n points gives n - 1 segments. Writing i + 1 on the left keeps an empty
        // stroke from wrapping the unsigned size; it and a single point give none.
        for (size_t i = 0; i + 1 < stroke.points.size(); ++i) {
            cut.push_back({{stroke.points[i], stroke.points[i + 1]}, stroke.pen});
        }
    }
    // The fixed seed gives every call for the same size the same order, so runs stay comparable.
    std::shuffle(cut.begin(), cut.end(), std::mt19937(6));
    return cut;
}

// Appends to the global list without clearing it, so the previous round's lines must be gone
// before the next call. Ids restart at 1 each time.
void load(const std::vector<NestStroke>& strokes) {
    int id = 0;
    for (const NestStroke& stroke : strokes) {
        auto* line = new VCnvPolyline(int(stroke.points.size()), stroke.points.data());
        line->setPen(stroke.pen);
        line->id = ++id;
        g_loose_polylines.append(line);
    }
}

void freeLoose() {
    cnvForEach(g_loose_polylines, [](VCnvPolyline& line) {
        delete line.shrunk;
        delete &line;
    });
    // The list still points at the deleted lines until this clears it.
    g_loose_polylines.clear();
}

void BM_JoinPass(benchmark::State& state) {
    const std::vector<NestStroke> cut = segments(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        load(cut);
        state.ResumeTiming();
        cnvJoinPolylines(0.5);
        state.PauseTiming();
        freeLoose();
        state.ResumeTiming();
    }
    state.counters["segments"] = double(cut.size());
}
BENCHMARK(BM_JoinPass)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_JoinUntilNothingJoins(benchmark::State& state) {
    const std::vector<NestStroke> cut = segments(int(state.range(0)));
    int passes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load(cut);
        state.ResumeTiming();
        // The last pass, which joins nothing, is timed and counted too: two passes that join and
        // one that doesn't leave passes at 3.
        for (passes = 1; cnvJoinPolylines(0.5); ++passes) {
        }
        state.PauseTiming();
        freeLoose();
        state.ResumeTiming();
    }
    state.counters["segments"] = double(cut.size());
    state.counters["passes"] = passes;
}
BENCHMARK(BM_JoinUntilNothingJoins)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BuildParts(benchmark::State& state) {
    const Nest nest = NestGenerator(7).make(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        load(nest.strokes);
        // Joining, spur removal, orienting and shrinking only prepare the input, so they run with
        // the clock stopped.
        while (cnvJoinPolylines(0.5)) {
        }
        cnvSplitOffSpurs();
        cnvCloseAndOrient();
        cnvBuildShrunkCopies();
        state.ResumeTiming();
        cnvBuildParts();
        state.PauseTiming();
        // Read before cnvFreeParts lets the parts go.
        state.counters["parts"] = g_cnv_parts.count;
        cnvFreeParts();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildParts)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
