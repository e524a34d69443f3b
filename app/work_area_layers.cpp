/*
 * Draws the lower layers of the frame from shared state: the image, the points being drawn, the
 * table with its areas, the job and the rubber band. Colour and line width carry over from one
 * canvas call to the next, so each outline sets its own first. Table and area outlines lie at the
 * lower Z limit, the rubber band at the height where the drag began.
 */
#include "app/work_area_layers.h"

#include "app/pointer_state.h"
#include "app/work_area_frame_state.h"
#include "config/qorcontrol_prefs.h"
#include "geometry/gl_canvas.h"
#include "jobs/job.h"
#include "jobs/raster_image.h"
#include "remote/ctrl_server.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRubberBandTolerance = 1e-6;
constexpr double kOtherHeadCross = 6;
constexpr int kImageCorners = 4;

// The rectangle of two corners as one strip: up from the first corner, across, down and back.
void drawRectangleStrip(double x0, double y0, double x1, double y1, double z) {
    // Five points for four sides: a strip does not close itself, so the first corner is repeated.
    const point3d outline[] = {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}};
    g_gl_canvas->lineStrip(5, outline);
}

void drawLayerOutline(const point3d& minimum, const point3d& maximum, double z) {
    drawRectangleStrip(minimum.x, minimum.y, maximum.x, maximum.y, z);
}

void drawOtherHeadCross(const point3d& p) {
    const point3d cross[] = {{p.x, p.y - kOtherHeadCross, p.z},
                             {p.x, p.y + kOtherHeadCross, p.z},
                             {p.x - kOtherHeadCross, p.y, p.z},
                             {p.x + kOtherHeadCross, p.y, p.z}};
    g_gl_canvas->linePairs(4, cross);
}

}  // namespace

void drawEngraveImageLayer() {
    if (!g_engrave_image) {
        return;
    }
    g_engrave_image->draw();
    g_gl_canvas->setColour(0.5, 0.5, 0.5, 1);
    g_gl_canvas->setLineWidth(1);
    // Renewed at every frame, so code that moves the four corners need not keep the closing copy
    // in step.
    g_image_frame_corners[kImageFrameCorners - 1] = g_image_frame_corners[0];
    g_gl_canvas->lineStrip(kImageFrameCorners, g_image_frame_corners);
    if (g_mouse_mode == 5) {
        g_gl_canvas->setColour(0.9, 0, 0.9, 1);
        g_gl_canvas->setPointSize(2);
        g_gl_canvas->drawPoints(kImageCorners, g_image_frame_corners);
    }
}

void drawDrawnPointsLayer() {
    if ((g_mouse_mode != 6 && g_mouse_mode != 7) || g_draw_point_count <= 0) {
        return;
    }
    g_gl_canvas->setColour(0, 1, 0, 1);
    g_gl_canvas->setLineWidth(1);
    // The pointer never counts past the buffer, but the frame must not read past it either.
    g_gl_canvas->lineStrip(std::min(g_draw_point_count, kDrawnPointCapacity), g_drawn_points);
}

void drawTableLayer() {
    // Holding the pointer keeps one set of preferences alive for the whole layer, even if the
    // current ones are replaced meanwhile.
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const double z = prefs.limit_min.z;
    g_gl_canvas->setColour(0, 0, 1, 1);
    g_gl_canvas->setLineWidth(1);
    drawLayerOutline(prefs.limit_min, prefs.limit_max, z);
    for (int i = 0; i < QorControlPrefs::kWorkAreas; ++i) {
        if (prefs.workarea_enabled[i]) {
            g_gl_canvas->setColour(1, 0.6, 0.1, 1);
            g_gl_canvas->setLineWidth(1);
            drawLayerOutline(prefs.workarea_ll[i], prefs.workarea_ur[i], z);
        }
    }
}

void drawSharedAreasLayer() {
    // Loaded once, so the null test and the reads below use the same server.
    const CtrlServer* server = g_command_server.load();
    if (!server) {
        return;
    }
    const double z = currentPrefs()->limit_min.z;
    for (int i = 0; i < 2; ++i) {
        int tool = 0;
        point3d point, minimum, maximum;
        // A failed read skips the area, so nothing is drawn from values that were not filled in.
        if (!server->readSharedWorkingArea(i, tool, point, minimum, maximum)) {
            continue;
        }
        // Area 0 gets (1, 0, 0.75), area 1 gets (0.5, 0.5, 0.75).
        g_gl_canvas->setColour(1 - 0.5 * i, 0.5 * i, 0.75, 1);
        g_gl_canvas->setLineWidth(1);
        drawLayerOutline(minimum, maximum, z);
        // With shared_wa_id 0 only area 1 gets a cross; this machine's own head has its mark from
        // drawHeadMark.
        if (i != currentPrefs()->shared_wa_id) {
            drawOtherHeadCross(point);
        }
        if (const std::shared_ptr<const Polyline> border = server->sharedWorkingAreaBorder(i)) {
            border->draw(false);
        }
    }
}

void drawJobLayer() {
    if (const std::shared_ptr<Job> job = currentJob()) {
        job->draw(1);
    }
    // Drawn outside the job test, so a selection shows even without a current job.
    g_selection.walk([](const Polyline* line) { line->draw(true); });
}

void drawRubberBandLayer() {
    g_gl_canvas->setLineWidth(1);
    const point3d& a = g_drag_start;
    const point3d& b = g_drag_end;
    // Equal corners, as endPointerMode leaves them, mean that there is no drag to show.
    if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < kRubberBandTolerance) {
        return;
    }
    g_gl_canvas->setColour(0.5, 0.5, 0, 1);
    drawRectangleStrip(a.x, a.y, b.x, b.y, a.z);
}
