// What the benchmarks of the GUI thread's waits share: its CPU and wall clocks, and a machine set up
// for a worker to hold the controller while the GUI thread runs (an X display, the launcher, a scratch
// drive for the controller's device marker, the preferences).
#pragma once

#include "app/thread_launcher.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tests/support/control/unowned.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace guibench {

inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Makes prefs current with the dummy driver; false, and the benchmark skipped, without an X display or
// a launcher.
inline bool prepareMachine(benchmark::State& state, const char* name, QorControlPrefs& prefs) {
    static const bool launcher = startThread(threadLauncher, nullptr, true);
    if (!gtk_init_check(nullptr, nullptr) || !launcher) {
        state.SkipWithError("no X display or no launcher");
        return false;
    }
    std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
    setenv("QORCONTROL_DRIVES", mkdtemp(pattern.data()), 1);
    platform::makeFolders("c:/temp");
    g_tsc_ticks_per_second = platform::currentClock().rate();
    setCurrentPrefs(testsupport::unowned(&prefs));
    prefs.driver_type = 0;
    return true;
}

}  // namespace guibench
