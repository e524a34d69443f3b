// The common cut over 500 touching parts of 1,000 vertices each, pen 1, tolerance 0.1: squares of
// side 20 on a 25 x 20 grid, every side split into 250 edges, so that each part shares its sides with
// up to four neighbours. Parts are made and freed outside the timing. Reports the samples the walk
// takes: every outline but the first is walked once.
#include <benchmark/benchmark.h>

#include <vector>

#include "converter/common_cut.h"
#include "converter/geometry/point_math.h"
#include "converter/part_building.h"

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr int kEdgesPerSide = 250;
constexpr double kSide = 20;
constexpr double kTol = 0.1;

// Clockwise from the lower left corner, closed by a copy of its first point.
std::vector<point3d> squareOutline(double x0, double y0) {
    const point3d corners[] = {
        {x0, y0, 0}, {x0, y0 + kSide, 0}, {x0 + kSide, y0 + kSide, 0}, {x0 + kSide, y0, 0}};
    std::vector<point3d> points;
    for (int side = 0; side < 4; ++side) {
        for (int i = 0; i < kEdgesPerSide; ++i) {
            points.push_back(
                point_math::along(corners[side], corners[(side + 1) % 4], double(i) / kEdgesPerSide));
        }
    }
    points.push_back(corners[0]);
    return points;
}

std::vector<std::vector<point3d>> outlines() {
    std::vector<std::vector<point3d>> all;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            all.push_back(squareOutline(column * kSide, row * kSide));
        }
    }
    return all;
}

void loadParts(const std::vector<std::vector<point3d>>& all) {
    for (const auto& points : all) {
        auto* part = new CnvPart;
        part->outline = new VCnvPolyline(int(points.size()), points.data());
        part->outline->setPen(1);
        part->outline->out = true;
        part->lines.append(part->outline);
        g_cnv_parts.append(part);
    }
}

// The samples of one walk along the outline, stepping tol/3 by repeated addition.
long samplesAlong(const std::vector<point3d>& points) {
    long samples = 0;
    for (size_t j = 1; j < points.size(); ++j) {
        const double length = point_math::xyDistance(points[j - 1], points[j]);
        for (double t = 0; t < length; t += kTol / 3) {
            ++samples;
        }
    }
    return samples;
}

void BM_CommonCut(benchmark::State& state) {
    const auto all = outlines();
    VPrefs prefs;
    prefs.common_cut_tol = kTol;
    g_cnv_prefs = &prefs;
    long samples = 0;
    for (size_t i = 1; i < all.size(); ++i) {
        samples += samplesAlong(all[i]);
    }
    for (auto _ : state) {
        state.PauseTiming();
        loadParts(all);
        state.ResumeTiming();
        benchmark::DoNotOptimize(cnvCommonCutParts());
        state.PauseTiming();
        cnvFreeParts();
        state.ResumeTiming();
    }
    state.counters["parts"] = double(all.size());
    state.counters["samples"] = double(samples);
    g_cnv_prefs = nullptr;
}

}  // namespace

BENCHMARK(BM_CommonCut)->Unit(benchmark::kMillisecond);
