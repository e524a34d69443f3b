/*
 * Draws the aids that lie over the job. The head mark is built in the head's own frame and mapped
 * to the table by one matrix, while the tool point comes from a kinematic chain and is added to
 * the head position. That chain is chosen anew at every frame and decides whether the toggle
 * button shows, so drawing the tool point also changes a widget. The grid goes straight to GL,
 * clipped to the part of the table in view.
 */
#include "app/work_area_marks.h"

#include "app/grid_spacing.h"
#include "app/view_menu.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "geometry/gl_canvas.h"
#include "geometry/matrix4.h"
#include "jobs/job.h"
#include "program/action_context.h"
#include "program/cnc_program.h"

#include <GL/gl.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHeadArm = 8, kTangentialHeadArm = 16;
constexpr int kToolCircleSteps = 32;
constexpr double kToolOffsetTolerance = 1e-6;
constexpr double kToolPointArm = 8;

// Head-frame points to the table: turned by C for a tangential tool, then moved to the head.
Matrix4 headFrameMatrix() {
    // Points are row vectors here, which is why the translation sits in row 3.
    Matrix4 translation = Matrix4::identity();
    translation.m[3][0] = g_head_position.x;
    translation.m[3][1] = g_head_position.y;
    translation.m[3][2] = g_head_position.z;
    if (!g_head_tool_oriented) {
        return translation;
    }
    Matrix4 rotation = Matrix4::identity();
    // C is in radians. At a quarter turn row 0 becomes (0, 1), so the head-frame point (8, 0)
    // turns to (0, 8) before the move.
    const double c = std::cos(g_head_position.c), s = std::sin(g_head_position.c);
    rotation.m[0][0] = c;
    rotation.m[0][1] = s;
    rotation.m[1][0] = -s;
    rotation.m[1][1] = c;
    Matrix4 product;
    // The rotation comes first; the other way round, the head's position itself would swing about
    // the table's origin.
    return rotation.multiply(product, translation);
}

// N is deduced from the array, so the count cannot disagree with the points. Without strip, every
// two points make one separate line, so N must then be even.
template <int N>
void drawHeadFrameLines(const Matrix4& matrix, const point3d (&points)[N], bool strip) {
    point3d table[N];
    for (int i = 0; i < N; ++i) {
        matrix.transformPoint(table[i], points[i]);
    }
    strip ? g_gl_canvas->lineStrip(N, table) : g_gl_canvas->linePairs(N, table);
}

void drawToolCircle(const Matrix4& matrix, double r) {
    point3d circle[kToolCircleSteps + 1];
    for (int i = 0; i <= kToolCircleSteps; ++i) {
        // Sixteen steps make half a turn: i = 8 gives the point (r, 0), and i = 32 comes back to
        // the start and closes the circle.
        const double t = i * M_PI / (kToolCircleSteps / 2);
        circle[i] = {r * std::sin(t), r * std::cos(t), 0};
    }
    drawHeadFrameLines(matrix, circle, true);
}

void drawToolOffset(const Matrix4& matrix) {
    const double x = g_head_tool_offset[0], y = g_head_tool_offset[1];
    if (std::fabs(x) <= kToolOffsetTolerance && std::fabs(y) <= kToolOffsetTolerance) {
        return;
    }
    // Two units long in X and one in Y, centred on the offset; the matrix turns it along with a
    // tangential head.
    const point3d cross[] = {{x - 1, y, 0}, {x + 1, y, 0}, {x, y - 0.5, 0}, {x, y + 0.5, 0}};
    drawHeadFrameLines(matrix, cross, false);
}

bool jogDialogShown() {
    return g_jog_dialog && GTK_WIDGET_VISIBLE(g_jog_dialog);
}

// Points at a widget until the widget goes; none before and after.
void watchWidget(GtkWidget*& slot, GtkWidget* widget) {
    // The old widget's weak pointer must go first, or its later destruction would clear the slot
    // while it already holds the new widget.
    if (slot) {
        g_object_remove_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
    }
    slot = widget;
    if (slot) {
        // GObject keeps the slot's address and writes null there when the widget goes, so a slot
        // must outlive its widget; the callers' slots are static.
        g_object_add_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
    }
}

// Looked up once for each main window, and forgotten with it.
GtkWidget* tcpToggleButton() {
    static GtkWidget* window = nullptr;
    static GtkWidget* button = nullptr;
    // The window slot is null once its window is gone, so a new window counts as new even at the
    // same address. A failed button lookup is also kept until the window changes.
    if (g_main_window && window != g_main_window) {
        watchWidget(window, g_main_window);
        watchWidget(button, lookup_widget(window, "tcpcoord_togglebutton"));
    }
    return button;
}

