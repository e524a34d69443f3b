// Segment intersection calls per second (items_per_second). "Random" pairs lie anywhere in a 100 mm
// square: about 23 % meet and many go at the cheap box test. "Meeting" pairs all meet, so every
// call runs to the crossing point with its square roots.
#include "converter/geometry/segments.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct SegmentPair {
    point3d p0, p1, q0, q1;
};

constexpr size_t kPairs = 4096;

std::vector<SegmentPair> makePairs(bool onlyMeeting) {
    std::mt19937_64 engine(5);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    auto point = [&] { return point3d{coordinate(engine), coordinate(engine), 0.0}; };
    std::vector<SegmentPair> pairs;
    while (pairs.size() < kPairs) {
        const SegmentPair pair{point(), point(), point(), point()};
        point3d meeting;
        if (!onlyMeeting || cnvSegmentsIntersect(pair.p0, pair.p1, pair.q0, pair.q1, meeting)) {
            pairs.push_back(pair);
        }
    }
    return pairs;
}

void runPairs(benchmark::State& state, const std::vector<SegmentPair>& pairs) {
    point3d meeting;
    for (auto _ : state) {
        for (const SegmentPair& pair : pairs) {
            benchmark::DoNotOptimize(cnvSegmentsIntersect(pair.p0, pair.p1, pair.q0, pair.q1, meeting));
        }
        benchmark::DoNotOptimize(meeting);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pairs.size()));
}

void BM_SegmentsIntersectRandom(benchmark::State& state) {
    runPairs(state, makePairs(false));
}

void BM_SegmentsIntersectMeeting(benchmark::State& state) {
    runPairs(state, makePairs(true));
}

}  // namespace

BENCHMARK(BM_SegmentsIntersectRandom);
BENCHMARK(BM_SegmentsIntersectMeeting);
