// The point buffer of the path being collected and the end of a path: the program's extents on the
// machine, the owed tool compensation, then one path action of the buffered points.
#include "config/axis_calibration.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "program/cnc_program.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

bool applies(const AxisCalibration* table) {
    return table && table->count > 1;
}

// An unset axis stays unset: a calibration table only maps positions.
double corrected(AxisCalibration* table, double a, double b) {
    return applies(table) && !std::isnan(a) ? table->correct(a, b) : a;
}

void widen(const point3d& p, point3d* low, point3d* high) {
    // Written as comparisons so that a NaN never widens anything.
    const double v[3] = {p.x, p.y, p.z};
    double* lo[3] = {&low->x, &low->y, &low->z};
    double* hi[3] = {&high->x, &high->y, &high->z};
    for (int i = 0; i < 3; ++i) {
        if (v[i] < *lo[i]) {
            *lo[i] = v[i];
        }
        if (v[i] > *hi[i]) {
            *hi[i] = v[i];
        }
    }
}

bool sameAxis(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool sameLocation(const PathPoint& a, const PathPoint& b) {
    return sameAxis(a.x, b.x) && sameAxis(a.y, b.y) && sameAxis(a.z, b.z) && sameAxis(a.a, b.a) &&
           sameAxis(a.b, b.b) && sameAxis(a.c, b.c);
}

}  // namespace

void CncProgram::growPointBuffer() {
    if (point_buffer.capacity() >= kPointBufferMost) {
        return;
    }
    try {
        point_buffer.points.resize(point_buffer.points.size() * 2, PathPoint{});
    } catch (const std::bad_alloc&) {
        // The buffer keeps its points; the path ends when it fills.
    }
}

bool CncProgram::pointBufferNearlyFull() const {
    return int64_t(point_buffer.count) * 5 > int64_t(point_buffer.capacity()) * 4;
}

void CncProgram::restartBuffer() {
    point_buffer.points[0] = curr;
    point_buffer.count = 1;
}

void CncProgram::forgetPosition() {
    curr = unsetPathPoint(curr.n);
    point_buffer.points[0] = curr;
}

point3d CncProgram::fillUnsetXYZ(const PathPoint& p) const {
    const point3d home = currentPrefs()->home_pos;
    const PathPoint& offset = work_offsets[work_offset_index];
    return {std::isnan(p.x) ? home.x - offset.x : p.x, std::isnan(p.y) ? home.y - offset.y : p.y,
            std::isnan(p.z) ? home.z - offset.z : p.z};
}

// Both blends use the positions before correction.
PathPoint CncProgram::applyAxisCalibration(const PathPoint& p) {
    PathPoint r = p;
    r.x = corrected(g_axis_calibration_x, p.x, p.y);
    r.y = corrected(g_axis_calibration_y, p.y, p.x);
    r.z = corrected(g_axis_calibration_z, p.z, 0);
    r.c = corrected(g_axis_calibration_c, p.c, 0);
    return r;
}

// The machine position of a programmed point, and of the tool tip when the tool sits on one of the
// head's holders (its offset and length added).
void CncProgram::widenExtents(const PathPoint& point) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const PathPoint& offset = work_offsets[work_offset_index];
    const point3d filled = fillUnsetXYZ(point);
    PathPoint p;
    p.x = filled.x + offset.x;
    p.y = filled.y + offset.y;
    p.z = filled.z + offset.z;
    PathPoint calibrated = p;
    calibrated.z = corrected(g_axis_calibration_z, p.z, 0);
    calibrated.y = corrected(g_axis_calibration_y, p.y, p.x);
    calibrated.x = corrected(g_axis_calibration_x, p.x, p.y);
    widen(xyz(workplane.map(calibrated)), &path_min, &path_max);

    const double abc[3] = {point.a, point.b, point.c};
    for (int i = 0; i < 3; ++i) {
        if (!std::isnan(abc[i])) {
            abc_min[i] = std::min(abc_min[i], abc[i]);
            abc_max[i] = std::max(abc_max[i], abc[i]);
        }
    }

    int holder = tool;
    double length = 0;
    if (tool >= ToolBoxTable::kFirstToolNumber && tool <= 99 && prefs.use_toolbox && currentToolbox()) {
        const ToolBoxEntry& entry = currentToolbox()->entries[tool - ToolBoxTable::kFirstToolNumber];
        holder = entry.holder;
        length = entry.comp_h;
    }
    if (!ToolBoxTable::isHolder(holder)) {
        return;
    }
    const point3d& slot = prefs.tool_offset[holder];
    PathPoint tip = calibrated;
    tip.x += slot.x;
    tip.y += slot.y;
    tip.z += tool < ToolBoxTable::kFirstToolNumber ? slot.z : length;
    widen(xyz(workplane.map(tip)), &tool_min, &tool_max);
}

void CncProgram::addOwedToolComp(int N) {
    keepAction(std::make_unique<toolCompAction>(N, comp_side, tool_length, length_comp_off));
    comp_changed = false;
    length_comp_off = false;
}

// Under compensation the run stops the approach short of a path that starts where it ends.
void CncProgram::markApproachMoves(const PathPoint& first) {
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        if ((*it)->isToolComp()) {
            continue;
        }
        if (!(*it)->isMoveTo()) {
            return;
        }
        auto* move = static_cast<moveToAction*>(it->get());
        if (!sameLocation(move->loc, first)) {
            return;
        }
        move->trunc = true;
    }
}

int CncProgram::flushPath() {
    const int found = point_buffer.count;
    if (found < 2) {
        return found;
    }
    PathPoint* points = point_buffer.points.data();
    for (int i = 0; i < found; ++i) {
        widenExtents(points[i]);
    }
    const int lastN = points[found - 1].n;
    if (comp_changed) {
        addOwedToolComp(lastN);
    }
    int count = found;
    if (comp_side == 0) {
        reducePath(&count, points, currentPrefs()->filter_precision);
    } else {
        markApproachMoves(points[0]);
    }
    auto path = std::make_unique<movePathAction>(lastN, points, count);
    std::copy(pending_ev, pending_ev + 3, path->EV);
    total_length += path->progressLength();
    usage.held_points += count;
    keepAction(std::move(path));
    std::fill(pending_ev, pending_ev + 3, 0.0);
    points[0] = points[count - 1];
    point_buffer.count = 1;
    return found;
}
