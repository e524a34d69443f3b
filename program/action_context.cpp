/*
 * Turns program points into machine points, fills their unset axes from the machine position, and
 * publishes the process-wide workpiece frame and tool-head chains that this needs. toMachine fills
 * nothing in, so a point with unset (NaN) axes has to go through completePoint or completePoints
 * first. Both directions ask tcpChain whether the tool length belongs in Z or is already part of
 * the chain's tool point. The frame and chains are shared by all contexts, while offset, workplane
 * and tool length belong to one context and travel with copyFrom.
 */
#include "program/action_context.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "geometry/angles.h"

#include <cmath>

std::shared_ptr<const WorkFrame> g_workpiece_frame;
std::shared_ptr<DhChain> g_active_dh_chain;
std::shared_ptr<DhChain> g_saved_dh_chain;
// While true, tcpChain answers none although the active chain stays set, so clearing the flag
// brings TCP back with the same chain.
std::atomic<bool> g_kinematics_suspended{false};

namespace {

constexpr double kLimitMargin = 0.1;  // mm

}  // namespace

point3d toolPointAt(const DhChain& chain, const PathPoint& p, double toolLength) {
    return chain.toolPoint(xyz(p), p.c * kDegreesPerRadian, p.b * kDegreesPerRadian, p.a * kDegreesPerRadian,
                           toolLength);
}

// Only X, Y and Z are checked. With a high limit of 500, X 500.05 is still inside and 500.2 is
// outside. A NaN axis fails both comparisons and counts as inside, so complete the point first.
bool outsideSoftLimits(const PathPoint& p) {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    const point3d& low = prefs->limit_min;
    const point3d& high = prefs->limit_max;
    return p.x < low.x - kLimitMargin || p.y < low.y - kLimitMargin || p.z < low.z - kLimitMargin ||
           p.x > high.x + kLimitMargin || p.y > high.y + kLimitMargin || p.z > high.z + kLimitMargin;
}

std::shared_ptr<const WorkFrame> workpieceFrame() {
    return std::atomic_load(&g_workpiece_frame);
}

// A null frame takes the workpiece frame out, and toMachine then stops at the workplane.
void setWorkpieceFrame(std::shared_ptr<const WorkFrame> frame) {
    std::atomic_store(&g_workpiece_frame, std::move(frame));
}

std::shared_ptr<DhChain> activeDhChain() {
    return std::atomic_load(&g_active_dh_chain);
}

void setActiveDhChain(std::shared_ptr<DhChain> chain) {
    std::atomic_store(&g_active_dh_chain, std::move(chain));
}

// Hands out the saved chain itself, not a copy: a caller that makes it active has one object in
// both places until the next saveDhChain.
std::shared_ptr<DhChain> savedDhChain() {
    return std::atomic_load(&g_saved_dh_chain);
}

// Copies the chain object and not just the pointer, so later changes to the active chain leave the
// saved one as it was.
void saveDhChain() {
    std::shared_ptr<DhChain> active = activeDhChain();
    std::atomic_store(&g_saved_dh_chain, active ? std::make_shared<DhChain>(*active) : nullptr);
}

std::shared_ptr<DhChain> tcpChain() {
    return g_kinematics_suspended ? nullptr : activeDhChain();
}

ActionContext::ActionContext() = default;

// other must be a different context: the output states here are cleared before those of other are
// read.
void ActionContext::copyFrom(const ActionContext& other) {
    nested = other.nested;
    selected_tool = other.selected_tool;
    tool_active = other.tool_active;
    spindle_on = other.spindle_on;
    spindle_cw = other.spindle_cw;
    curr_pos = other.curr_pos;
    offset = other.offset;
    workplane = other.workplane;
    tool_radius = other.tool_radius;
    tool_length = other.tool_length;
    tool_comp = other.tool_comp;
    block_nr = other.block_nr.load();
    jump_target = nullptr;
    jump_block = -1;
    clearOutputStates();
    for (const OutputState& s : other.output_states) {
        if (s.analog == -1) {
            rememberDigitalOutput(s.output, s.state);
        } else {
            rememberAnalogOutput(s.output, s.analog);
        }
    }
    for (int i = 0; i < 3; ++i) {
        escape_vector[i] = other.escape_vector[i];
    }
    intensity = other.intensity;
    coord_system = other.coord_system;
    head = other.head;
    kinematics_switched = other.kinematics_switched;
    hold_mode = other.hold_mode;
    // Only the pointer is copied, so both contexts add to the same preview list.
    preview = other.preview;
}

// Keeps one entry per digital output, updated in place: output 3 set on and then off leaves a
// single entry with state false. An analog entry with the same number is left alone.
void ActionContext::rememberDigitalOutput(int output, bool state) {
    for (OutputState& s : output_states) {
        if (s.output == output && s.analog == -1) {
            s.state = state;
            return;
        }
    }
    output_states.push_back({output, state, -1});
}

