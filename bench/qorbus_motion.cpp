// The QorBUS motion stream: how many ticks per second the UDP driver pushes to two simulated cards on
// loopback (3 axes each), every message acknowledged before the next tick is taken, over a motion of
// 60,000 ticks with its flush and drain. The cards play 1220.7 ticks per second, so the stream must
// sustain at least that. Also the message builder's own cost per tick, and the heap allocations per
// tick of the pushing thread (the simulated cards run in a thread of their own).
#include "drivers/qorbus_card.h"
#include "drivers/qorbus_message_builder.h"
#include "drivers/qorbus_udp_driver.h"
#include "platform/program_log.h"
#include "tests/support/control/allocation_counter.h"
#include "tests/support/drivers/qorbus_sim_card.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kAxes = 6;
constexpr int kMotionTicks = 60000;
constexpr char kThreeAxisCard[] = "Mt=03 DI=10 DO=08 AI=04";

// Steps per tick of a smooth motion, different on every axis.
std::vector<std::vector<int>> motionTicks(int count) {
    std::vector<std::vector<int>> ticks(static_cast<size_t>(count), std::vector<int>(kAxes));
    for (int t = 0; t < count; ++t) {
        for (int a = 0; a < kAxes; ++a) {
            ticks[size_t(t)][size_t(a)] = int(std::lround(60 * std::sin(t * 0.001 * (a + 1))));
        }
    }
    return ticks;
}

void udpStream(benchmark::State& state) {
    FILE* quiet = fopen("/dev/null", "w");
    g_log_file = quiet;
    const std::vector<std::string> hosts = {"127.255.255.1", "127.255.255.2"};
    testsupport::QorBusSimUdpBus bus(hosts);
    for (size_t i = 0; i < bus.size(); ++i) {
        testsupport::QorBusSimState card = bus.card(i).state();
        card.identity = kThreeAxisCard;
        bus.card(i).setState(card);
    }
    IBQorBusUDPDrv driver(2, hosts, testsupport::QorBusSimUdpBus::kBroadcastHost, bus.port());
    const std::vector<std::vector<int>> ticks = motionTicks(kMotionTicks);
    int64_t allocations = 0;
    for (auto _ : state) {
        const int64_t before = testsupport::heapAllocationsInThisThread();
        for (const std::vector<int>& tick : ticks) {
            driver.pushMotionTick(kAxes, tick.data(), false);
        }
        driver.flushMotion(true);
        allocations += testsupport::heapAllocationsInThisThread() - before;
    }
    const double pushed = double(state.iterations()) * kMotionTicks;
    state.counters["ticks_per_second"] = benchmark::Counter(pushed, benchmark::Counter::kIsRate);
    state.counters["allocations_per_tick"] = double(allocations) / pushed;
    state.counters["driver_fault"] = driver.errorCode.load();
    g_log_file = stderr;
    fclose(quiet);
}
BENCHMARK(udpStream)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// A card that talks to nobody: the builder alone.
struct BuilderOnlyCard : IBQorBusCard {
    BuilderOnlyCard() {
        axisCount = 3;
        resetMessageBuilder();
    }
    void drain() override {}
    bool send(const std::string&, char) override { return true; }
    std::optional<std::string> receive(int) override { return std::nullopt; }
    void reset() override {}
};

void builderTick(benchmark::State& state) {
    BuilderOnlyCard card;
    const std::vector<std::vector<int>> ticks = motionTicks(4096);
    size_t t = 0;
    const int64_t before = testsupport::heapAllocationsInThisThread();
    for (auto _ : state) {
        if (addMotionTick(card, 3, ticks[t].data())) {
            card.ticksInMessage = 0;  // as a send leaves it
        }
        t = (t + 1) % ticks.size();
    }
    state.counters["allocations_per_tick"] =
        double(testsupport::heapAllocationsInThisThread() - before) / double(state.iterations());
}
BENCHMARK(builderTick);

}  // namespace
