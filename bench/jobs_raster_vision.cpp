// Raster engraving and vision correction: dithering a 4000 x 4000 image to a bitmap of the same
// size (resampling, grey levels and error diffusion), and building correction maps over 64 and 128
// targets on a jittered grid, where every combination of four targets is tried.
#include "jobs/raster_image.h"
#include "jobs/vision_map.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

void BM_Dither4000(benchmark::State& state) {
    constexpr unsigned kSide = 4000;
    std::mt19937 engine(60);
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (uint8_t& p : pixels) {
        p = uint8_t(engine());
    }
    RasterImage image(std::move(pixels), kSide, kSide, {}, {}, true, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.ditherToBitmap(kSide, kSide / 8, 0, 1).data());
    }
}
BENCHMARK(BM_Dither4000)->Unit(benchmark::kMillisecond);

void BM_BuildVisionMap(benchmark::State& state) {
    const int count = int(state.range(0));
    const int columns = 8;
    std::mt19937 engine(61);
    std::uniform_real_distribution<double> jitter(-3, 3);
    std::vector<point3d> nominal, offsets;
    for (int i = 0; i < count; ++i) {
        nominal.push_back(
            {100.0 * (i % columns) + jitter(engine), 100.0 * (i / columns) + jitter(engine), 0});
        offsets.push_back({jitter(engine) / 3, jitter(engine) / 3, 0});
    }
    std::freopen("/dev/null", "w", stderr);  // the unused-target warnings
    size_t quads = 0;
    for (auto _ : state) {
        VisionCorrectionMap map(count, nominal.data(), offsets.data());
        quads = map.quads().size();
    }
    state.counters["quads"] = double(quads);
}
BENCHMARK(BM_BuildVisionMap)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace
