// The execute of the tool selection: a holder's tool, or a change through the tool warehouse.
#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/tool_changes.h"
#include "program/action_context.h"
#include "program/machine_actions.h"

namespace {

// Needs both preferences and a current table; otherwise changeTool hands the number straight to
// the controller.
bool warehouseChanges() {
    return currentPrefs()->use_toolbox && currentPrefs()->tool_changing && currentToolbox();
}

void quietTool(QorControl* controller) {
    if (controller->currentTool <= 0) {
        return;
    }
    if (controller->toolEnabled) {
        controller->disableTool(false);
    }
    if (controller->isSpindleOn()) {
        controller->spindleOff(false);
    }
}

// false when the warehouse could not change or unload the tool.
bool changeTool(QorControl* controller, int tool) {
    // After a successful unload the code still goes on to controller->selectTool(0) below.
    if (tool == 0 && warehouseChanges() && !unloadTool(*currentToolbox(), controller, -1)) {
        return false;
    }
    // Warehouse entries count from 0, so kFirstWarehouseTool itself means entry 0.
    if (tool >= kFirstWarehouseTool && warehouseChanges()) {
        return selectTool(*currentToolbox(), controller, tool - kFirstWarehouseTool);
    }
    controller->selectTool(tool < 0 ? 0 : tool, false);
    return true;
}

}  // namespace

bool selectToolAction::execute(QorControl* controller, ActionContext* context) {
    quietTool(controller);
    context->disableTcp();
    context->tool_length = 0;
    context->tool_radius = 0;
    context->tool_comp = false;
    const int channel = controller->intensityChannel;
    resetAdjustmentOffsets(controller);
    // On failure the context keeps its old tool and position, but its length, radius and
    // compensation are already cleared.
    if (!changeTool(controller, tool)) {
        return true;
    }
    // The intensity is a share of the channel's own range, so a new channel needs it worked out
    // again: 12000 on a range of 24000 gives 0.5.
    if (controller->intensityChannel != channel) {
        controller->setToolIntensity(context->intensity /
                                     spindleIntensityRange(controller->intensityChannel));
    }
    // The state is read back from the controller, since quietTool and the change may have altered
    // it.
    controller->getPosition(context->curr_pos);
    context->selected_tool = controller->currentTool;
    context->spindle_on = controller->isSpindleOn();
    context->spindle_cw = controller->intensityChannels[controller->intensityChannel].spindleDefaultDirection;
    context->tool_active = controller->toolEnabled;
    return passOver();
}
