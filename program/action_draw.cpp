// How the actions show themselves in the work area. The draw pass simulates the program without the
// controller: its context's curr_pos holds the point mapped through the workplane but without the
// work offset, and the offset is added where a point is drawn. The machine position that completes
// a point's unset axes is therefore curr_pos plus the offset, so an unset axis stays where the
// drawing stands.
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "program/action_context.h"
#include "program/cnc_program.h"
#include "program/draw_canvas.h"
#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const DrawColour kPositioningColour{0.4, 0.4, 0.4};
const DrawColour kProbeColour{0.2, 0.2, 0.6};
const DrawColour kSubprogramColour{0.8, 0, 0.8};
// A warehouse tool without the warehouse.
const DrawColour kUnknownToolColour{0.9, 0.9, 0.2};
constexpr double kDoneIntensity = 0.4;
constexpr double kPendingIntensity = 0.8;
constexpr double kCrossHalfSize = 5;  // mm: the subprogram mark is 10 mm across
constexpr double kSamePlace = 1e-6;   // mm, summed over X, Y and Z

PathPoint machinePosition(const ActionContext& context) {
    PathPoint machine = context.curr_pos;
    addAxes(machine, context.offset);
    return machine;
}

point3d drawnPoint(const PathPoint& p, const ActionContext& context) {
    return {p.x + context.offset.x, p.y + context.offset.y, p.z + context.offset.z};
}

// Through the workplane, then the workpiece frame of a top-level program.
PathPoint mapped(const PathPoint& p, const ActionContext& context) {
    const PathPoint r = context.workplane.map(p);
    const std::shared_ptr<const WorkFrame> workpiece = context.nested ? nullptr : workpieceFrame();
    return workpiece ? workpiece->map(r) : r;
}

bool hasUnsetAxis(const PathPoint* points, int count) {
    return std::any_of(points, points + count, [](const PathPoint& p) {
        return std::any_of(std::begin(kSixAxes), std::end(kSixAxes),
                           [&p](double PathPoint::*axis) { return std::isnan(p.*axis); });
    });
}

bool samePlace(const PathPoint& a, const PathPoint& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < kSamePlace;
}

// Warehouse tool n is entry n - 6 and takes the colour of the holder it goes on.
DrawColour pathColour(int tool) {
    if (tool <= 5) {
        return headToolColour(tool);
    }
    if (!currentPrefs()->use_toolbox) {
        return kUnknownToolColour;
    }
    const int entry = tool - ToolBoxTable::kFirstToolNumber;
    if (!currentToolbox() || !ToolBoxTable::isEntryIndex(entry)) {
        return headToolColour(0);
    }
    return headToolColour(currentToolbox()->entries[entry].holder);
}

// A straight move from the current point to loc, as the positioning move draws it.
void drawPositioning(ActionContext* context, const PathPoint& loc) {
    const PathPoint target = context->completePoint(loc, machinePosition(*context), false);
    point3d line[2] = {drawnPoint(context->curr_pos, *context), {}};
    context->curr_pos = mapped(target, *context);
    line[1] = drawnPoint(context->curr_pos, *context);
    drawing::colour(kPositioningColour);
    drawing::lineStrip(2, line);
}

}  // namespace

void movePathAction::draw(ActionContext* context) {
    if (npts <= 0) {
        return;
    }
    std::vector<PathPoint> completed;
    const PathPoint* points = pts.get();
    if (hasUnsetAxis(points, npts)) {
        completed.assign(points, points + npts);
        context->completePoints(npts, completed.data(), machinePosition(*context), false);
        points = completed.data();
    }
    const PathPoint& last = points[npts - 1];
    ++context->draw_count;
    if (context->draw_count % std::max(context->draw_every, 1) != 0) {
        context->curr_pos = last;
        return;
    }
    if (!samePlace(context->curr_pos, points[0])) {
        drawPositioning(context, points[0]);
    }
    std::vector<point3d> drawn(static_cast<size_t>(npts));
    for (int i = 0; i < npts; ++i) {
        PathPoint p = points[i];
        p.x += context->offset.x;
        p.y += context->offset.y;
        p.z += context->offset.z;
        const PathPoint m = mapped(p, *context);
        drawn[size_t(i)] = {m.x, m.y, m.z};
    }
    drawing::colour(pathColour(context->selected_tool).scaled(done ? kDoneIntensity : kPendingIntensity));
    drawing::lineStrip(npts, drawn.data());
    context->curr_pos = mapped(last, *context);
    if (context->preview) {
        dsn = int(context->preview->size());
        context->preview->push_back({context->selected_tool, std::move(drawn), done});
    }
}

void moveToAction::draw(ActionContext* context) {
    drawPositioning(context, loc);
}

void moveHomeAction::draw(ActionContext* context) {
    PathPoint home;
    home.x = currentPrefs()->home_pos.x;
    home.y = currentPrefs()->home_pos.y;
    home.z = currentPrefs()->home_pos.z;
    drawPositioning(context, home);
}

void probeAction::draw(ActionContext* context) {
    const PathPoint target = context->completePoint(loc, machinePosition(*context), false);
    const point3d line[2] = {drawnPoint(context->curr_pos, *context), drawnPoint(target, *context)};
    drawing::colour(kProbeColour);
    drawing::lineStrip(2, line);
    context->curr_pos = target;
}

// The drawn position stays where it is: only the split between the current point and the offset
// changes.
void offsetAction::draw(ActionContext* context) {
    const PathPoint drawnAt = machinePosition(*context);
    const PathPoint p = context->completePoint(point, drawnAt, false);
    if (ABS) {
        for (double PathPoint::*axis : kSixAxes) {
            context->offset.*axis = drawnAt.*axis - p.*axis;
        }
    } else {
        context->offset = p;
    }
    for (double PathPoint::*axis : kSixAxes) {
        context->curr_pos.*axis = drawnAt.*axis - context->offset.*axis;
    }
}

void workPlanAction::draw(ActionContext* context) {
    takePlane(context, machinePosition(*context), false);
}

void selectToolAction::draw(ActionContext* context) {
    context->selected_tool = tool;
}

void subprogramAction::draw(ActionContext* context) {
    const point3d c = drawnPoint(context->curr_pos, *context);
    const point3d cross[4] = {{c.x - kCrossHalfSize, c.y, c.z},
                              {c.x + kCrossHalfSize, c.y, c.z},
                              {c.x, c.y - kCrossHalfSize, c.z},
                              {c.x, c.y + kCrossHalfSize, c.z}};
    drawing::colour(kSubprogramColour);
    drawing::linePairs(4, cross);
}
