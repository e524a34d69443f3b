// The command server's throughput: lines answered per second (lines_per_s) while 32 loopback clients,
// each on its own thread, send "unlock" and wait for its reply, one line at a time (pipelined: 0)
// or 64 lines before reading their replies (pipelined: 1). The goal is 20,000 lines a second.
#include "config/qorcontrol_prefs.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

constexpr int kClients = 32;
constexpr int kLinesPerClient = 2048;
constexpr int kBatch = 64;

// Sends the lines in batches and reads every reply; false when one was not the expected one.
bool runClient(ctrltest::TestClient& client, int batch) {
    std::string lines;
    for (int i = 0; i < batch; ++i) {
        lines += "unlock\r\n";
    }
    for (int sent = 0; sent < kLinesPerClient; sent += batch) {
        client.send(lines);
        for (int i = 0; i < batch; ++i) {
            if (client.line() != "OK: Controller unlocked\r\n") {
                return false;
            }
        }
    }
    return true;
}

void ctrlServerLines(benchmark::State& state) {
    const int batch = state.range(0) ? kBatch : 1;
    QorControlPrefs prefs;
    strcpy(prefs.server_password_a[0], "bench");
    const std::shared_ptr<QorControlPrefs> previous = currentPrefs();
    setCurrentPrefs(testsupport::unowned(&prefs));
    {
        ctrltest::ServerRunner runner;
        std::vector<std::unique_ptr<ctrltest::TestClient>> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<ctrltest::TestClient>(runner.port()));
            clients.back()->welcome();
            clients.back()->ask("USER user1 bench");
        }
        double seconds = 0;
        int64_t lines = 0;
        for (auto _ : state) {
            std::vector<std::thread> threads;
            bool ok[kClients] = {};
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kClients; ++i) {
                threads.emplace_back([&, i] { ok[i] = runClient(*clients[i], batch); });
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            lines += int64_t(kClients) * kLinesPerClient;
            for (bool clientOk : ok) {
                if (!clientOk) {
                    state.SkipWithError("a reply was wrong or missing");
                }
            }
        }
        state.counters["lines_per_s"] = double(lines) / seconds;
    }
    setCurrentPrefs(previous);
}
BENCHMARK(ctrlServerLines)
    ->ArgName("pipelined")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
