// The command server's answer to emergencyStop under load, timed as a round trip by one client:
// - emergencyStopUnderLoad: while 30 loopback clients send "getRelativeSpeed" lines 64 at a time and
//   read their replies, and another client's "delay" waits (there is no controller, so it waits for one
//   for as long as the run lasts). The load has no busy check: lines with it wait behind the delay by
//   design.
// - emergencyStopUnderHelpFlood: while 16 clients send "help" lines as fast as the server takes them and
//   never read a reply (each is dropped once its replies pile up, and comes back at once), with the
//   request log on, one stop every 50 ms as a watching program sends them.
// Each reports the median and the worst round trip in milliseconds (goal: worst under 100 ms). Run it
// once on an idle machine and once while a build loads every core.
#include "config/qorcontrol_prefs.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/unowned.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kLoadClients = 30;
constexpr int kBatch = 64;

std::unique_ptr<ctrltest::TestClient> loggedInClient(int port) {
    auto client = std::make_unique<ctrltest::TestClient>(port);
    client->welcome();
    client->ask("USER user1 bench");
    return client;
}

void loadUntil(ctrltest::TestClient& client, const std::atomic<bool>& loading) {
    std::string lines;
    for (int i = 0; i < kBatch; ++i) {
        lines += "getRelativeSpeed\r\n";
    }
    while (loading) {
        client.send(lines);
        client.lines(kBatch);
    }
}

// One emergencyStop round trip an iteration, pause apart; the median and the worst go to the counters.
void timeStops(benchmark::State& state, ctrltest::TestClient& stopper,
               std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (stopper.ask("emergencyStop") != "OK: Stop") {
            state.SkipWithError("emergencyStop was not answered");
            break;
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(pause);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.empty() ? 0 : ms.back();
}

void emergencyStopUnderLoad(benchmark::State& state) {
    QorControlPrefs prefs;
    strcpy(prefs.server_password_a[0], "bench");
    const std::shared_ptr<QorControlPrefs> previous = currentPrefs();
    setCurrentPrefs(testsupport::unowned(&prefs));
    {
        ctrltest::ServerRunner runner;
        auto waiting = loggedInClient(runner.port());
        waiting->send("delay 1e9\r\n");
        auto stopper = loggedInClient(runner.port());
        std::vector<std::unique_ptr<ctrltest::TestClient>> loaders;
        for (int i = 0; i < kLoadClients; ++i) {
            loaders.push_back(loggedInClient(runner.port()));
        }
        std::atomic<bool> loading{true};
        std::vector<std::thread> threads;
        for (auto& loader : loaders) {
            threads.emplace_back([&, c = loader.get()] { loadUntil(*c, loading); });
        }
        timeStops(state, *stopper);
        loading = false;
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    setCurrentPrefs(previous);
}
BENCHMARK(emergencyStopUnderLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2000);

constexpr int kFloodClients = 16;
constexpr int kFloodBatch = 256;
constexpr int kStopsUnderFlood = 100;

// Logs in, then sends help lines without reading until the server drops it; again while flooding.
void floodHelp(int port, const std::atomic<bool>& flooding) {
    std::string lines;
    for (int i = 0; i < kFloodBatch; ++i) {
        lines += "help\r\n";
    }
    while (flooding) {
        auto client = loggedInClient(port);
        while (flooding && client->send(lines)) {
        }
    }
}

constexpr std::chrono::milliseconds kStopPause(50);

void emergencyStopUnderHelpFlood(benchmark::State& state) {
    char pattern[] = "/tmp/remote_emergency_stop_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    QorControlPrefs prefs;
    strcpy(prefs.server_password_a[0], "bench");
    prefs.server_log_requests = true;
    snprintf(prefs.server_logfile, sizeof prefs.server_logfile, "%s/server.log", folder.c_str());
    const std::shared_ptr<QorControlPrefs> previous = currentPrefs();
    setCurrentPrefs(testsupport::unowned(&prefs));
    std::atomic<bool> flooding{true};
    std::vector<std::thread> threads;
    {
        ctrltest::ServerRunner runner;
        auto stopper = loggedInClient(runner.port());
        for (int i = 0; i < kFloodClients; ++i) {
            threads.emplace_back([&] { floodHelp(runner.port(), flooding); });
        }
        timeStops(state, *stopper, kStopPause);
        flooding = false;
    }
    // The server is gone, so the flooders' sends fail and their reconnections are refused.
    for (std::thread& thread : threads) {
        thread.join();
    }
    setCurrentPrefs(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(emergencyStopUnderHelpFlood)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kStopsUnderFlood);

}  // namespace
