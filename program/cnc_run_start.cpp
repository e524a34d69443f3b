// The start of a run: the nesting counters, the restart from a checkpoint, the tool and head, the
// approach back to where a stopped run left the work, and the outputs it had set.
//
// A restart approaches its point from safe height: straight down without TCP kinematics; with them
// along the tool's axis, first to twice the tool length above the point, so the tool never drags
// through the work. When the tool's axis cannot be known (no tool length, a chain that gives no
// direction, or an axis pointing up) the run refuses to restart and pauses.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "geometry/angles.h"
#include "geometry/point_math.h"
#include "platform/program_log.h"
#include "program/action_context.h"
#include "program/cnc_program.h"
#include "program/flow_actions.h"
#include "program/flow_control.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRestartDwellMs = 2500;  // lets a restarted spindle and tool come up to speed
constexpr double kTcpFailurePauseMs = 5000;
constexpr double kMinToolLength = 0.1;  // mm
const char kTcpApproachFailed[] =
    "Cannot calculate TCP Approach Vector\nPlease check DH Matrix and tool-length";

// The tool's axis at p points down into the work, so the approach can come along it.
bool tcpApproachPossible(const DhChain& chain, const PathPoint& p, double toolLength) {
    if (toolLength < kMinToolLength) {
        return false;
    }
    const point3d tip = toolPointAt(chain, p, toolLength);
    const point3d beyond = toolPointAt(chain, p, toolLength + 1);
    if (point_math::distance(tip, beyond) < kMinToolLength) {
        return false;
    }
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    double rise = beyond.z - tip.z;
    // On a machine whose Z counts downwards from home, down is the other sign.
    if (std::fabs(prefs.home_pos.z - prefs.limit_max.z) > std::fabs(prefs.home_pos.z - prefs.limit_min.z)) {
        rise = -rise;
    }
    if (rise >= -kMinToolLength) {
        fputs("TCP Approach vector points UP: Cannot restart\n", g_log_file);
        return false;
    }
    return true;
}

// To p along the tool's axis from the given distance above it: at safe height first over the
// target, otherwise through the midpoint when the machine stands too close to the target.
void tcpApproachMove(QorControl* controller, const DhChain& chain, const PathPoint& p, double length,
                     bool safeHeight) {
    const point3d offset = toolPointAt(chain, p, length);
    PathPoint target = p;
    target.x -= offset.x;
    target.y -= offset.y;
    target.z -= offset.z;
    if (safeHeight) {
        PathPoint above = target;
        above.z = currentPrefs()->home_pos.z;
        controller->moveToPoint(above, kFastestFeed);
    } else {
        PathPoint machine;
        controller->getPosition(machine);
        if (point_math::distance(xyz(machine), xyz(target)) < 0.95 * length) {
            PathPoint middle = target;
            middle.x = (machine.x + target.x) / 2;
            middle.y = (machine.y + target.y) / 2;
            middle.z = (machine.z + target.z) / 2;
            controller->moveToPoint(middle, kFastestFeed);
        }
    }
    controller->moveToPoint(target, kFastestFeed);
}

// The length of the actions a run before has done: a resumed run shows it from its start on, and
// the run adds only the actions it carries out.
double doneLength(const std::vector<CtrlAction*>& list) {
    double done = 0;
    for (const CtrlAction* action : list) {
        done += action->done ? action->progressLength() : 0;
    }
    return done;
}

void startSpindle(QorControl* controller, const ActionContext& context) {
    controller->intensityChannels[controller->intensityChannel].spindleDefaultDirection = context.spindle_cw;
    controller->spindleOn();
}

}  // namespace

