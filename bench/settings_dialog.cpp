// Building the settings dialog and finding its widgets by name, as the settings logic does at every
// opening: the whole tree of nine pages, then 1,500 look-ups (the lock's list and the logic's own
// names). Needs an X display; `make bench` gives it one of its own when there is none.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/widget_lookup.h"
#include "dialogs/settings_dialog.h"
#include "settings/protected_widgets.h"

namespace {

constexpr int kLookups = 1500;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_SettingsDialog(benchmark::State& state) {
    if (!gtk_init_check(nullptr, nullptr)) {
        state.SkipWithError("no X display");
        return;
    }
    const std::vector<std::string> guarded = protectedWidgetNames();
    double buildMs = 0, lookupsMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        GtkWidget* dialog = create_settings_dialog();
        buildMs += millisecondsSince(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLookups; ++i) {
            benchmark::DoNotOptimize(lookup_widget(dialog, guarded[i % guarded.size()].c_str()));
        }
        lookupsMs += millisecondsSince(start);
        gtk_widget_destroy(dialog);
    }
    state.counters["build_ms"] = buildMs / double(state.iterations());
    state.counters["lookups_ms"] = lookupsMs / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_SettingsDialog)->Unit(benchmark::kMillisecond);
