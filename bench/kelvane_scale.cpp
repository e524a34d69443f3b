// kelvane at the scale of real drawings: joining one chain of one-millimetre strokes (20,000 and
// 100,000 of them; goal under 1 s for 100,000), each stroke running either way, as joining until
// nothing joins; and a nest of 1,000 and 10,000 parts (tests/converter/nest_strokes.h) from its HPGL
// plot to parts: reading, joining, clean-up and part building (goal under 10 s for 10,000, and at most
// 15 times the time of 1,000, which BM_NestGrowth measures). Lines are made and freed outside the
// timing. And the drawings that cost the redrawing of tangles most, from the plot to parts: a star of
// 1,000 to 100,000 strokes from one point, each tip forked by two more strokes so that it tangles,
// and a square with a stroke from its corner (three ends meet there) up to y = 1e8 or 1e9 mm (goal
// for the largest of both under 2 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "converter/cnv_globals.h"
#include "converter/hpgl_reader.h"
#include "converter/line_cleanup.h"
#include "converter/part_building.h"
#include "geometry/angles.h"
#include "platform/process.h"
#include "tests/converter/nest_strokes.h"

namespace {

constexpr double kUnitsPerMm = 40;  // HPGL plotter units

void freeLoose() {
    cnvForEach(g_loose_polylines, [](VCnvPolyline& line) {
        delete line.shrunk;
        delete &line;
    });
    g_loose_polylines.clear();
}

// One-millimetre strokes along a wide spiral, in drawing order, each either way round.
void loadChain(int strokes) {
    std::mt19937 engine(11);
    const auto along = [](int i) {
        const double turn = 0.02 * i;
        return point3d{(100 + 0.05 * i) * std::cos(turn), (100 + 0.05 * i) * std::sin(turn), 0};
    };
    for (int i = 0; i < strokes; ++i) {
        point3d ends[2] = {along(i), along(i + 1)};
        if (engine() % 2 == 0) {
            std::swap(ends[0], ends[1]);
        }
        g_loose_polylines.append(new VCnvPolyline(2, ends));
    }
}

void BM_JoinChain(benchmark::State& state) {
    int passes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loadChain(int(state.range(0)));
        state.ResumeTiming();
        for (passes = 1; cnvJoinPolylines(kCnvJoinTolerance); ++passes) {
        }
        state.PauseTiming();
        state.counters["lines"] = g_loose_polylines.count;
        freeLoose();
        state.ResumeTiming();
    }
    state.counters["passes"] = passes;
}
BENCHMARK(BM_JoinChain)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The nest as a plot: one PU...PD... line a stroke, its pen first.
std::string nestPlot(int parts) {
    const Nest nest = NestGenerator(13).make(parts);
    std::string plot = "IN;";
    char field[64];
    for (const NestStroke& stroke : nest.strokes) {
        snprintf(field, sizeof field, "SP%d;", stroke.pen);
        plot += field;
        for (size_t i = 0; i < stroke.points.size(); ++i) {
            snprintf(field, sizeof field, "%s%ld,%ld;", i == 0 ? "PU" : "PD",
                     std::lround(stroke.points[i].x * kUnitsPerMm),
                     std::lround(stroke.points[i].y * kUnitsPerMm));
            plot += field;
        }
        plot += "\n";
    }
    return plot + "PU;SP;\n";
}

// One run from the plot to parts; the seconds of its reading, joining, clean-up and part building, and
// its joining passes.
void nestFromPlot(const std::string& path, double seconds[4], int& passes) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    cnvReadHpglFile(path);
    const Clock::time_point read = Clock::now();
    passes = 1;
    while (cnvJoinPolylines(kCnvJoinTolerance)) {
        ++passes;
    }
    const Clock::time_point joined = Clock::now();
    cnvSplitOffSpurs();
    cnvCloseAndOrient();
    cnvBuildShrunkCopies();
    const Clock::time_point cleaned = Clock::now();
    benchmark::DoNotOptimize(cnvBuildParts());
    const Clock::time_point built = Clock::now();
    const Clock::time_point marks[5] = {start, read, joined, cleaned, built};
    for (int i = 0; i < 4; ++i) {
        seconds[i] = std::chrono::duration<double>(marks[i + 1] - marks[i]).count();
    }
}