bool CncProgram::startRun(QorControl* controller, const std::vector<CtrlAction*>& list) {
    context.nested = nested;
    context.downloaded = downloaded;
    if (!nested) {
        g_subprogram_level = 0;
        g_subroutine_level = 0;
        controller->applyInhibitionMode(true);
        context.dsn = -1;
    }
    saved_tool_per_path = controller->toolPerPathMode;
    controller->toolPerPathMode = false;
    if (!nested) {
        controller->resetJobTimer();
    }
    stop_request = false;
    if (!nested && g_restart_checkpoint) {
        restartFromCheckpoint(list);
    }
    progress = doneLength(list);
    takeToolAndHead(controller);
    const bool restarting = list.front()->done || list.front()->containsBlock(context.block_nr);
    if (!approachRestartPoint(controller, restarting)) {
        return false;
    }
    if (!currentPrefs()->cnc_restart_to_last_line) {
        context.block_nr = 0;
    }
    // Put back as the run's own output actions write them: one asked on after a stop stays off.
    for (const OutputState& output : context.output_states) {
        if (output.analog != -1) {
            controller->driver->writeAnalogOutput(unsigned(output.output), output.analog);
        } else {
            controller->writeWorkOutput(output.output, output.state);
        }
    }
    context.jump_target = nullptr;
    context.returning = false;
    std::fill(std::begin(context.escape_vector), std::end(context.escape_vector), 0.0);
    context.intensity = 0;
    if (list.front()->done || list.front()->containsBlock(context.block_nr)) {
        controller->delay(kRestartDwellMs);
    } else {
        context.workplane = WorkFrame();
    }
    if (context.tool_active) {
        controller->enableTool(false);
    }
    return true;
}

// The context saved at the checkpoint comes back; the checkpoint and the done actions after it run
// again, those before it stay done.
void CncProgram::restartFromCheckpoint(const std::vector<CtrlAction*>& list) {
    context.copyFrom(g_checkpoint_context);
    const auto found = std::find(list.begin(), list.end(), static_cast<CtrlAction*>(g_restart_checkpoint));
    if (found != list.end()) {
        (*found)->reset(false);
        for (auto it = found + 1; it != list.end() && (*it)->done; ++it) {
            (*it)->reset(false);
        }
    }
    if (tcpChain() && !g_restart_checkpoint->tcp_was_active) {
        context.disableTcp();
    }
}

void CncProgram::takeToolAndHead(QorControl* controller) {
    if (nested) {
        context.selected_tool = controller->currentTool;
        return;
    }
    if (controller->isSecondHeadActive() != (context.head == 2)) {
        controller->swapHeads();
    }
    controller->selectTool(context.selected_tool, false);
}

bool CncProgram::approachRestartPoint(QorControl* controller, bool restarting) {
    if (!restarting || samePosition6D(context.curr_pos, homePathPoint()) || context.hold_mode) {
        if (context.spindle_on) {
            startSpindle(controller, context);
        }
        return true;
    }
    // The safe height is counted from the tool's offsets, which a compensated program needs in force.
    if (context.tool_comp) {
        controller->applyToolOffsets(true);
    }
    const std::shared_ptr<DhChain> chain = tcpChain();
    if (!chain) {
        PathPoint above = context.curr_pos;
        above.z = currentPrefs()->home_pos.z - controller->toolOffset.z;
        controller->moveToPoint(above, kFastestFeed);
    } else if (!tcpApproachPossible(*chain, context.curr_pos, context.tool_length)) {
        g_status_message.set(kTcpApproachFailed);
        fprintf(g_log_file, "%s\n", kTcpApproachFailed);
        controller->paused = true;
        controller->delay(kTcpFailurePauseMs);
        return false;
    } else {
        controller->toolOffset.z = 0;
        tcpApproachMove(controller, *chain, context.curr_pos, 2 * context.tool_length, true);
    }
    if (context.spindle_on) {
        startSpindle(controller, context);
    }
    if (chain) {
        tcpApproachMove(controller, *chain, context.curr_pos, context.tool_length, false);
    } else {
        controller->moveToPoint(context.curr_pos, kFastestFeed);
    }
    return true;
}
