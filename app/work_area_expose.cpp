/*
 * Draws one complete frame for the last expose of a series: skip tests first, then the GL context,
 * any pending setup or reshape, the layers from bottom to top, and the buffer swap. Setup and
 * reshape wait behind flags until a frame passes the skip tests and gets a context, so a skipped
 * frame loses neither. The half turn of a rotated view lasts only from the matrix push in the
 * handler to the pop in finishFrame.
 */
#include "app/work_area_expose.h"

#include "app/layout_mode.h"
#include "app/view_projection.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_layers.h"
#include "app/work_area_marks.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "platform/program_log.h"

#include <GL/gl.h>
#include <gtk/gtkgl.h>

#include <cstdio>

namespace {

bool exposeWindowIconified() {
    return g_main_window && g_main_window->window &&
           (gdk_window_get_state(g_main_window->window) & GDK_WINDOW_STATE_ICONIFIED);
}

bool frameSkipped(GtkWidget* widget) {
    // A covered area still draws while the GL setup is pending, so the first frame need not wait
    // until it is uncovered.
    const bool obscured = g_work_area_visibility == GDK_VISIBILITY_FULLY_OBSCURED;
    return g_layout_mode == 0 || (obscured && !g_gl_state_pending) || !GTK_WIDGET_VISIBLE(widget) ||
           exposeWindowIconified() || !g_drawing_area;
}

void prepareFirstFrame() {
    initGlState();
    if (g_controller) {
        g_head_position = g_controller->currentView().position;
    }
    g_gl_state_pending = false;
}

// Half a turn about the view's centre, for a machine the operator faces from the other side.
void turnFrameAboutViewCentre() {
    // GL applies the last of these calls to a vertex first. With the centre at (100, 50), the
    // point (110, 50) lands on (90, 50).
    const double cx = (g_view_box.minX + g_view_box.maxX) / 2, cy = (g_view_box.minY + g_view_box.maxY) / 2;
    glTranslated(cx, cy, 0);
    glRotated(180, 0, 0, 1);
    glTranslated(-cx, -cy, 0);
}

void drawFrameContents() {
    drawEngraveImageLayer();
    drawDrawnPointsLayer();
    drawTableLayer();
    drawSharedAreasLayer();
    drawJobLayer();
    drawRubberBandLayer();
    drawHeadMark();
    drawToolCentrePoint();
    drawWorkAreaGrid();
    drawRecordedPositions();
}

void finishFrame(GdkGLDrawable* drawable) {
    glPopMatrix();
    gdk_gl_drawable_swap_buffers(drawable);
    // Waits for the X server, so that errors of this frame arrive while the handler's error trap
    // is still set.
    gdk_flush();
}

}  // namespace

gboolean on_drawing_area_expose_event(GtkWidget* widget, GdkEventExpose* event, gpointer) {
    // The last expose of a series draws the whole frame.
    if (event->count > 0) {
        return TRUE;
    }
    if (frameSkipped(widget)) {
        return FALSE;
    }
    gdk_error_trap_push();
    GdkGLDrawable* drawable = makeWorkAreaCurrent();
    if (!drawable) {
        gdk_error_trap_pop();
        return FALSE;
    }
    if (g_gl_state_pending) {
        prepareFirstFrame();
    }
    if (g_work_area_reshape) {
        reshapeWorkArea();
    }
    gdk_gl_drawable_wait_gdk(drawable);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (currentPrefs()->rotate_view) {
        turnFrameAboutViewCentre();
    }
    drawFrameContents();
    finishFrame(drawable);
    if (const gint error = gdk_error_trap_pop()) {
        std::fprintf(g_log_file, "ERROR - Detected GDK error %d\n", error);
    }
    return TRUE;
}
