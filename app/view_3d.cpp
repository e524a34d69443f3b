/*
 * Keeps the state of the 3D view and changes it on menu, button and pointer events. Mapping the
 * frame creates the GL area, a configure event loads the projection for its size and draws at
 * once, and an expose event draws again. The other handlers change the zoom, the turn or the
 * drawing step and queue a redraw, so the new state is seen at the next expose. The projection
 * stays in the GL context between frames, so a change of the area's size or of the table's extents
 * needs the configure handler, not just a redraw.
 */
#include "app/view_3d.h"

#include "app/message_window.h"
#include "app/view_3d_frame.h"
#include "app/view_3d_math.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/view_3d_dialog.h"
#include "platform/program_log.h"

#include <GL/gl.h>
#include <gtk/gtkgl.h>
#include <libintl.h>

#include <cstdlib>

GtkWidget* g_3d_drawing_area = nullptr;
double g_3d_zoom = kView3dStartZoom;
int g_3d_interleave = 1;
double g_3d_rotation[3] = {0, 0, 0};
double g_3d_last_pointer[2] = {0, 0};
bool g_3d_gl_state_pending = true;

namespace {

struct View3dSignal {
    const char* name;
    GCallback handler;
};

// GLib takes underscores and hyphens in signal names as the same. G_CALLBACK drops the handler's
// type, so each handler's parameters must fit its signal by hand; the four pointer signals share
// one handler, which tells them apart by the event's type.
const View3dSignal kView3dAreaSignals[] = {
    {"expose_event", G_CALLBACK(on_zoom_3d_dwarea_expose_event)},
    {"configure_event", G_CALLBACK(on_zoom_3d_dwarea_configure_event)},
    {"motion_notify_event", G_CALLBACK(on_zoom_3d_dwarea_pointer_event)},
    {"button_press_event", G_CALLBACK(on_zoom_3d_dwarea_pointer_event)},
    {"button_release_event", G_CALLBACK(on_zoom_3d_dwarea_pointer_event)},
    {"scroll_event", G_CALLBACK(on_zoom_3d_dwarea_pointer_event)},
};

constexpr gint kView3dAreaEvents = GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                   GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK;

// The view's turns of the three plan buttons: about X, Y and Z.
constexpr double kView3dPlanXY[3] = {0, 0, 0};
// Turning by -90 about X brings Z upwards and leaves X pointing right.
constexpr double kView3dPlanXZ[3] = {-90, 0, 0};
// The turn about X is applied first and brings Z up; the one about Y then brings Y to the right.
constexpr double kView3dPlanYZ[3] = {-90, -90, 0};

// Made at the first call and kept for later areas. A failed attempt is kept too, as null, and
// newView3dArea ends the program on it.
GdkGLConfig* view3dGlConfig() {
    static GdkGLConfig* const config =
        gdk_gl_config_new_by_mode(GdkGLConfigMode(GDK_GL_MODE_RGB | GDK_GL_MODE_DOUBLE | GDK_GL_MODE_DEPTH));
    return config;
}

[[noreturn]] void view3dExitWithoutGl() {
    std::fprintf(g_log_file, "%s\n",
                 dgettext("qorcontrol", "Cannot create GL context. Exiting immediately (1)"));
    std::exit(1);
}

GtkWidget* newView3dArea() {
    GdkGLConfig* config = view3dGlConfig();
    GtkWidget* area = gtk_drawing_area_new();
    // The GL capability has to be set before the widget is realized, so it is done here, before
    // the area has a parent.
    if (!config || !gtk_widget_set_gl_capability(area, config, nullptr, TRUE, GDK_GL_RGBA_TYPE)) {
        view3dExitWithoutGl();
    }
    gtk_widget_set_name(area, "zoom_3d_dwarea");
    for (const View3dSignal& signal : kView3dAreaSignals) {
        g_signal_connect(area, signal.name, signal.handler, nullptr);
    }
    // A drawing area does not get button, motion or scroll events unless it asks for them, and it
    // must ask before it is realized.
    gtk_widget_set_events(area, kView3dAreaEvents);
    return area;
}

// Only marks the area for drawing: several changes before the main loop runs again end in one
// frame. Before the first map there is no area, and the changed state simply waits for it.
void redrawView3d() {
    if (g_3d_drawing_area) {
        gtk_widget_queue_draw(g_3d_drawing_area);
    }
}

void turnView3d(const double (&rotation)[3]) {
    std::copy(std::begin(rotation), std::end(rotation), g_3d_rotation);
    redrawView3d();
}

ViewBox view3dLimits() {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    return prefs ? boxOf(prefs->limit_min, prefs->limit_max) : ViewBox{};
}

// Needs the area's context to be current. The volume goes into the modelview matrix, on which
// drawView3dFrame pushes its turn and zoom and pops them again, so it lasts from frame to frame.
void loadView3dProjection(int width, int height) {
    const OrthoVolume volume = view3dVolume(g_table_extents, view3dLimits(), width, height);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);
    // glOrtho multiplies the matrix in place; without the reset, each configure would scale the
    // view once more.
    glLoadIdentity();
    // Neither the table nor the limits have extent: GL would refuse the volume, nothing to show.
    if (isUsableVolume(volume)) {
        glOrtho(volume.left, volume.right, volume.bottom, volume.top, volume.nearZ, volume.farZ);
    }
}

