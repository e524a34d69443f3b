// The builders of moves, offsets, workplanes, tools and heads: each appends its action and leaves
// `curr` and the point buffer where the action will leave the machine when it runs.
#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "config/toolbox_current.h"
#include "geometry/angles.h"
#include "program/cnc_program.h"
#include "program/cnc_variables.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"

#include <cmath>

namespace {

double* sixAxes(PathPoint& p, int i) {
    double* axes[6] = {&p.x, &p.y, &p.z, &p.a, &p.b, &p.c};
    return axes[i];
}

void forgetXYZ(PathPoint& p) {
    p.x = p.y = p.z = NAN;
}

}  // namespace

void addAxes(PathPoint& target, const PathPoint& delta, double sign) {
    PathPoint d = delta;
    for (int i = 0; i < 6; ++i) {
        *sixAxes(target, i) += sign * *sixAxes(d, i);
    }
}

void CncProgram::addMoveTo(const PathPoint& p, double speed, bool skip_dh) {
    if (comp_changed) {
        addOwedToolComp(curr.n);
    }
    addAction<moveToAction>(applyAxisCalibration(p), speed, false, skip_dh);
    restartBuffer();
}

void CncProgram::addProbe(const PathPoint& p, int appr_in, int finetune_in) {
    addAction<probeAction>(applyAxisCalibration(p), appr_in, finetune_in);
    restartBuffer();
}

void CncProgram::addPositionOffset(const PathPoint& p) {
    PathPoint at = p;
    addAxes(at, base_offset);
    addAction<offsetAction>(at, 1, 0);
    curr = p;
    point_buffer.points[0] = curr;
}

void CncProgram::addOffsetReset() {
    PathPoint at;
    addAxes(at, base_offset);
    addAction<offsetAction>(at, 0, 0);
    point_buffer.points[0] = curr;
}

// `curr` stays the same machine position, expressed in the new work offset; a G92 shift ends here.
void CncProgram::selectWorkOffset(int index) {
    if (index < 0 || index >= kWorkOffsets) {
        return;
    }
    addAxes(curr, g92_shift);
    g92_shift = PathPoint{};
    addAxes(curr, work_offsets[work_offset_index]);
    work_offset_index = index;
    PathPoint entry = work_offsets[index];
    addAxes(entry, base_offset);
    addAction<offsetAction>(entry, 0, index);
    addAxes(curr, work_offsets[index], -1);
    point_buffer.points[0] = curr;
}

// `curr` stays the same machine position, expressed in the new frame.
void CncProgram::addWorkPlane(const point3d& origin, const point3d& offset, const point3d& xAxis,
                              const point3d& yAxis, const point3d& zAxis) {
    for (const point3d* p : {&origin, &offset, &xAxis, &yAxis, &zAxis}) {
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z)) {
            failRead(kCoordinateNotFinite);  // a frame of no numbers would map every point to none
            return;
        }
    }
    const WorkFrame frame(origin, offset, xAxis, yAxis, zAxis);
    addAction<workPlanAction>(frame);
    const PathPoint machine = workplane.map(curr);
    workplane = frame;
    const PathPoint inFrame = frame.inverseMap(machine);
    curr.x = inFrame.x;
    curr.y = inFrame.y;
    curr.z = inFrame.z;
    point_buffer.points[0] = curr;
}

// A warehouse tool changes the tool length and radius the program reads, and the change moves the
// head to where the program cannot know it.
void CncProgram::addSelectTool(int t) {
    addAction<selectToolAction>(t);
    if (!currentPrefs()->use_toolbox || !currentToolbox() || t < ToolBoxTable::kFirstToolNumber ||
        t > kLastWarehouseTool) {
        return;
    }
    const ToolBoxEntry& entry = currentToolbox()->entries[t - ToolBoxTable::kFirstToolNumber];
    vars[kToolLengthVar] = entry.comp_h;
    vars[kToolRadiusVar] = entry.comp_r;
    forgetPosition();
    if (entry.spindle_speed > 0) {
        curr.s = entry.spindle_speed;
        point_buffer.points[0].s = entry.spindle_speed;
    }
}

void CncProgram::addSpindleOn(bool cw) {
    addAction<spindleAction>(true, cw, curr.s);
}

void CncProgram::addSpindleOff() {
    addAction<spindleAction>(false, currentPrefs()->spindle_default_direction, 0.0);
}

void CncProgram::addMeasureTool(bool measure_radius) {
    addAction<measureToolAction>(measure_radius);
    forgetPosition();
}

void CncProgram::addMoveHome(int axis_nr) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    addAction<moveHomeAction>(axis_nr);
    const double home[6] = {prefs.home_pos.x,
                            prefs.home_pos.y,
                            prefs.home_pos.z,
                            prefs.a_home_angle * kRadiansPerDegree,
                            prefs.b_home_angle * kRadiansPerDegree,
                            prefs.c_home_angle * kRadiansPerDegree};
    for (int i = 0; i < 6; ++i) {
        if (axis_nr < 1 || axis_nr > 6 || axis_nr == i + 1) {
            *sixAxes(curr, i) = home[i];
        }
    }
}

// The twin axes of the second head take over; where they stand is not known here.
void CncProgram::addSelectHead(int head_nr) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    addAction<selectHeadAction>(head_nr);
    for (PathPoint* p : {&curr, &point_buffer.points[0]}) {
        if (prefs.enable_x2_axis) {
            p->x = NAN;
        }
        if (prefs.enable_y2_axis) {
            p->y = NAN;
        }
        if (prefs.enable_z2_axis) {
            p->z = NAN;
        }
        if (prefs.enable_c2_axis) {
            p->c = NAN;
        }
    }
}

void CncProgram::addKinematics(int mode, bool alt) {
    addAction<kinematicsAction>(mode, alt);
    forgetXYZ(curr);
    forgetXYZ(point_buffer.points[0]);
}
