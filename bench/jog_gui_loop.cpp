// The GUI thread's share of one core over 5 s of idle jog mode: the jog dialog shown, the jog worker
// holding the controller in a jog loop that waits for its end request, the GUI's own loop iterating
// and sleeping 10 ms whenever no events are pending. Goal: below 3 % of one core. Reported:
// jog_gui_cpu_pct (the GUI thread's CPU over the wall time from entering jog mode to its end). Needs
// an X display; `make bench` gives it one of its own when there is none.
#include "app/main_window.h"
#include "app/work_area_view.h"
#include "bench/gui_thread_bench.h"
#include "commands/jog_mode.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/jog_dialog.h"
#include "drivers/dummy_driver.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr guint kIdleJogMs = 5000;

// Jogs nothing until the GUI asks it to end.
class IdleJogController : public QorControl {
  public:
    using QorControl::QorControl;
    int jog() override {
        manualStopRequested = false;
        while (!manualStopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }
};

gboolean closeJogDialog(gpointer) {
    gtk_widget_hide(g_jog_dialog);
    return FALSE;
}

void BM_IdleJogMode(benchmark::State& state) {
    QorControlPrefs prefs;
    if (!guibench::prepareMachine(state, "jog_gui_loop", prefs)) {
        return;
    }
    auto controller = std::make_unique<IdleJogController>(prefs, false);
    controller->driver = std::make_unique<IBDummyDriver>(false);
    controller->mustHome = false;
    g_controller = controller.get();
    g_main_window = create_main_window();
    // Built once for the program's life: its building is no part of idle jog mode.
    g_jog_dialog = create_jog_dialog();
    double cpuMs = 0, wallMs = 0;
    for (auto _ : state) {
        g_timeout_add(kIdleJogMs, closeJogDialog, nullptr);
        const double cpu = guibench::threadCpuMs();
        const double wall = guibench::wallMs();
        on_jog_button_clicked(nullptr, nullptr);
        cpuMs += guibench::threadCpuMs() - cpu;
        wallMs += guibench::wallMs() - wall;
    }
    startThread([](void*) -> void* { return nullptr; }, nullptr, false);  // joins the last worker
    g_controller = nullptr;
    setCurrentPrefs(nullptr);
    state.counters["jog_gui_cpu_pct"] = wallMs > 0 ? 100 * cpuMs / wallMs : 0;
}

}  // namespace

BENCHMARK(BM_IdleJogMode)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
