// Raster engraving's preparation and its per-row work: a laser run over a 4000 x 4000 pixel bitmap
// (the image dithered to 4000 rows of 500 bytes, then every row's ends and bytes as the worker makes
// them, rows run right to left reversed), which must stay under a second; and reversing one row of
// 2,000 bytes, which a bidirectional run does between two rows and must take far less than the bus's
// 0.82 ms tick.
#include "commands/engrave_frame.h"
#include "commands/raster_engrave_math.h"
#include "jobs/raster_image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr unsigned kSide = 4000;

RasterImage randomImage(unsigned side) {
    std::mt19937 engine(134);
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    for (uint8_t& p : pixels) {
        p = uint8_t(engine());
    }
    return RasterImage(std::move(pixels), side, side, {}, {}, true, false);
}

// Every row's ends and bytes, as the worker makes them from the bitmap.
double walkLaserRows(const EngraveFrame& frame, const std::vector<uint8_t>& bitmap, size_t bytes,
                     std::vector<uint8_t>& row) {
    double length = 0;
    for (int i = 0; i < int(kSide); ++i) {
        const point3d l = engraveRowLeft(frame, int(kSide), i), r = engraveRowRight(frame, int(kSide), i);
        length += r.x - l.x;
        const uint8_t* source = bitmap.data() + size_t(i) * bytes;
        if (i % 2 == 1) {
            reverseRasterRow(source, bytes, row.data());
        } else {
            std::copy(source, source + bytes, row.begin());
        }
        benchmark::DoNotOptimize(row.data());
    }
    return length;
}

// Arg 1: the dithering and the rows; arg 0: the rows alone.
void BM_PrepareLaserRun4000(benchmark::State& state) {
    const RasterImage image = randomImage(kSide);
    const EngraveFrame frame = engraveFrameCorners({500, 500, 0}, {400, 400, 0}, 0, 15);
    const size_t bytes = kSide / 8;
    std::vector<uint8_t> row(bytes);
    const std::vector<uint8_t> dithered = image.ditherToBitmap(kSide, unsigned(bytes), 0, 1);
    for (auto _ : state) {
        if (state.range(0)) {
            const std::vector<uint8_t> bitmap = image.ditherToBitmap(kSide, unsigned(bytes), 0, 1);
            benchmark::DoNotOptimize(walkLaserRows(frame, bitmap, bytes, row));
        } else {
            benchmark::DoNotOptimize(walkLaserRows(frame, dithered, bytes, row));
        }
    }
}
BENCHMARK(BM_PrepareLaserRun4000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ReverseRow2000(benchmark::State& state) {
    std::vector<uint8_t> row(2000), out(2000);
    std::mt19937 engine(135);
    for (uint8_t& b : row) {
        b = uint8_t(engine());
    }
    for (auto _ : state) {
        reverseRasterRow(row.data(), row.size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ReverseRow2000)->Unit(benchmark::kMicrosecond);

}  // namespace
