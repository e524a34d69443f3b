// One work-area frame through its expose handler with a drawing job of 50,000 segments (5,000 lines
// of ten), in an 800 x 600 area on Mesa's software GL; the frame is finished (glFinish) before the
// clock stops. Goal: below 100 ms. Needs an X display with GLX; `make bench` gives it one of its own
// when there is none.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "bench/zigzag_scene.h"

namespace {

constexpr int kAreaWidth = 800, kAreaHeight = 600;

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
    benchjobs::ZigzagScene scene;
    if (!scene.open(state)) {
        return;
    }
    GtkWidget* window = workAreaWindow();
    benchjobs::timeFrames(state, g_drawing_area);
    gtk_widget_destroy(window);
}

}  // namespace

BENCHMARK(BM_WorkAreaFrame)->Unit(benchmark::kMillisecond);
