// The rubber band of the select and zoom-window modes, and what its release picks: the view window,
// or the selection by a click or a rectangle.
#include "app/pointer_modes.h"
#include "app/pointer_state.h"
#include "app/status_text.h"
#include "app/view_3d.h"
#include "app/view_commands.h"
#include "app/view_math.h"
#include "app/work_area_view.h"
#include "geometry/polyline_geometry.h"
#include "jobs/job.h"

namespace {

void trackRubberBand(const PointerEvent& event) {
    if (event.button != 1) {
        if (g_drag_end.x != 0 || g_drag_end.y != 0) {
            queueWorkAreaRedraw();
        }
        g_drag_start = g_drag_end = point3d{};
        return;
    }
    if (event.isPress()) {
        g_drag_start = event.at;
        return;
    }
    g_drag_end = event.at;
    queueWorkAreaRedraw();
    setStatusText(nullptr);
}

// The corners in either order: the reshape sorts the window, and a click leaves a point, which the
// reshape opens to half the view about it.
void finishZoomWindow() {
    g_mouse_mode = 0;
    g_view_zoomed = true;
    g_view_window = boxOf(g_drag_start, g_drag_end);
    g_drag_start = g_drag_end = point3d{};
    redrawWorkArea(nullptr, nullptr, nullptr);
    if (g_3d_drawing_area && GTK_WIDGET_VISIBLE(g_3d_drawing_area)) {
        on_zoom_3d_dwarea_configure_event(g_3d_drawing_area, nullptr, nullptr);
    }
}

// Without Shift or Control the click starts a new selection; Control toggles the line under the
// pointer, otherwise it is added.
void pickByClick(const PointerEvent& event, const Job& job) {
    if (!event.shift && !event.control) {
        g_selection.clear();
    }
    if (Polyline* nearest = job.polylineNear(event.at)) {
        void** slot = g_selection.find(nearest);
        if (event.control && slot) {
            g_selection.erase_at(slot);
        } else if (!slot) {
            g_selection.append(nearest);
        }
    }
    if (g_selection.count) {
        g_selection.setCursor(0);
    }
}

// Shift adds what the rectangle finds; otherwise the selection becomes exactly that.
void pickByRectangle(const PointerEvent& event, const Job& job) {
    PolylineArray found;
    job.polylinesInRect(found, g_drag_start, g_drag_end);
    if (!event.shift) {
        g_selection.clear();
    }
    found.walk([](Polyline* line) {
        if (!g_selection.find(line)) {
            g_selection.append(line);
        }
    });
    g_drag_start = g_drag_end = point3d{};
}

}  // namespace

void pointerRubberBand(const PointerEvent& event, Job* job) {
    trackRubberBand(event);
    if (event.type != GDK_BUTTON_RELEASE) {
        return;
    }
    if (g_mouse_mode == 1) {
        finishZoomWindow();
        return;
    }
    if (!job) {
        return;
    }
    if (pointsCoincide(g_drag_start, g_drag_end)) {
        pickByClick(event, *job);
    } else {
        pickByRectangle(event, *job);
    }
    queueWorkAreaRedraw();
}