// The pointer position and held buttons of an event of any of the area's kinds.
bool view3dPointerOf(const GdkEvent* event, double& x, double& y, guint& state) {
    // Each event type keeps its position in a struct of its own, so the type decides which member
    // may be read. For other types, such as a double click, the outputs stay untouched.
    switch (event->type) {
        case GDK_MOTION_NOTIFY:
            x = event->motion.x, y = event->motion.y, state = event->motion.state;
            return true;
        case GDK_BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
            x = event->button.x, y = event->button.y, state = event->button.state;
            return true;
        case GDK_SCROLL:
            x = event->scroll.x, y = event->scroll.y, state = event->scroll.state;
            return true;
        default:
            return false;
    }
}

void dragView3d(GtkWidget* area, double x, double y) {
    // A press or release at the place of the last step would give the same angles, so no frame is
    // spent on it.
    if (x == g_3d_last_pointer[0] && y == g_3d_last_pointer[1]) {
        return;
    }
    // The angles follow from where the pointer is, not from how far it moved, so a drag replaces
    // the turns about X and Y, including those of a plan button. The turn about Z stays.
    if (const std::optional<DragAngles> angles =
            dragAngles(x, y, area->allocation.width, area->allocation.height)) {
        g_3d_rotation[0] = angles->x;
        g_3d_rotation[1] = angles->y;
    }
    g_3d_last_pointer[0] = x;
    g_3d_last_pointer[1] = y;
    redrawView3d();
}

}  // namespace

void on__3d_view_activate(GtkAction*, gpointer) {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    // Preferences that are not there count as 3D mode being off.
    if (!prefs || !prefs->enable_mode_3d) {
        showMessage(dgettext("qorcontrol", "Error: Z Axis / 3D Mode isn't enabled !"), false, true, false);
        return;
    }
    if (!g_view_3d_dialog) {
        g_view_3d_dialog = create_view_3d_dialog();
    }
    gtk_widget_show(g_view_3d_dialog);
}

void on__3d_frame_map(GtkWidget* frame, gpointer) {
    // The frame is mapped again whenever the dialog is shown again; it keeps its area.
    if (g_3d_drawing_area && gtk_bin_get_child(GTK_BIN(frame)) == g_3d_drawing_area) {
        return;
    }
    GtkWidget* area = newView3dArea();
    // Registered with the top-level window so that the area can be found by name like the dialog's
    // other widgets.
    registerWidget(gtk_widget_get_toplevel(frame), area, "zoom_3d_dwarea");
    // Reached with an old area only when the frame does not hold it; the view's own reference to
    // that one is given up before the pointer is replaced.
    if (g_3d_drawing_area) {
        g_object_unref(g_3d_drawing_area);
    }
    // The new area's floating reference goes to the frame in gtk_container_add, so this one is the
    // view's own and keeps the pointer valid if the frame lets the area go.
    g_3d_drawing_area = GTK_WIDGET(g_object_ref(area));
    // A new area has a new GL context in its default state, so the set-up must run again, even if
    // an earlier area had it.
    g_3d_gl_state_pending = true;
    gtk_container_add(GTK_CONTAINER(frame), area);
    gtk_widget_show(area);
}

void on_interleave_spinbutton_changed(GtkEditable* editable, gpointer) {
    // The typed text, not the adjustment's value, which follows it only when the entry is left.
    g_3d_interleave = interleaveOf(g_ascii_strtod(gtk_entry_get_text(GTK_ENTRY(editable)), nullptr));
    redrawView3d();
}

void on_reset_z_view_button_clicked(GtkToolButton*, gpointer) {
    g_3d_zoom = kView3dStartZoom;
    redrawView3d();
}

void on_xy_view_button_clicked(GtkToolButton*, gpointer) {
    turnView3d(kView3dPlanXY);
}

void on_xz_view_button_clicked(GtkToolButton*, gpointer) {
    turnView3d(kView3dPlanXZ);
}

void on_yz_view_button_clicked(GtkToolButton*, gpointer) {
    turnView3d(kView3dPlanYZ);
}

gboolean on_zoom_3d_dwarea_configure_event(GtkWidget*, GdkEventConfigure*, gpointer) {
    if (!g_3d_drawing_area) {
        return FALSE;
    }
    // The size comes from the global area and not from the arguments, which lets other code call
    // this with null for both. An area not yet laid out has a size of 1 by 1 and is turned away
    // below.
    const int width = g_3d_drawing_area->allocation.width, height = g_3d_drawing_area->allocation.height;
    // The context is made current last, just before the GL calls that depend on it.
    if (width < 2 || height < 2 || !makeView3dCurrent()) {
        return FALSE;
    }
    loadView3dProjection(width, height);
    on_zoom_3d_dwarea_expose_event(g_3d_drawing_area, nullptr, nullptr);
    return TRUE;
}

gboolean on_zoom_3d_dwarea_expose_event(GtkWidget*, GdkEventExpose*, gpointer) {
    GdkGLDrawable* drawable = makeView3dCurrent();
    if (!drawable) {
        return FALSE;
    }
    drawView3dFrame(drawable);
    return TRUE;
}

gboolean on_zoom_3d_dwarea_pointer_event(GtkWidget* widget, GdkEvent* event, gpointer) {
    if (event->type == GDK_SCROLL) {
        // Directions other than up, sideways ones included, zoom the opposite way.
        g_3d_zoom = zoomAfterNotch(g_3d_zoom, event->scroll.direction == GDK_SCROLL_UP);
        redrawView3d();
    }
    double x = 0, y = 0;
    guint state = 0;
    // The state tells which buttons were held just before the event. A press of button 1 therefore
    // does not turn the view yet, the first motion after it does, and the release still counts as
    // the last step.
    if (view3dPointerOf(event, x, y, state) && (state & GDK_BUTTON1_MASK)) {
        dragView3d(widget, x, y);
    }
    return TRUE;
}
