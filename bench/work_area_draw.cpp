// One work-area frame through its expose handler with a drawing job of 50,000 segments (5,000 lines
// of ten), in an 800 x 600 area on Mesa's software GL; the frame is finished (glFinish) before the
// clock stops. Goal: below 100 ms. Needs an X display with GLX; `make bench` gives it one of its own
// when there is none.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include <cstdlib>
#include <memory>

#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "jobs/job.h"
#include "tests/support/control/unowned.h"

namespace {

constexpr int kAreaWidth = 800, kAreaHeight = 600;
constexpr int kLines = 5000, kSegmentsPerLine = 10;

std::shared_ptr<Job> zigzagJob() {
    auto job = std::make_shared<Job>();
    for (int k = 0; k < kLines; ++k) {
        auto* line = new Polyline;
        const double x = (k % 100) * 10.0, y = (k / 100) * 10.0;
        for (int i = 0; i <= kSegmentsPerLine; ++i) {
            line->appendPoint({x + i * 0.8, y + (i % 2) * 5.0, 0});
        }
        job->addPolyline(line, 1 + k % 5, 0, 0, 0);
    }
    return job;
}

// The work area as the main window holds it: the viewport between its rulers.
GtkWidget* workAreaWindow() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* table = gtk_table_new(2, 2, FALSE);
    GtkWidget* hruler = gtk_hruler_new();
    GtkWidget* vruler = gtk_vruler_new();
    GtkWidget* viewport = gtk_viewport_new(nullptr, nullptr);
    gtk_widget_set_size_request(viewport, kAreaWidth, kAreaHeight);
    gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
    gtk_table_attach_defaults(GTK_TABLE(table), hruler, 1, 2, 0, 1);
    gtk_table_attach_defaults(GTK_TABLE(table), vruler, 0, 1, 1, 2);
    gtk_table_attach_defaults(GTK_TABLE(table), viewport, 1, 2, 1, 2);
    gtk_container_add(GTK_CONTAINER(window), table);
    registerWidget(window, hruler, "main_hruler");
    registerWidget(window, vruler, "main_vruler");
    g_signal_connect(viewport, "map", G_CALLBACK(on_viewport_map), nullptr);
    gtk_widget_show_all(window);
    while (!(g_drawing_area && GTK_WIDGET_REALIZED(g_drawing_area)) || gtk_events_pending()) {
        gtk_main_iteration();
    }
    return window;
}

void BM_WorkAreaFrame(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (!gtk_init_check(nullptr, nullptr) || !gtk_gl_init_check(nullptr, nullptr)) {
        state.SkipWithError("no X display with GL");
        return;
    }
    QorControlPrefs prefs;
    prefs.limit_max = {1000, 500, 0};
    const std::shared_ptr<QorControlPrefs> previousPrefs = currentPrefs();
    setCurrentPrefs(testsupport::unowned(&prefs));
    setCurrentJob(zigzagJob());
    GtkWidget* window = workAreaWindow();
    for (auto _ : state) {
        gdk_window_invalidate_rect(g_drawing_area->window, nullptr, FALSE);
        gdk_window_process_updates(g_drawing_area->window, FALSE);
        glFinish();
    }
    state.counters["segments"] = kLines * kSegmentsPerLine;
    gtk_widget_destroy(window);
    setCurrentJob(nullptr);
    setCurrentPrefs(previousPrefs);
}

}  // namespace

BENCHMARK(BM_WorkAreaFrame)->Unit(benchmark::kMillisecond);