// A plot in a temporary file, removed with it.
class PlotFile {
  public:
    explicit PlotFile(int parts) : PlotFile(nestPlot(parts)) {}
    explicit PlotFile(const std::string& plot) : path_(platform::makeTempFile("bench_nest_")) {
        FILE* file = fopen(path_.c_str(), "w");
        fwrite(plot.data(), 1, plot.size(), file);
        fclose(file);
    }
    PlotFile(const PlotFile&) = delete;
    PlotFile& operator=(const PlotFile&) = delete;
    ~PlotFile() { remove(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The plot to parts in each timed run, with the parts and orphan lines of the last.
void timeFromPlot(benchmark::State& state, const std::string& path, double seconds[4], int& passes) {
    for (auto _ : state) {
        nestFromPlot(path, seconds, passes);
        state.PauseTiming();
        state.counters["parts"] = g_cnv_parts.count;
        state.counters["orphans"] = g_orphan_lines.count;
        cnvFreeParts();
        state.ResumeTiming();
    }
}

// The heap is grown by one run before the timed ones, so that the two sizes are timed alike rather
// than the larger one, timed once, paying for the pages that the smaller one reuses.
void BM_NestFromPlot(benchmark::State& state) {
    const PlotFile plot(int(state.range(0)));
    const std::string& path = plot.path();
    double seconds[4] = {};  // of the last run: reading, joining, clean-up, part building
    int passes = 0;
    nestFromPlot(path, seconds, passes);
    cnvFreeParts();
    timeFromPlot(state, path, seconds, passes);
    state.counters["passes"] = passes;
    state.counters["read_s"] = seconds[0];
    state.counters["join_s"] = seconds[1];
    state.counters["cleanup_s"] = seconds[2];
    state.counters["parts_s"] = seconds[3];
}
BENCHMARK(BM_NestFromPlot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The growth from 1,000 to 10,000 parts: the best of seven runs of each size, the sizes taking turns
// so that both meet the same load of a shared machine, where timing them one after the other lets
// a burst of other work land on one of them only.
void BM_NestGrowth(benchmark::State& state) {
    constexpr int kRounds = 7;
    const PlotFile plots[2] = {PlotFile(1000), PlotFile(10000)};
    double best[2] = {HUGE_VAL, HUGE_VAL};
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (int size = 0; size < 2; ++size) {
                double seconds[4] = {};
                int passes = 0;
                nestFromPlot(plots[size].path(), seconds, passes);
                best[size] = std::min(best[size], seconds[0] + seconds[1] + seconds[2] + seconds[3]);
                cnvFreeParts();
            }
        }
    }
    state.counters["best_1000_ms"] = 1000 * best[0];
    state.counters["best_10000_ms"] = 1000 * best[1];
    state.counters["growth"] = best[1] / best[0];
}
BENCHMARK(BM_NestGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

std::string plotStroke(const point3d& from, const point3d& to) {
    char field[96];
    snprintf(field, sizeof field, "PU%.0f,%.0f;PD%.0f,%.0f;\n", from.x * kUnitsPerMm, from.y * kUnitsPerMm,
             to.x * kUnitsPerMm, to.y * kUnitsPerMm);
    return field;
}

// Spokes from the origin, their tips about 6 mm apart on a circle, each tip forked into two strokes
// of 5 mm.
std::string starPlot(int spokes) {
    const double radius = spokes;
    std::string plot = "IN;SP1;";
    for (int i = 0; i < spokes; ++i) {
        const double turn = kFullTurn * i / spokes;
        const point3d tip{radius * std::cos(turn), radius * std::sin(turn), 0};
        plot += plotStroke({0, 0, 0}, tip);
        for (const double side : {-0.5, 0.5}) {
            plot +=
                plotStroke(tip, {tip.x + 5 * std::cos(turn + side), tip.y + 5 * std::sin(turn + side), 0});
        }
    }
    return plot + "PU;SP;\n";
}

// A square of 100 mm drawn side by side, and a stroke from its corner at the origin up to y = top.
std::string longStrokePlot(double top) {
    const point3d corners[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    std::string plot = "IN;SP1;";
    for (int i = 0; i < 4; ++i) {
        plot += plotStroke(corners[i], corners[(i + 1) % 4]);
    }
    return plot + plotStroke(corners[0], {0, top, 0}) + "PU;SP;\n";
}

void timeTangle(benchmark::State& state, const PlotFile& plot) {
    double seconds[4] = {};  // of the last run: reading, joining, clean-up, part building
    int passes = 0;
    timeFromPlot(state, plot.path(), seconds, passes);
    state.counters["join_s"] = seconds[1];
}

void BM_TangledStar(benchmark::State& state) {
    timeTangle(state, PlotFile(starPlot(int(state.range(0)))));
}
BENCHMARK(BM_TangledStar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LongStrokeThroughTangle(benchmark::State& state) {
    timeTangle(state, PlotFile(longStrokePlot(std::pow(10.0, double(state.range(0))))));
}
BENCHMARK(BM_LongStrokeThroughTangle)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