// value must not be -1, which marks an entry as digital.
void ActionContext::rememberAnalogOutput(int output, int value) {
    for (OutputState& s : output_states) {
        if (s.output == output && s.analog != -1) {
            s.analog = value;
            return;
        }
    }
    output_states.push_back({output, false, value});
}

// Unset axes of a program point come from the machine position m, taken back through the workpiece
// frame (or the workplane) into program coordinates and less the work offset and tool length. With
// TCP the machine position is first moved to the tool point, which then already holds the length.
PathPoint ActionContext::completePoint(const PathPoint& p, const PathPoint& m, bool useTcp) const {
    PathPoint r = p;
    if (std::isnan(r.a)) {
        r.a = m.a - offset.a;
    }
    if (std::isnan(r.b)) {
        r.b = m.b - offset.b;
    }
    if (std::isnan(r.c)) {
        r.c = m.c - offset.c;
    }
    // With X, Y and Z all given, the chain and the frames are not needed.
    if (!std::isnan(r.x) && !std::isnan(r.y) && !std::isnan(r.z)) {
        return r;
    }
    PathPoint q = m;
    std::shared_ptr<DhChain> chain = useTcp ? tcpChain() : nullptr;
    if (chain) {
        const point3d tool = toolPointAt(*chain, m, tool_length);
        q.x += tool.x;
        q.y += tool.y;
        q.z += tool.z;
    }
    const std::shared_ptr<const WorkFrame> workpiece = nested ? nullptr : workpieceFrame();
    if (workpiece) {
        q = workpiece->inverseMap(workplane.map(q));
    } else {
        q = workplane.inverseMap(q);
    }
    if (std::isnan(r.x)) {
        r.x = q.x - offset.x;
    }
    if (std::isnan(r.y)) {
        r.y = q.y - offset.y;
    }
    if (std::isnan(r.z)) {
        // Without a chain, a Z of 100 in program axes with offset 20 and length 30 gives 50, and
        // toMachine adds the same 20 and 30 again.
        r.z = q.z - offset.z - (chain ? 0 : tool_length);
    }
    return r;
}

void ActionContext::completePoints(int count, PathPoint* points, const PathPoint& machine,
                                   bool useTcp) const {
    if (count <= 0) {
        return;
    }
    // Only the first point looks at the machine. If it is X10 Y2 once completed, a following point
    // with just Y5 becomes X10 Y5, and the one after that, with neither set, also X10 Y5. Going
    // forward in order matters, since each point copies from one already filled.
    points[0] = completePoint(points[0], machine, useTcp);
    for (int i = 1; i < count; ++i) {
        for (double PathPoint::*axis : kSixAxes) {
            if (std::isnan(points[i].*axis)) {
                points[i].*axis = points[i - 1].*axis;
            }
        }
    }
}

point3d ActionContext::mapPoint3(const point3d& p, const PathPoint& machine, bool useTcp) const {
    PathPoint full;
    full.x = p.x;
    full.y = p.y;
    full.z = p.z;
    // Set so that completePoint finds no unset angle; the angles are dropped from the result.
    full.a = machine.a;
    full.b = machine.b;
    full.c = machine.c;
    const PathPoint r = completePoint(full, machine, useTcp);
    return {r.x, r.y, r.z};
}

PathPoint ActionContext::toMachine(const PathPoint& p, const QorControl& controller) const {
    std::shared_ptr<DhChain> chain = tcpChain();
    PathPoint r = p;
    // The offset and length are added before the workplane is applied, so they follow the axes of
    // a tilted plane.
    r.x += offset.x;
    r.y += offset.y;
    r.z += offset.z + (chain ? 0 : tool_length);
    r.a += offset.a;
    r.b += offset.b;
    r.c += offset.c;
    r = workplane.map(r);
    const std::shared_ptr<const WorkFrame> workpiece = nested ? nullptr : workpieceFrame();
    if (workpiece) {
        r = workpiece->map(r);
    }
    // The tool point is worked out from the mapped r, because the chain needs machine angles. With
    // the spline interpolator the point stays a tool point, and the length has already been left
    // out of Z above.
    if (chain && !controller.splineInterpolator) {
        const point3d tool = toolPointAt(*chain, r, tool_length);
        r.x -= tool.x;
        r.y -= tool.y;
        r.z -= tool.z;
    }
    return r;
}

// Tests the active chain and not tcpChain, so a suspended chain is dropped too. With no chain set
// it returns early and keeps tool_length, which toMachine then still adds to Z. The saved chain is
// not touched.
void ActionContext::disableTcp() {
    if (!activeDhChain()) {
        return;
    }
    setActiveDhChain(nullptr);
    tool_length = 0;
    kinematics_switched = true;
}
