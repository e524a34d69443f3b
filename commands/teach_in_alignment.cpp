#include "commands/teach_in_alignment.h"

#include "app/jog_display.h"
#include "app/message_window.h"
#include "app/status_text.h"
#include "app/thread_hooks.h"
#include "app/vector_angle.h"
#include "app/widget_lookup.h"
#include "commands/command_refusals.h"
#include "commands/operator_prompts.h"
#include "commands/work_origins.h"
#include "commands/workpiece_rotation.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "geometry/point_math.h"
#include "geometry/polyline_geometry.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int kTeachOriginCodeBase = 53;  // G54 is work origin 1
// An L-shaped corner closer than this (mm) to the head gives too rough a direction to turn by.
constexpr double kShortestLEdge = 100;
// How far the L's second edge is drawn out past its two points, in lengths between them: the corner
// lies on it wherever the first point stands.
constexpr double kLEdgeReach = 10;
// How far a chord's bisector reaches either side of its midpoint, in chord lengths: far enough for
// any circle on the table, yet points in a line give bisectors that never meet.
constexpr double kBisectorReach = 1000;

struct TeachSegment {
    point3d from, to;
};

TeachSegment chordBisector(const point3d& a, const point3d& b) {
    const point3d middle = point_math::along(a, b, 0.5);
    const point3d normal = point_math::scaled({-(b.y - a.y), b.x - a.x, 0}, kBisectorReach);
    return {point_math::sum(middle, normal), point_math::difference(middle, normal)};
}

bool insideTableLimits(const point3d& p) {
    const std::shared_ptr<const QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    return p.x >= prefs.limit_min.x && p.x <= prefs.limit_max.x && p.y >= prefs.limit_min.y &&
           p.y <= prefs.limit_max.y;
}

int askBesideJog(const char* text) {
    JogDialogAside aside(isJogDialogVisible());
    return askQuestion(text);
}

}  // namespace

void threePointCenter() {
    const point3d p1 = point_math::flat(g_taught_points[0]);
    const point3d p2 = point_math::flat(g_taught_points[1]);
    const point3d p3 = point_math::flat(g_taught_points[2]);
    clearTaughtPoints();
    const TeachSegment first = chordBisector(p1, p2), second = chordBisector(p1, p3);
    point3d centre;
    if (!intersectSegments(first.from, first.to, second.from, second.to, centre)) {
        showRefusal("Cannot calculate 3Point center");
        return;
    }
    if (!insideTableLimits(centre)) {
        showRefusal("Error: 3Point center outside limits!");
        return;
    }
    char question[256];
    std::snprintf(question, sizeof question,
                  catalogueText(kTextDomain, "Apply 3Point center (X%08.3lf Y%08.3lf) ?"), centre.x,
                  centre.y);
    // Only a plain no keeps the origin: a question closed without an answer applies the centre.
    if (askBesideJog(question) == 0) {
        return;
    }
    editCurrentPrefs([&centre](QorControlPrefs& prefs) {
        point3d& origin = prefs.cnc_coordsys[teachOriginSystem()];
        origin.x = centre.x;
        origin.y = centre.y;
    });
    updateJogCoordinates(true);
}

TeachKeyEnd teachLShapeCorner() {
    if (taughtPointCount() != 2) {
        return TeachKeyEnd::Handled;
    }
    clearTaughtPoints();
    const PathPoint at = teachHeadPosition();
    const point3d head = point_math::flat(xyz(at));
    const point3d edgePoint = point_math::flat(g_taught_points[1]);
    const point3d reach = point_math::scaled(point_math::difference(head, edgePoint), kLEdgeReach);
    point3d corner;
    closestPointOnSegment(corner, point_math::flat(g_taught_points[0]),
                          point_math::difference(edgePoint, reach), point_math::sum(head, reach));
    if (point_math::xyDistance(corner, head) < kShortestLEdge) {
        return TeachKeyEnd::Handled;
    }
    applyWorkpieceRotation(corner, head, "3 Points L Shape ");
    return TeachKeyEnd::GoOn;
}

TeachKeyEnd teachRotationAboutOrigin() {
    const int system = teachOriginSystem();
    // What the operator may have typed into the jog dialog's fields counts, not the preferences.
    const point3d origin = point_math::flat(jogOriginFields(system, false));
    const PathPoint at = teachHeadPosition();
    point3d toward = xyz(at);
    char description[64];
    std::snprintf(description, sizeof description, "G%d Origin", system + kTeachOriginCodeBase);
    const int taught = taughtPointCount();
    if (taught > 1) {
        return TeachKeyEnd::Handled;
    }
    // With one point the direction is the one from it to the head, placed at the origin.
    if (taught == 1) {
        std::snprintf(description, sizeof description, "2 Points / G%d Center",
                      system + kTeachOriginCodeBase);
        toward.x = origin.x + at.x - g_taught_points[0].x;
        toward.y = origin.y + at.y - g_taught_points[0].y;
    }
    if (point_math::xyDistance(origin, toward) < kTeachPointSpacing) {
        return TeachKeyEnd::Handled;
    }
    applyWorkpieceRotation(origin, toward, description);
    clearTaughtPoints();
    return TeachKeyEnd::GoOn;
}

TeachKeyEnd teachVectorAngle() {
    if (taughtPointCount() != 1) {
        return TeachKeyEnd::Handled;
    }
    const PathPoint at = teachHeadPosition();
    copyVectorAngle(g_taught_points[0], xyz(at));
    clearTaughtPoints();
    setStatusText(nullptr);
    return TeachKeyEnd::GoOn;
}
