// Drawing lines and material contours with the pointer (modes 6 and 7). The clicked points gather in
// g_drawn_points until a plain motion ends the stroke.
//
// The orthogonal constraint holds each new point to the horizontal or vertical through an anchor
// point. Shift sets the anchor at the last point; a stroke still shorter than kStrokeCutBack then
// counts as a slip of the hand and is cut back to its first point, which becomes the anchor. Once
// points follow the anchor the constraint stays without Shift.
#include "app/pointer_modes.h"
#include "app/pointer_state.h"
#include "config/qorcontrol_prefs.h"
#include "geometry/polyline_geometry.h"
#include "jobs/job.h"

#include <cmath>

namespace {

constexpr double kStrokeCutBack = 200;   // mm
constexpr double kStrokeMinSpacing = 2;  // mm in X/Y between neighbouring points
// At most this many clicked points; the buffer's last slot is the contour's closing point.
constexpr int kStrokeMostPoints = kDrawnPointCapacity - 1;

// Z of the default work coordinate system's origin; 0 when it names none of G54 to G59 (0 is the
// machine's own system, which has no origin on the table).
double strokeZ() {
    const auto prefs = currentPrefs();
    if (!prefs || prefs->default_coordsys < 1 || prefs->default_coordsys > 6) {
        return 0;
    }
    return prefs->cnc_coordsys[prefs->default_coordsys].z;
}

// Shift on an empty stroke has no point to hold to, so the constraint waits for the first one.
void constrainStrokePoint(point3d& p, bool shift) {
    const int n = g_draw_point_count;
    const bool anchored = g_draw_anchor >= 0 && g_draw_anchor < n - 1;
    if ((!shift && !anchored) || n == 0) {
        g_draw_anchor = -1;
        return;
    }
    if (g_draw_anchor < 0) {
        g_draw_anchor = n - 1;
        if (n > 1 && pathLength(n, g_drawn_points, 0, -1) < kStrokeCutBack) {
            g_draw_point_count = 1;
            g_draw_anchor = 0;
        }
    }
    const point3d& anchor = g_drawn_points[g_draw_anchor];
    if (std::fabs(p.y - anchor.y) > std::fabs(p.x - anchor.x)) {
        p.x = anchor.x;
    } else {
        p.y = anchor.y;
    }
}

void addStrokePoint(const PointerEvent& event) {
    point3d p{event.at.x, event.at.y, strokeZ()};
    constrainStrokePoint(p, event.shift);
    const int n = g_draw_point_count;
    if (n >= kStrokeMostPoints) {
        return;
    }
    if (n > 0 &&
        std::hypot(p.x - g_drawn_points[n - 1].x, p.y - g_drawn_points[n - 1].y) < kStrokeMinSpacing) {
        return;
    }
    g_drawn_points[n] = p;
    g_draw_point_count = n + 1;
    queueWorkAreaRedraw();
}

// A contour closes on its first point, once.
void addStrokeContour(Job& job, int n) {
    if (!pointsCoincide(g_drawn_points[n - 1], g_drawn_points[0])) {
        g_drawn_points[n++] = g_drawn_points[0];
    }
    auto* contour = new Polyline(n, g_drawn_points);
    contour->tool = -1;
    contour->boundingBox(contour->box_min, contour->box_max);
    job.contours.append(contour);
    job.markEdited();
}

// The count beyond the clicked points' room means no stroke has begun since the program started.
void endPointerStroke(Job& job) {
    const int n = g_draw_point_count;
    if (n > 1 && n <= kStrokeMostPoints) {
        if (g_mouse_mode == 6) {
            job.addPolyline(new Polyline(n, g_drawn_points), 1, 0, 0, 0);
        } else {
            addStrokeContour(job, n);
        }
        job.markChanged();
        queueWorkAreaRedraw();
    }
    g_draw_point_count = 0;
    g_draw_anchor = -1;
}

}  // namespace

void pointerDrawStroke(const PointerEvent& event, Job& job) {
    if (event.button == 1 || event.button == 2) {
        addStrokePoint(event);
    } else if (event.button == 0) {
        endPointerStroke(job);
    }
}
