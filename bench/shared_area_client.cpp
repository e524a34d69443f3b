// The shared-area client's emergency question, which a slave head's refresh timer asks the master
// every fifth tick of 150 ms on the GUI thread: two exchanges 2 ms apart with our own command server
// on loopback. Reports the time of one getEmergency (goal under 5 ms, a thirtieth of the tick).
#include "config/qorcontrol_prefs.h"
#include "remote/remote_shared_area_client.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/support/control/unowned.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void sharedAreaEmergency(benchmark::State& state) {
    QorControlPrefs prefs;
    strcpy(prefs.server_password_a[0], "bench");
    const std::shared_ptr<QorControlPrefs> previous = currentPrefs();
    setCurrentPrefs(testsupport::unowned(&prefs));
    {
        ctrltest::ServerRunner runner;
        RemoteSharedAreaSettings settings;
        settings.host = "127.0.0.1";
        settings.port = runner.port();
        settings.user = "user1";
        settings.password = "bench";
        RemoteSharedAreaClient head(settings);
        if (!head.checkConnection(false)) {
            state.SkipWithError("the head did not log in");
        }
        for (auto _ : state) {
            benchmark::DoNotOptimize(head.getEmergency());
        }
    }
    setCurrentPrefs(previous);
}
BENCHMARK(sharedAreaEmergency)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
