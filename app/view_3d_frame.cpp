/*
 * Draws the 3D view from the current job, the head position and the zoom and turn kept by the
 * view. makeView3dCurrent has to succeed first, because GL calls go to whichever context is
 * current, and the drawable it returns is the one drawView3dFrame swaps. The projection lies in
 * the modelview matrix beneath the frame's own push, so the push and pop must stay paired or later
 * frames would build on this one's turn.
 */
#include "app/view_3d_frame.h"

#include "app/view_3d.h"
#include "app/view_3d_math.h"
#include "app/view_projection.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "geometry/path_point.h"
#include "jobs/job.h"
#include "program/action_context.h"
#include "program/cnc_program.h"
#include "program/draw_canvas.h"

#include <GL/gl.h>

#include <memory>

namespace {

constexpr double kView3dMarkSize = 2;  // pixels
// In the units of the coordinates, so the cross grows with the zoom, while the point marks keep
// their size in pixels.
constexpr double kView3dCrossArm = 25;
const DrawColour kView3dHeadColour{1, 1, 0};
const DrawColour kView3dToolPointColour{0, 1, 0};

struct View3dArm {
    point3d direction;
    DrawColour colour;
};

// X red, Y green, Z blue, at half strength.
const View3dArm kView3dCrossArms[] = {
    {{1, 0, 0}, {0.5, 0, 0}},
    {{0, 1, 0}, {0, 0.5, 0}},
    {{0, 0, 1}, {0, 0, 0.5}},
};

point3d view3dFrameCentre(const std::shared_ptr<Job>& job) {
    std::optional<ViewBox> jobBox;
    if (job) {
        point3d low, high;
        job->boundingBox(low, high);
        jobBox = boxOf(low, high);
    }
    return view3dCentre(g_view_box, jobBox);
}

// GL applies the last call to a vertex first: c moves to the origin, then come the turns about X,
// Y and Z, then the zoom. So c stays in the middle: with c.x = 100, zoom 2 and no turn, a vertex
// at x = 110 lands at 20.
void turnView3dAboutCentre(const point3d& c) {
    glScaled(g_3d_zoom, g_3d_zoom, g_3d_zoom);
    glRotated(g_3d_rotation[2], 0, 0, 1);
    glRotated(g_3d_rotation[1], 0, 1, 0);
    glRotated(g_3d_rotation[0], 1, 0, 0);
    glTranslated(-c.x, -c.y, -c.z);
}

void drawView3dPoint(const DrawColour& colour, const point3d& p) {
    drawing::colour(colour);
    drawing::pointSize(kView3dMarkSize);
    drawing::points(1, &p);
}

// The kinematics in force, for a loaded job, with the tool length its program holds.
void drawView3dToolPoint(const std::shared_ptr<Job>& job) {
    const std::shared_ptr<DhChain> chain = tcpChain();
    if (!job || !chain) {
        return;
    }
    // A job without a program is drawn with a tool length of 0.
    const double length = job->cnc_program ? job->cnc_program->context.tool_length : 0;
    const point3d o = toolPointAt(*chain, g_head_position, length);
    // o is an offset from the head: with the head at x = 300 and o.x = 20 the point is drawn at
    // 320.
    drawView3dPoint(kView3dToolPointColour,
                    {o.x + g_head_position.x, o.y + g_head_position.y, o.z + g_head_position.z});
}

void drawView3dCross(const point3d& c) {
    for (const View3dArm& arm : kView3dCrossArms) {
        const point3d ends[2] = {
            c,
            {c.x + kView3dCrossArm * arm.direction.x, c.y + kView3dCrossArm * arm.direction.y,
             c.z + kView3dCrossArm * arm.direction.z}};
        drawing::colour(arm.colour);
        drawing::linePairs(2, ends);
    }
}

}  // namespace

GdkGLDrawable* makeView3dCurrent() {
    // An area that is not realized has no window yet, and so nothing for GL to draw on.
    if (!g_3d_drawing_area || !GTK_WIDGET_REALIZED(g_3d_drawing_area)) {
        return nullptr;
    }
    GdkGLDrawable* drawable = gtk_widget_get_gl_drawable(g_3d_drawing_area);
    GdkGLContext* context = gtk_widget_get_gl_context(g_3d_drawing_area);
    return drawable && context && gdk_gl_drawable_make_current(drawable, context) ? drawable : nullptr;
}

void drawView3dFrame(GdkGLDrawable* drawable) {
    // Done here and not when the area is made, because the set-up needs a current context.
    if (g_3d_gl_state_pending) {
        initGlState();
        g_3d_gl_state_pending = false;
    }
    // Lets pending X drawing on the window finish before GL starts, so that it cannot land on top
    // of the frame.
    gdk_gl_drawable_wait_gdk(drawable);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // One pointer serves the whole frame, so the centre, the drawing and the tool point belong to
    // the same job, which stays alive until the end.
    const std::shared_ptr<Job> job = currentJob();
    const point3d c = view3dFrameCentre(job);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    turnView3dAboutCentre(c);
    if (job) {
        job->draw(g_3d_interleave);
    }
    drawView3dPoint(kView3dHeadColour, xyz(g_head_position));
    drawView3dToolPoint(job);
    drawView3dCross(c);
    glPopMatrix();
    gdk_gl_drawable_swap_buffers(drawable);
}
