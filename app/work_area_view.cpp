/*
 * Makes the drawing area, holds the view state and turns requests into a projection. Mapping the
 * viewport creates the area and connects its signals to the expose and pointer handlers. From then
 * on a resize or a view change only raises g_work_area_reshape and queues a redraw; the next frame
 * that is drawn calls reshapeWorkArea, which recomputes the boxes and the projection together.
 */
#include "app/work_area_view.h"

#include "app/gl_work_area_canvas.h"
#include "app/view_math.h"
#include "app/view_projection.h"
#include "app/widget_lookup.h"
#include "app/work_area_expose.h"
#include "app/work_area_pointer.h"
#include "config/qorcontrol_prefs.h"
#include "platform/program_log.h"

#include <GL/gl.h>
#include <libintl.h>

#include <cstdlib>

ViewBox g_table_extents;
ViewBox g_view_window;
ViewBox g_view_box;
bool g_work_area_reshape = false;
int g_work_area_visibility = GDK_VISIBILITY_UNOBSCURED;
GtkWidget* g_drawing_area = nullptr;
GtkWidget* g_main_window = nullptr;

namespace {

struct WorkAreaSignal {
    const char* name;
    GCallback handler;
};

// A resize goes to redrawWorkArea and so asks for a reshape, while motion, buttons and wheel share
// one handler that tells them apart by the event. GLib takes underscores in signal names as
// hyphens.
const WorkAreaSignal kWorkAreaSignals[] = {
    {"expose_event", G_CALLBACK(on_drawing_area_expose_event)},
    {"visibility_notify_event", G_CALLBACK(on_drawing_area_visibility_notify_event)},
    {"configure_event", G_CALLBACK(redrawWorkArea)},
    {"motion_notify_event", G_CALLBACK(on_drawing_area_pointer_event)},
    {"button_press_event", G_CALLBACK(on_drawing_area_pointer_event)},
    {"button_release_event", G_CALLBACK(on_drawing_area_pointer_event)},
    {"scroll_event", G_CALLBACK(on_drawing_area_pointer_event)},
};

// GDK delivers only the input asked for here, so a new input signal in the table above also needs
// its mask bit.
constexpr gint kWorkAreaEvents = GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                 GDK_BUTTON_RELEASE_MASK | GDK_VISIBILITY_NOTIFY_MASK | GDK_SCROLL_MASK;

// Made at the first map and kept: every drawing area the program makes uses the same configuration.
GdkGLConfig* workAreaGlConfig() {
    // A null result is kept as well; newWorkArea ends the program on it.
    static GdkGLConfig* const config =
        gdk_gl_config_new_by_mode(GdkGLConfigMode(GDK_GL_MODE_RGB | GDK_GL_MODE_DOUBLE));
    return config;
}

[[noreturn]] void exitWithoutGl() {
    std::fprintf(g_log_file, "%s\n",
                 dgettext("qorcontrol", "Cannot create GL context. Exiting immediately (1)"));
    std::exit(1);
}

GtkWidget* newWorkArea() {
    GdkGLConfig* config = workAreaGlConfig();
    GtkWidget* area = gtk_drawing_area_new();
    // GL capability has to be set before the widget is realized, hence straight after its
    // creation.
    if (!config || !gtk_widget_set_gl_capability(area, config, nullptr, TRUE, GDK_GL_RGBA_TYPE)) {
        exitWithoutGl();
    }
    gtk_widget_set_name(area, "drawing_area");
    for (const WorkAreaSignal& signal : kWorkAreaSignals) {
        g_signal_connect(area, signal.name, signal.handler, nullptr);
    }
    gtk_widget_set_events(area, kWorkAreaEvents);
    return area;
}

void replaceDrawingArea(GtkWidget* area) {
    registerWidget(g_main_window, area, "drawing_area");
    if (g_drawing_area) {
        g_object_unref(g_drawing_area);
    }
    // This reference is separate from the viewport's, so the pointer stays valid even if the area
    // leaves its container.
    g_drawing_area = GTK_WIDGET(g_object_ref(area));
}

ViewBox tableOfPrefs() {
    return currentPrefs() ? boxOf(currentPrefs()->limit_min, currentPrefs()->limit_max) : ViewBox{};
}

}  // namespace

void on_viewport_map(GtkWidget* viewport, gpointer) {
    g_main_window = gtk_widget_get_toplevel(viewport);
    // The viewport is mapped again whenever the main window shows it again; it keeps its area.
    if (g_drawing_area && gtk_bin_get_child(GTK_BIN(viewport)) == g_drawing_area) {
        return;
    }
    GtkWidget* area = newWorkArea();
    replaceDrawingArea(area);
    forgetWorkAreaRulers();
    // Set before the area can be exposed, because the layers draw through g_gl_canvas without a
    // null test.
    g_gl_canvas = &g_work_area_canvas;
    gtk_container_add(GTK_CONTAINER(viewport), area);
    gtk_widget_show(area);
}

gboolean redrawWorkArea(GtkWidget*, GdkEvent*, gpointer) {
    // Raised even without an area, so the request waits for the first frame.
    g_work_area_reshape = true;
    if (g_drawing_area) {
        gtk_widget_queue_draw(g_drawing_area);
    }
    return TRUE;
}

gboolean on_drawing_area_visibility_notify_event(GtkWidget*, GdkEventVisibility* event, gpointer) {
    // Compared before the new state is stored. Frames were skipped while the area was covered, so
    // its picture may be out of date when it reappears.
    if (g_work_area_visibility == GDK_VISIBILITY_FULLY_OBSCURED &&
        event->state != GDK_VISIBILITY_FULLY_OBSCURED && g_drawing_area) {
        gtk_widget_queue_draw(g_drawing_area);
    }
    g_work_area_visibility = event->state;
    return FALSE;
}

GdkGLDrawable* makeWorkAreaCurrent() {
    if (!g_drawing_area || !GTK_WIDGET_REALIZED(g_drawing_area)) {
        return nullptr;
    }
    GdkGLDrawable* drawable = gtk_widget_get_gl_drawable(g_drawing_area);
    GdkGLContext* context = gtk_widget_get_gl_context(g_drawing_area);
    // The drawable is returned only when its context really became current, so callers need just
    // one test before they use GL.
    return drawable && context && gdk_gl_drawable_make_current(drawable, context) ? drawable : nullptr;
}

void reshapeWorkArea() {
    // Cleared before the tests, so a tiny area does not retry at every expose; its next resize
    // raises the request again through configure_event.
    g_work_area_reshape = false;
    if (!g_drawing_area) {
        return;
    }
    const int width = g_drawing_area->allocation.width, height = g_drawing_area->allocation.height;
    // The projection keeps its last values: an area this small shows nothing anyway.
    if (width <= 1 || height <= 1 || !makeWorkAreaCurrent()) {
        return;
    }
    glViewport(0, 0, width, height);
    // The extents are refreshed first because the view is fitted against them; changed travel
    // limits thus take effect at the next reshape.
    g_table_extents = tableOfPrefs();
    const ViewState view = reshapedView({g_view_window, g_view_box}, g_table_extents, width, height);
    // Both boxes are stored, since the next reshape starts from them.
    g_view_window = view.window;
    g_view_box = view.view;
    applyViewProjection(g_view_box);
}
