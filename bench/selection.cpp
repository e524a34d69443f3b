// The Edit menu's selection commands on a job of 100,000 lines (tools 1 to 5 in turn, every tenth line
// disabled): select all, select by tool 3 into an empty selection, invert a selection of the tool-3
// lines, select the disabled lines. Goal: each under 20 ms. Select by tool reads its menu item's name,
// so it needs an X display; `make bench` gives it one of its own when there is none.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "app/pointer_state.h"
#include "commands/selection_commands.h"
#include "jobs/job.h"

#include <memory>

namespace {

constexpr int kLines = 100000;
constexpr int kTools = 5;
constexpr int kDisabledEvery = 10;

std::shared_ptr<Job> benchJob() {
    auto job = std::make_shared<Job>();
    BulkAppend growing(job->polylines);
    for (int i = 0; i < kLines; ++i) {
        const point3d ends[] = {{double(i % 1000), double(i / 1000), 0}, {i % 1000 + 0.5, i / 1000 + 0.5, 0}};
        auto* line = new Polyline(2, ends);
        line->tool = 1 + i % kTools;
        line->disabled = i % kDisabledEvery == 0;
        growing.makeRoom();
        job->polylines.append(line);
    }
    job->state = kJobReady;
    return job;
}

// The job stays current while the benchmark runs, and the selection goes before the job does.
class CurrentBenchJob {
  public:
    CurrentBenchJob() { setCurrentJob(benchJob()); }
    ~CurrentBenchJob() {
        on_unselect_activate(nullptr, nullptr);
        setCurrentJob(nullptr);
    }
    CurrentBenchJob(const CurrentBenchJob&) = delete;
    CurrentBenchJob& operator=(const CurrentBenchJob&) = delete;
};

void BM_SelectAll(benchmark::State& state) {
    CurrentBenchJob job;
    for (auto _ : state) {
        on_select_all_activate(nullptr, nullptr);
    }
    state.counters["selected"] = g_selection.count;
}

void BM_SelectByTool(benchmark::State& state) {
    if (!gtk_init_check(nullptr, nullptr)) {
        state.SkipWithError("no X display");
        return;
    }
    CurrentBenchJob job;
    GtkAction* action = gtk_action_new("on_sel_by_tool_activate:3", "Tool 3", nullptr, nullptr);
    GtkWidget* item = gtk_action_create_menu_item(action);
    g_object_ref_sink(item);
    gtk_widget_set_name(item, "sel_by_tool_3");
    for (auto _ : state) {
        state.PauseTiming();
        g_selection.clear();
        state.ResumeTiming();
        on_sel_by_tool_activate(action, nullptr);
    }
    state.counters["selected"] = g_selection.count;
    gtk_widget_destroy(item);
    g_object_unref(item);
    g_object_unref(action);
}

// The tool-3 lines, as a selection to invert.
void selectToolThree(const Job& job) {
    g_selection.clear();
    for (unsigned i = 2; i < job.polylines.count; i += kTools) {
        g_selection.append(job.polylines[i]);
    }
}

void BM_InvertSelection(benchmark::State& state) {
    CurrentBenchJob job;
    for (auto _ : state) {
        state.PauseTiming();
        selectToolThree(*currentJob());
        state.ResumeTiming();
        on_invert_selection_activate(nullptr, nullptr);
    }
    state.counters["selected"] = g_selection.count;
}

void BM_SelectDisabled(benchmark::State& state) {
    CurrentBenchJob job;
    for (auto _ : state) {
        on_select_disabled_lines_activate(nullptr, nullptr);
    }
    state.counters["selected"] = g_selection.count;
}

}  // namespace

BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectByTool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectDisabled)->Unit(benchmark::kMillisecond);
