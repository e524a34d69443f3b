/*
 * One view box is applied to GL's model-view matrix, the canvas bounds and the rulers, so that the
 * three agree. applyViewProjection first leaves when the work area cannot be seen, then makes sure
 * that g_work_area_rulers is filled, and touches the matrix only when the work area's context
 * could be made current. initGlState stands apart from this path and needs a current context of
 * its own.
 */
#include "app/view_projection.h"

#include "app/gl_work_area_canvas.h"
#include "app/layout_mode.h"
#include "app/view_math.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "platform/program_log.h"

#include <GL/gl.h>

#include <cstdlib>

namespace {

// Looked up once in the main window, again only when the work area moves to another one.
struct WorkAreaRulers {
    GtkWidget* horizontal = nullptr;
    GtkWidget* vertical = nullptr;
};

WorkAreaRulers g_work_area_rulers;

constexpr GLenum kFastestHints[] = {GL_FOG_HINT, GL_PERSPECTIVE_CORRECTION_HINT, GL_LINE_SMOOTH_HINT,
                                    GL_POINT_SMOOTH_HINT, GL_POLYGON_SMOOTH_HINT};

constexpr GLenum kDisabledFeatures[] = {
    GL_BLEND,     GL_COLOR_MATERIAL, GL_ALPHA_TEST,     GL_DITHER,       GL_FOG,       GL_LIGHTING,
    GL_CULL_FACE, GL_LINE_SMOOTH,    GL_POLYGON_SMOOTH, GL_LINE_STIPPLE, GL_DEPTH_TEST};

bool rulersFound() {
    return g_work_area_rulers.horizontal && g_work_area_rulers.vertical;
}

void findRulers() {
    if (rulersFound()) {
        return;
    }
    // Both are looked up again even if one was already there, so the pair comes from the same
    // window.
    g_work_area_rulers = {lookup_widget(g_main_window, "main_hruler"),
                          lookup_widget(g_main_window, "main_vruler")};
    if (!rulersFound()) {
        std::fprintf(g_log_file, "Cannot find main-window rulers !\n");
        std::exit(1);
    }
}

bool mainWindowIconified() {
    return g_main_window && g_main_window->window &&
           (gdk_window_get_state(g_main_window->window) & GDK_WINDOW_STATE_ICONIFIED);
}

bool projectionSkipped() {
    // Being covered counts only once the rulers are known: the first projection runs even under
    // another window and finds them.
    const bool obscured = g_work_area_visibility == GDK_VISIBILITY_FULLY_OBSCURED;
    return g_layout_mode == 0 || (obscured && rulersFound()) || mainWindowIconified();
}

void loadOrthoProjection(const ViewBox& box) {
    // With Z from -200 to 150 the planes are near 450 and far -400; glOrtho measures them along
    // negative Z, so Z from -450 to 400 is drawn.
    const OrthoVolume volume = orthoVolumeOf(box);
    gdk_error_trap_push();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // An unusable volume leaves the identity loaded.
    if (isUsableVolume(volume)) {
        glOrtho(volume.left, volume.right, volume.bottom, volume.top, volume.nearZ, volume.farZ);
    }
    gdk_error_trap_pop();
}

void showRuler(GtkWidget* ruler, bool inches, const RulerRange& range) {
    gtk_ruler_set_metric(GTK_RULER(ruler), inches ? GTK_INCHES : GTK_CENTIMETERS);
    // The range is in points for either metric: 254 mm arrives as 720, read as 10 inches or 25.4
    // cm.
    gtk_ruler_set_range(GTK_RULER(ruler), range.lower, range.upper, 0, range.maxSize);
}

void showRulers(const ViewBox& box) {
    // Without preferences 1 stands in, which is not 25.4, so the rulers show centimetres.
    const double length_units = currentPrefs() ? currentPrefs()->length_units : 1;
    const RulerSettings rulers =
        rulerSettings(box, length_units, currentPrefs() && currentPrefs()->rotate_view);
    showRuler(g_work_area_rulers.horizontal, rulers.inches, rulers.horizontal);
    showRuler(g_work_area_rulers.vertical, rulers.inches, rulers.vertical);
}

}  // namespace

void applyViewProjection(const ViewBox& box) {
    if (projectionSkipped()) {
        return;
    }
    findRulers();
    if (makeWorkAreaCurrent()) {
        loadOrthoProjection(box);
    }
    // Bounds and rulers follow the box even when the context could not be made current.
    g_work_area_canvas.setBounds(widenedBox(box, kCanvasMargin));
    showRulers(box);
}

void initGlState() {
    for (GLenum hint : kFastestHints) {
        glHint(hint, GL_FASTEST);
    }
    for (GLenum feature : kDisabledFeatures) {
        glDisable(feature);
    }
    glShadeModel(GL_FLAT);
    glClearColor(0, 0, 0, 0);
}

void forgetWorkAreaRulers() {
    g_work_area_rulers = {};
}
