// The run loop: the actions in order, the jumps the branches ask for, and the normal end that
// brings the context back home. A stop leaves the done marks and the context as they are, so the
// next run resumes there.
//
// Jumps mark what they pass over: a forward jump marks the actions up to its label done (a later
// restart passes them over); the target and the done actions after it are reset, so a backward jump
// runs them again. Block numbers are compared as unsigned numbers there, so an unset jump block (-1)
// counts as the largest block.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "program/cnc_program.h"
#include "program/flow_control.h"

#include <algorithm>
#include <cmath>

bool samePosition6D(const PathPoint& a, const PathPoint& b) {
    const double first[6] = {a.x, a.y, a.z, a.a, a.b, a.c};
    const double second[6] = {b.x, b.y, b.z, b.a, b.b, b.c};
    for (int i = 0; i < 6; ++i) {
        const bool bothUnset = std::isnan(first[i]) && std::isnan(second[i]);
        if (!bothUnset && first[i] != second[i]) {
            return false;
        }
    }
    return true;
}

bool CncProgram::run(QorControl* controller) {
    const std::vector<CtrlAction*> list = [this] {
        std::vector<CtrlAction*> copy;
        for (const auto& action : actions) {
            copy.push_back(action.get());
        }
        return copy;
    }();
    if (list.empty()) {
        return true;
    }
    if (!startRun(controller, list)) {
        return false;
    }
    bool jumped = false;
    size_t index = 0;
    while (index < list.size()) {
        CtrlAction* action = list[index];
        if (!jumped) {
            context.jump_block = -1;
        }
        context.jump_target = nullptr;
        context.returning = false;
        if (!nested) {
            controller->pathLengthShown.limit(action->progressLength());
        }
        const bool doneBefore = action->done;
        if (!doneBefore && action->execute(controller, &context)) {
            if (!action->isAbort()) {
                return false;
            }
            break;
        }
        // The run's thread alone adds, and only what it carried out: the start counted what was done
        // before. A nested run's actions count within the action that runs it, whose end hands the
        // shown length off.
        const double length = doneBefore ? 0 : action->progressLength();
        if (nested) {
            progress = progress + length;
        } else {
            controller->pathLengthShown.handOff([this, length] { progress = progress + length; });
        }
        if (stop_request) {
            return false;
        }
        jumped = context.jump_target != nullptr;
        index = jumped ? followJump(list, index) : index + 1;
    }
    endRun(controller);
    return true;
}

size_t CncProgram::followJump(const std::vector<CtrlAction*>& list, size_t index) {
    const unsigned below = unsigned(context.jump_block);
    const unsigned from = unsigned(context.block_nr);
    for (size_t k = index; k < list.size() && unsigned(list[k]->N) < below && unsigned(list[k]->N) >= from;
         ++k) {
        list[k]->done = true;
    }
    const auto found = std::find(list.begin(), list.end(), context.jump_target);
    if (found == list.end()) {
        return index + 1;
    }
    const size_t target = size_t(found - list.begin());
    (*found)->reset(false);
    for (size_t k = target + 1; k < list.size() && list[k]->done; ++k) {
        list[k]->reset(false);
    }
    if (from >= below) {
        context.block_nr = context.jump_block - 1;
    }
    if (!context.returning) {
        return target;
    }
    // A return: the call is done, the run goes on after it.
    list[target]->done = true;
    context.returning = false;
    return target + 1 < list.size() ? target + 1 : target;
}

void CncProgram::endRun(QorControl* controller) {
    if (controller->driver) {
        controller->driver->waitQueueLevel(0);
    }
    controller->toolPerPathMode = saved_tool_per_path;
    context.selected_tool = 0;
    context.tool_active = false;
    context.spindle_on = false;
    context.clearOutputStates();
    context.workplane = WorkFrame();
    if (!context.hold_mode) {
        context.curr_pos = homePathPoint();
    }
    forgetRestartState();
}
