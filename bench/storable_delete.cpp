// Deleting converter lines in shuffled order, as the joining and common-cut passes delete them: each
// persistent object leaves the list of live objects on its way out. Three sizes show the growth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "converter/vcnv_polyline.h"

namespace {

void BM_DeleteShuffledLines(benchmark::State& state) {
    const int count = int(state.range(0));
    const point3d points[2] = {{0, 0, 0}, {10, 0, 0}};
    std::mt19937 engine(17);
    std::vector<VCnvPolyline*> lines(count);
    for (auto _ : state) {
        state.PauseTiming();
        for (VCnvPolyline*& line : lines) {
            line = new VCnvPolyline(2, points);
        }
        std::shuffle(lines.begin(), lines.end(), engine);
        state.ResumeTiming();
        for (VCnvPolyline* line : lines) {
            delete line;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

}  // namespace

BENCHMARK(BM_DeleteShuffledLines)->Arg(20000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
