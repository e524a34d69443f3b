// One 3D-view frame through its expose handler with the work-area benchmark's drawing job of 50,000
// segments, every line drawn (interleave 1), turned out of plan, in an 800 x 600 area on Mesa's
// software GL; the frame is finished (glFinish) before the clock stops. Goal: below 100 ms. Needs an
// X display with GLX; `make bench` gives it one of its own when there is none.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "app/gl_work_area_canvas.h"
#include "app/view_3d.h"
#include "app/work_area_view.h"
#include "bench/zigzag_scene.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/view_3d_dialog.h"

namespace {

constexpr int kAreaWidth = 800, kAreaHeight = 600;

void pumpUntilSettled(bool (*done)()) {
    while (!done() || gtk_events_pending()) {
        gtk_main_iteration();
    }
}

// The dialog as the menu opens it, its area realized at the benchmark's size.
void showView3d() {
    g_view_3d_dialog = create_view_3d_dialog();
    gtk_widget_show(g_view_3d_dialog);
    pumpUntilSettled([] { return g_3d_drawing_area && GTK_WIDGET_REALIZED(g_3d_drawing_area); });
    gtk_widget_set_size_request(g_3d_drawing_area, kAreaWidth, kAreaHeight);
    gtk_window_resize(GTK_WINDOW(g_view_3d_dialog), 1, 1);
    pumpUntilSettled([] {
        return g_3d_drawing_area->allocation.width == kAreaWidth &&
               g_3d_drawing_area->allocation.height == kAreaHeight;
    });
}

void BM_View3dFrame(benchmark::State& state) {
    benchjobs::ZigzagScene scene;
    if (!scene.open(state)) {
        return;
    }
    g_view_box = {0, 0, 0, 1000, 500, 0};
    g_gl_canvas = &g_work_area_canvas;
    g_3d_rotation[0] = -60;
    g_3d_rotation[2] = 30;
    showView3d();
    on_zoom_3d_dwarea_configure_event(g_3d_drawing_area, nullptr, nullptr);
    benchjobs::timeFrames(state, g_3d_drawing_area);
    gtk_widget_destroy(g_view_3d_dialog);
    g_view_3d_dialog = nullptr;
}

}  // namespace

BENCHMARK(BM_View3dFrame)->Unit(benchmark::kMillisecond);
