// The executes of the branches (jumps, loops, subroutines), the checkpoint, the program end, the
// operator pause and the request to load another program. A branch only names where the run goes
// (jump_target); the run loop carries the jump out.
#include "control/controller.h"
#include "drivers/modbus_driver.h"
#include "program/cnc_program.h"
#include "program/flow_actions.h"
#include "program/flow_control.h"

#include <climits>
#include <cmath>

subroutineAction* g_subroutine_stack[kSubroutineStackSize] = {};
int g_sim_jump_toggle = 0;
ActionContext g_checkpoint_context;
PendingProgramLoad g_pending_program_load;

namespace {

constexpr int kFirstFlagInput = 900;
constexpr int kFirstRegisterInput = QorControl::kFirstNumericRegister;
constexpr double kSimulatedPauseMs = 20;

// A register's value cut to an int; values no int holds saturate, NaN reads 0.
int registerValue(double value) {
    // NaN and the limits are tested before the cast, because converting a double that int cannot
    // hold is undefined. 3.9 gives 3 and -3.9 gives -3.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= double(INT_MAX)) {
        return INT_MAX;
    }
    return value <= double(INT_MIN) ? INT_MIN : int(value);
}

}  // namespace

unsigned char readDigitalInput(QorControl* controller, int n) {
    if (n >= 0 && n < kFirstFlagInput) {
        return controller->driver->readInput(unsigned(n), nullptr);
    }
    if (n >= kFirstFlagInput && n < kFirstFlagInput + QorControl::kPlcFlags) {
        // The input number is rebased to the array: 905 reads flag 5.
        return controller->plcFlags[n - kFirstFlagInput];
    }
    return 0;
}

int readNumericInput(QorControl* controller, int n) {
    if (n >= 0 && n < kFirstRegisterInput) {
        return controller->driver->readAnalogInput(unsigned(n));
    }
    if (n >= kFirstRegisterInput && n < kFirstRegisterInput + QorControl::kNumericRegisters) {
        return registerValue(controller->numericRegisters[n - kFirstRegisterInput]);
    }
    return 0;
}

void PendingProgramLoad::set(const ProgramLoadRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second request set before take() replaces the first.
    request_ = request;
}

std::optional<ProgramLoadRequest> PendingProgramLoad::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<ProgramLoadRequest> taken;
    // The swap empties request_ under the same lock that reads it, so a request is handed out
    // once.
    taken.swap(request_);
    return taken;
}

bool PendingProgramLoad::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_.has_value();
}

bool jumpAction::execute(QorControl* controller, ActionContext* context) {
    if (!target) {
        return passOver();
    }
    bool taken = false;
    if (controller->simulation) {
        // A simulated run sees both ways of a condition.
        taken = (sensor < 0 && bus_id < 0) || ++g_sim_jump_toggle % 2 == 0;
    } else {
        // Only a jump to its own or an earlier block polls the alarms here, such as a block that
        // waits for an input by jumping to itself.
        if (L_block_nr <= N) {
            controller->pollAlarms(false, true);
        }
        if (bus_id >= 0) {
            // With no bus driver the jump is not taken.
            if (IBModBUSInterface* bus = g_modbus_driver) {
                taken = analog >= 0 ? bus->readDirectRegister(bus_id, sensor) >= analog
                                    : (bus->readDirectInput(bus_id, sensor) > 0) == on_st;
            }
        } else if (sensor < 0) {
            taken = true;
        } else if (analog >= 0) {
            // With a threshold of 100, on_st true jumps at 100 and above, false at 99 and below.
            taken = (readNumericInput(controller, sensor) >= analog) == on_st;
        } else {
            taken = readDigitalInput(controller, sensor) == on_st;
        }
    }
    if (taken) {
        context->jump_target = target;
        context->jump_block = L_block_nr;
    }
    done = true;
    if (controller->simulation) {
        return controller->checkStop(false);
    }
    if (bus_id >= 0) {
        return false;
    }
    context->returning = false;
    return controller->checkStop(controller->mustHome);
}

bool loopAction::execute(QorControl* controller, ActionContext* context) {
    if (!target) {
        return passOver();
    }
    // The count goes up on arrival. With n_repeats 2 the first two arrivals jump back and the
    // third sets the count to 0 and goes on, so the blocks before it run three times. Zero or less
    // never jumps. Clearing the count lets an outer loop start this one afresh.
    if (++counter > n_repeats) {
        counter = 0;
    } else {
        context->jump_target = target;
    }
    controller->pollAlarms(false, true);
    context->returning = false;
    done = true;
    return controller->checkStop(controller->mustHome);
}

// A call beyond the stack's depth, or without a label, and a return without a call do nothing.
bool subroutineAction::execute(QorControl* controller, ActionContext* context) {
    if (call && g_subroutine_level < kSubroutineStackSize && target) {
        // The call itself is stored, not the block after it, and the level is tested first so that
        // the last slot used is 255.
        g_subroutine_stack[g_subroutine_level++] = this;
        context->returning = false;
        context->jump_target = target;
    } else if (!call && g_subroutine_level > 0) {
        // The return aims at the call action, so returning is what tells this arrival from a new
        // call.
        context->returning = true;
        context->jump_target = g_subroutine_stack[--g_subroutine_level];
    }
    done = true;
    return controller->checkStop(controller->mustHome);
}

bool checkpointAction::execute(QorControl*, ActionContext* context) {
    if (enabled) {
        // The context is copied because the run goes on changing the live one. The checkpoint is
        // kept as a pointer to this action, which must therefore live as long as
        // g_restart_checkpoint names it.
        g_checkpoint_context.copyFrom(*context);
        tcp_was_active = tcpChain() != nullptr;
        g_restart_checkpoint = this;
    } else {
        g_restart_checkpoint = nullptr;
    }
    return passOver();
}

bool abortAction::execute(QorControl* controller, ActionContext* context) {
    // A nested program's end leaves the tool, the head and the kinematics as they are for its
    // caller; only the outermost program shuts them down.
    if (!subprogram) {
        if (controller->currentTool > 0) {
            if (controller->toolEnabled) {
                controller->disableTool(false);
            }
            controller->spindleOff(false);
        }
        controller->headUp();
        context->disableTcp();
    }
    // This stands outside the test above, so a nested program can force the emergency stop too.
    if (force_emergency) {
        controller->emergencyStop();
    }
    done = true;
    return true;
}

bool pauseAction::execute(QorControl* controller, ActionContext*) {
    // A simulated run only waits briefly and leaves before paused is set, so it needs no operator.
    if (controller->simulation) {
        controller->delay(kSimulatedPauseMs);
        return false;
    }
    controller->paused = true;
    controller->handlePause(p1);
    done = true;
    return controller->checkStop(controller->mustHome);
}

bool loadProgramAction::execute(QorControl*, ActionContext*) {
    g_pending_program_load.set({filename, server_id, start});
    // True stops the run; the load itself is left to whoever calls take().
    return true;
}
