// The work area's pointer handler: the event becomes a table point, and then, in this order, the
// manual controls' seek target takes it whatever the mode, the right button ends every mode, and the
// current pointer mode does its work (app/pointer_modes.h).
#include "app/work_area_pointer.h"

#include "app/manual_controls_display.h"
#include "app/pointer_modes.h"
#include "app/pointer_state.h"
#include "app/status_text.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"

#include <memory>

namespace {

constexpr double kSeekFeed = 10000;
constexpr double kSeekSpindle = 5000;

PointerMapping pointerMappingOf(GtkWidget* widget) {
    PointerMapping mapping;
    mapping.box = g_view_box;
    mapping.pixels = widget != nullptr;
    if (widget) {
        mapping.width = widget->allocation.width;
        mapping.height = widget->allocation.height;
    }
    mapping.rotateView = currentPrefs() && currentPrefs()->rotate_view;
    mapping.headZ = g_head_position.z;
    return mapping;
}

bool manualControlsShown() {
    return g_manual_controls_dialog && GTK_WIDGET_VISIBLE(g_manual_controls_dialog);
}

// While the manual controls are open the pointer only steers manual motion: the right button while
// the controller runs asks the seek to stop, and any button moves the seek target to the point.
void steerSeekTarget(const PointerEvent& event) {
    PathPoint target{event.at.x,        event.at.y,        event.at.z, g_head_position.a,
                     g_head_position.b, g_head_position.c, kSeekFeed,  kSeekSpindle};
    if (event.type == GDK_BUTTON_RELEASE) {
        setManualMoveCoordinates(target);
    }
    ControllerUse controller;
    if (!controller || event.button == 0) {
        return;
    }
    if (event.button == 3 && controller->running) {
        controller->manualStopRequested = true;
    }
    controller->setSeekTarget(target);
}

void endPointerMode() {
    g_mouse_mode = 0;
    g_drag_start = g_drag_end = point3d{};
    queueWorkAreaRedraw();
    setStatusText(nullptr);
}

bool pointerControllerRunning() {
    ControllerUse controller;
    return controller && controller->running;
}

void handlePointerEvent(const PointerEvent& event) {
    if (manualControlsShown()) {
        steerSeekTarget(event);
        return;
    }
    if (event.button == 3) {
        endPointerMode();
        return;
    }
    const std::shared_ptr<Job> job = currentJob();
    // The restart point is picked by the press, which then goes on to select as in mode 0.
    if (g_mouse_mode == 9 && event.isPress() && event.button == 1 && !pointerControllerRunning()) {
        if (job) {
            job->startFromPolylineAt(event.at);
        }
        g_mouse_mode = 0;
    }
    if (g_mouse_mode == 5) {
        pointerPositionImage(event);
        return;
    }
    if (g_mouse_mode == 3 || g_mouse_mode == 4) {
        if (job) {
            pointerDragSelection(event, *job);
        }
        return;
    }
    g_last_pointer = PathPoint{event.at.x, event.at.y, event.at.z};
    switch (g_mouse_mode) {
        case 0:
        case 1:
        case 2:
        case 9:
            pointerRubberBand(event, job.get());
            break;
        case 6:
        case 7:
            if (job) {
                pointerDrawStroke(event, *job);
            }
            break;
        case 8:
            if (job) {
                pointerMoveNearest(event, *job);
            }
            break;
        default:
            break;
    }
}

}  // namespace

void queueWorkAreaRedraw() {
    if (g_drawing_area) {
        gtk_widget_queue_draw(g_drawing_area);
    }
}

gboolean on_drawing_area_pointer_event(GtkWidget* widget, GdkEvent* event, gpointer) {
    if (event) {
        if (const std::optional<PointerEvent> pointer = pointerEventOf(*event, pointerMappingOf(widget))) {
            handlePointerEvent(*pointer);
        }
    }
    return TRUE;
}
