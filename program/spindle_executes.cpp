// The executes of the spindle and tool switches, the inhibition modes and the operator's Z adjustment.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "program/action_context.h"
#include "program/machine_actions.h"

// Set while an execute is switching; a second caller returns false at once and leaves done as it
// was.
std::atomic<bool> g_spindle_action_busy{false};
std::atomic<bool> g_tool_action_busy{false};

// Target and applied correction go to rest together, so the two agree afterwards.
void resetAdjustmentOffsets(QorControl* controller) {
    controller->correctionTarget = restingPathPoint();
    controller->correctionApplied = restingPathPoint();
    controller->correctionPending = false;
}

int spindleIntensityRange(int channel) {
    return channel == 0 ? currentPrefs()->intensity_range : currentPrefs()->sp2_intensity_range;
}

bool spindleAction::execute(QorControl* controller, ActionContext* context) {
    if (g_spindle_action_busy.exchange(true)) {
        return false;
    }
    if (state) {
        controller->intensityChannels[controller->intensityChannel].spindleDefaultDirection = cw;
        // A speed of 0 or less leaves the intensity alone. Otherwise it is set as a share of the
        // channel's range, a speed equal to the range giving 1.
        if (speed > 0) {
            controller->setToolIntensity(speed / spindleIntensityRange(controller->intensityChannel));
        }
        controller->spindleOn();
    } else {
        controller->spindleOff(false);
    }
    context->spindle_on = state;
    context->spindle_cw = cw;
    done = true;
    g_spindle_action_busy = false;
    return controller->checkStop(controller->mustHome);
}

bool toolAction::execute(QorControl* controller, ActionContext* context) {
    if (g_tool_action_busy.exchange(true)) {
        return false;
    }
    // State 2 calls neither enableTool nor disableTool here, yet the context below counts the tool
    // as active.
    controller->toolPerPathMode = state == 2;
    if (state == 1) {
        controller->enableTool(false);
    } else if (state == 0) {
        controller->disableTool(false);
    }
    context->tool_active = state != 0;
    g_tool_action_busy = false;
    done = true;
    return controller->checkStop(controller->mustHome);
}

bool inhibitionModeAction::execute(QorControl* controller, ActionContext* context) {
    // A negative value leaves its mode as it is; 1 turns it on and 0 turns it off.
    if (dyn_vel >= 0) {
        controller->dynamicVelocityMode = dyn_vel == 1;
    }
    if (dyn_int >= 0) {
        controller->dynamicIntensityMode = dyn_int == 1;
    }
    if (pause_act >= 0) {
        controller->applyInhibitionMode(pause_act == 1);
    }
    if (clr_adj > 0) {
        resetAdjustmentOffsets(controller);
    }
    if (hold == 0 || hold == 1) {
        context->hold_mode = hold != 0;
    }
    done = true;
    return false;
}

bool adjustmentOffsetAction::execute(QorControl* controller, ActionContext*) {
    // With a spline interpolator an increment is not added: the offsets are cleared instead, even
    // without reset_offsets. Otherwise increments add up, so two of 0.1 raise the target by 0.2.
    if (reset_offsets || controller->splineInterpolator) {
        resetAdjustmentOffsets(controller);
    } else {
        controller->correctionTarget.z += z_incr;
        controller->correctionPending = true;
    }
    return passOver();
}
