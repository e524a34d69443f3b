// The execute of TCP kinematics: the tool's chain switched on or off.
#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "platform/program_log.h"
#include "program/action_context.h"
#include "program/machine_actions.h"
#include "program/tool_kinematics.h"

#include <cstdio>

namespace {

// The warehouse entry in use when it sits on the controller's current tool, else -1.
int warehouseToolOnHead(const QorControl& controller) {
    if (!currentPrefs()->use_toolbox || !currentToolbox()) {
        return -1;
    }
    const int index = currentToolbox()->tool_in_use;
    if (!ToolBoxTable::isEntryIndex(index) ||
        currentToolbox()->entries[index].holder != controller.currentTool) {
        return -1;
    }
    return index;
}

// The chain of the warehouse tool on the head (its own file first, then the holder's), with the
// tool's radius and parameter as the R and P inputs; else the holder's. Logs the file it missed.
std::unique_ptr<DhChain> chainOfTool(const QorControl& controller, bool alt) {
    const int index = warehouseToolOnHead(controller);
    std::unique_ptr<DhChain> chain;
    if (index >= 0) {
        chain = loadToolKinematics(index + kFirstWarehouseTool, alt);
    }
    if (!chain) {
        chain = loadToolKinematics(controller.currentTool, alt);
    }
    if (!chain) {
        const int named = index >= 0 ? index + kFirstWarehouseTool : controller.currentTool;
        fprintf(g_log_file, "Failed to load kinematics matrix %stool%d.dh\n", alt ? "alt_" : "", named);
        return nullptr;
    }
    if (index >= 0) {
        chain->r_value = currentToolbox()->entries[index].comp_r;
        chain->p_value = currentToolbox()->entries[index].parameter;
    }
    return chain;
}

}  // namespace

bool kinematicsAction::execute(QorControl* controller, ActionContext* context) {
    context->disableTcp();
    if (mode != 0 && controller->currentTool > 0 && !controller->splineInterpolator) {
        std::unique_ptr<DhChain> chain = chainOfTool(*controller, alt);
        if (!chain) {
            g_status_message.set("Failed to load kinematics matrix");
            return true;
        }
        setActiveDhChain(std::move(chain));
        context->kinematics_switched = true;
        // The chain now carries the tool's length, so the controller's Z offset goes.
        controller->applyToolOffsets(true);
        context->tool_length = controller->toolOffset.z;
        context->tool_radius = 0;
        controller->toolOffset.z = 0;
    }
    saveDhChain();
    return passOver();
}
