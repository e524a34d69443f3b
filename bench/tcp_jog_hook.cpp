// The tool-centre-point jog's correction hook per call, as the jog loop makes it every tick of a
// continuous rotary jog: its 99.9th percentile against 16 us (2 % of the 0.8192 ms tick), with its
// heap allocations per call (goal 0). The chain is a head whose A axis tilts a 100 mm tool.
#include "app/work_area_frame_state.h"
#include "commands/tcp_jog.h"
#include "control/path_point.h"
#include "geometry/angles.h"
#include "program/dh_chain.h"
#include "tests/support/control/allocation_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr double kBudgetNs = 16000;
constexpr double kToolLength = 100;  // mm
const char kTiltingHead[] = "0 90 0 0 1 0\n0 0 0 A 1 0\n0 -90 0 0 1 0\n0 0 H 0 -1 0\n";

void tcpJogHookPerCall(benchmark::State& state) {
    auto chain = std::make_shared<DhChain>();
    std::istringstream text(kTiltingHead);
    chain->parse(text, "tilting head");
    std::atomic_store(&g_jog_tcp_chain, chain);
    g_jog_tcp_tool_length = kToolLength;

    PathPoint at = restingPathPoint();
    PathPoint perTick = restingPathPoint();
    perTick.x = perTick.y = perTick.z = 0;
    perTick.a = radians(0.01);
    std::vector<double> durationsNs;
    durationsNs.reserve(1 << 20);
    const int64_t allocationsBefore = testsupport::heapAllocationsInThisThread();
    int64_t calls = 0;
    for (auto _ : state) {
        PathPoint increment = perTick;
        PathPoint target = at;
        target.a += increment.a;
        const auto start = std::chrono::steady_clock::now();
        tcpJogCorrection(target, increment);
        const auto end = std::chrono::steady_clock::now();
        if (durationsNs.size() < durationsNs.capacity()) {
            durationsNs.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        }
        at = target;
        ++calls;
    }
    const int64_t allocations = testsupport::heapAllocationsInThisThread() - allocationsBefore;
    std::sort(durationsNs.begin(), durationsNs.end());
    state.counters["p99.9_ns"] = durationsNs.empty() ? 0 : durationsNs[durationsNs.size() * 999 / 1000];
    state.counters["budget_ns"] = kBudgetNs;
    state.counters["allocations_per_call"] = calls ? double(allocations) / double(calls) : 0;
    std::atomic_store(&g_jog_tcp_chain, std::shared_ptr<DhChain>());
}
BENCHMARK(tcpJogHookPerCall);

}  // namespace