// A chain with the tool length that belongs to it; an empty chain means there is no tool point to
// draw.
struct ToolPointChain {
    std::shared_ptr<DhChain> chain;
    double length = 0;
};

// The jog dialog's TCP jog wins; otherwise the kinematics in force, and only for a loaded job.
ToolPointChain toolPointChain() {
    if (jogDialogShown() && g_jog_tcp_chain) {
        // A plain read of the chain is enough here: the frame runs on the GTK thread, the only one
        // that replaces it.
        return {g_jog_tcp_chain, g_jog_tcp_tool_length};
    }
    const std::shared_ptr<Job> job = currentJob();
    std::shared_ptr<DhChain> chain = tcpChain();
    if (!job || !chain) {
        return {};
    }
    return {chain, job->cnc_program ? job->cnc_program->context.tool_length : 0};
}

void hideTcpToggleButton() {
    GtkWidget* button = tcpToggleButton();
    // Acts only while the button is still visible, so later frames without a chain leave it alone.
    // It is released before it is hidden, so it does not come back pressed.
    if (button && GTK_WIDGET_VISIBLE(button)) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), FALSE);
        gtk_widget_hide(button);
        g_show_tcp_coords = false;
    }
}

}  // namespace

void drawHeadMark() {
    g_gl_canvas->setColour(0.75, 0.75, 0, 1);
    const Matrix4 matrix = headFrameMatrix();
    // The X arms show the tool: -8 to 8 for a plain one, -8 to 16 for a tangential one, -16 to 16
    // for a symmetric tangential one.
    const double b = g_head_tool_oriented ? kTangentialHeadArm : kHeadArm;
    const double a = g_head_tool_oriented && g_head_tool_both_sides ? -kTangentialHeadArm : -kHeadArm;
    const point3d cross[] = {{a, 0, 0}, {b, 0, 0}, {0, -kHeadArm, 0}, {0, kHeadArm, 0}};
    drawHeadFrameLines(matrix, cross, false);
    if (g_head_tool_radius > 0) {
        drawToolCircle(matrix, g_head_tool_radius);
    }
    drawToolOffset(matrix);
}

void drawToolCentrePoint() {
    const ToolPointChain tcp = toolPointChain();
    if (!tcp.chain) {
        hideTcpToggleButton();
        return;
    }
    GtkWidget* button = tcpToggleButton();
    if (button && !GTK_WIDGET_VISIBLE(button)) {
        gtk_widget_show(button);
    }
    const point3d o = toolPointAt(*tcp.chain, g_head_position, tcp.length);
    // The chain's result counts from the head: (0, 0, -50) with the head at (100, 200, 80) gives
    // (100, 200, 30).
    const point3d t = {o.x + g_head_position.x, o.y + g_head_position.y, o.z + g_head_position.z};
    g_gl_canvas->setColour(0, 1, 0, 1);
    const point3d cross[] = {{t.x - kToolPointArm, t.y, t.z},
                             {t.x + kToolPointArm, t.y, t.z},
                             {t.x, t.y - kToolPointArm, t.z},
                             {t.x, t.y + kToolPointArm, t.z}};
    g_gl_canvas->linePairs(4, cross);
}

void drawWorkAreaGrid() {
    if (!g_show_grid) {
        return;
    }
    // The overlap of view and table: a view from -50 to 400 on a table from 0 to 1000 leaves 0 to
    // 400.
    const double x0 = std::max(g_view_box.minX, g_table_extents.minX);
    const double y0 = std::max(g_view_box.minY, g_table_extents.minY);
    const double x1 = std::min(g_view_box.maxX, g_table_extents.maxX);
    const double y1 = std::min(g_view_box.maxY, g_table_extents.maxY);
    const GridSpacing grid = gridSpacing(x1 - x0, y1 - y0, currentPrefs()->length_units);
    const double s = grid.spacing;
    glColor3d(0.2, 0.2, 0.2);
    glBegin(GL_LINES);
    for (int i = 0; i < grid.rows; ++i) {
        // Lines lie on multiples of the spacing, so they stay put on the table while the view
        // moves. From y0 = 130 with spacing 50 the first is at 150, the next at 200.
        const double y = (std::trunc(y0 / s) + 1 + i) * s;
        glVertex2d(x0, y);
        glVertex2d(x1, y);
    }
    for (int i = 0; i < grid.columns; ++i) {
        const double x = (std::trunc(x0 / s) + 1 + i) * s;
        glVertex2d(x, y0);
        glVertex2d(x, y1);
    }
    glEnd();
}

void drawRecordedPositions() {
    if (!g_controller || !g_controller->isRecording()) {
        return;
    }
    g_gl_canvas->setColour(0.9, 0.9, 0.9, 1);
    g_gl_canvas->lineStrip(g_controller->recordedCount(), g_controller->recordedPositions());
}
