// The executes of the actions that set outputs, wait for inputs, swap heads, dwell, change the work
// offset and the motion parameters, check an encoder and show messages.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "drivers/modbus_driver.h"
#include "platform/program_log.h"
#include "program/action_context.h"
#include "program/flow_control.h"
#include "program/machine_actions.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSpindleSpeedOutput = 500;
constexpr int kFirstRegisterOutput = QorControl::kFirstNumericRegister;
constexpr int kFirstFlagOutput = 900;
constexpr int kQueuedTicksBeforeOutput = 30;
// The value a Modbus single-coil write carries for on (FF00 in hex); off is 0, so a plain 1 would
// not do.
constexpr int kCoilOn = 65280;
constexpr double kTimeoutNoticeMs = 500;
constexpr int kMessageBufferSize = 1024;

// A register's value as a time in ms; registers beyond the sixteen read 0.
int registerAsInt(QorControl* controller, int var) {
    // Callers rule out a negative var first, as only the upper bound is checked here. Register 3
    // is read as numeric input 803.
    return var < QorControl::kNumericRegisters ? readNumericInput(controller, kFirstRegisterOutput + var) : 0;
}

// A coil asked on after a stop stays off, as the machine's own outputs do.
bool writeBusOutput(const QorControl* controller, const outputAction& action) {
    IBModBUSInterface* bus = g_modbus_driver;
    // With no bus, or in simulation, the write is skipped and the run goes on without an error.
    if (!bus || controller->simulation) {
        return false;
    }
    if (action.analog >= 0) {
        // An analog value of 0 is still a register write; only -1 makes the output digital.
        // Switching a coil off goes out even after a stop.
        bus->writeDirectRegister(action.bus_id, action.output, action.analog);
    } else if (!action.state || !controller->stopFlagged()) {
        bus->writeDirectCoil(action.bus_id, action.output, action.state ? kCoilOn : 0);
    }
    return false;
}

void writeLocalOutput(QorControl* controller, ActionContext* context, const outputAction& action) {
    // Motion queued earlier is waited for first, so the output does not switch far ahead of the
    // moves that precede it in the program.
    controller->waitMotionQueue(kQueuedTicksBeforeOutput);
    if (action.analog >= 0) {
        controller->driver->writeAnalogOutput(unsigned(action.output), action.analog);
        context->rememberAnalogOutput(action.output, action.analog);
        return;
    }
    // Met by a stop in its wait for the queue, an output asked on stays off.
    controller->writeWorkOutput(action.output, action.state);
    // A tool script's outputs belong to the tool, not to the program a restart replays.
    if (!controller->scriptRunning) {
        context->rememberDigitalOutput(action.output, action.state);
    }
}

// Above 0 replaces, below 0 takes the default, 0 keeps.
template <class T>
void chooseParam(T& current, T requested, T fallback) {
    if (requested > 0) {
        current = requested;
    } else if (requested < 0) {
        current = fallback;
    }
}

}  // namespace

bool outputAction::execute(QorControl* controller, ActionContext* context) {
    // This test comes before the number ranges because output is then an address on the slave: 500
    // there is a coil or register, not the spindle speed.
    if (bus_id >= 0) {
        done = true;
        return writeBusOutput(controller, *this);
    }
    if (output == kSpindleSpeedOutput) {
        // The cast keeps the fraction that integer division would lose: analog 50 in a range of
        // 200 gives 0.25.
        controller->setSpindleSpeed(double(analog) / currentPrefs()->intensity_range2);
    } else if (output >= kFirstFlagOutput) {
        // The ranges are tested from the highest down, so each needs only its lower bound to be
        // chosen. 905 sets flag 5; a number past the last flag changes nothing.
        if (output < kFirstFlagOutput + QorControl::kPlcFlags) {
            controller->plcFlags[output - kFirstFlagOutput] = state;
        }
    } else if (output >= kFirstRegisterOutput) {
        if (output < kFirstRegisterOutput + QorControl::kNumericRegisters) {
            controller->numericRegisters[output - kFirstRegisterOutput] = analog;
        }
    } else if (output >= 0) {
        writeLocalOutput(controller, context, *this);
    }
    done = true;
    return controller->checkStop(controller->mustHome);
}

bool waitEventAction::execute(QorControl* controller, ActionContext*) {
    // Read when the wait starts, so an earlier action can still set the register. The value
    // overwrites the field.
    if (var >= 0) {
        timeout = registerAsInt(controller, var);
    }
    // A wait for the start button uses neither state nor timeout.
    const bool met =
        input < 0 ? controller->waitStartButton() : controller->waitDigitalInput(input, state, timeout);
    done = true;
    // With the time taken from a register, running out of time is an expected outcome: no notice,
    // no error.
    if (var >= 0 || met) {
        return false;
    }
    char text[kMessageBufferSize];
    snprintf(text, sizeof text, "Timeout on line N%d waiting input %d = %d", N, input, int(state));
    fprintf(g_log_file, "%s\n", text);
    g_status_message.set(text);
    controller->delay(kTimeoutNoticeMs);
    // no_timeout_error changes only the result; the log line, the message and the pause come
    // either way.
    return !no_timeout_error;
}

bool selectHeadAction::execute(QorControl* controller, ActionContext* context) {
    // Any number but 2 means the first head. TCP goes off before the swap, and a head already
    // active is left alone with its TCP state.
    if (controller->isSecondHeadActive() != (head_nr == 2)) {
        context->disableTcp();
        controller->swapHeads();
    }
    context->head = head_nr;
    return passOver();
}

bool delayAction::execute(QorControl* controller, ActionContext*) {
    if (var >= 0) {
        delay = registerAsInt(controller, var);
    }
    controller->delay(delay);
    done = true;
    return controller->checkStop(controller->mustHome);
}

bool offsetAction::execute(QorControl* controller, ActionContext* context) {
    PathPoint machine;
    controller->getPosition(machine);
    const PathPoint p = context->completePoint(point, machine, true);
    if (ABS) {
        // An axis the program left at the lowest double keeps no offset.
        auto offsetOf = [](double position, double wanted) {
            // With the machine at 120 and 20 wanted, the offset is 100, so the current position
            // reads as 20.
            return wanted == -DBL_MAX ? 0 : position - wanted;
        };
        PathPoint offset = machine;
        offset.x = offsetOf(machine.x, p.x);
        offset.y = offsetOf(machine.y, p.y);
        offset.z = offsetOf(machine.z, p.z);
        offset.a = offsetOf(machine.a, p.a);
        offset.b = offsetOf(machine.b, p.b);
        offset.c = offsetOf(machine.c, p.c);
        offset.n = p.n;
        context->offset = offset;
    } else {
        context->offset = p;
    }
    context->coord_system = CSidx;
    return passOver();
}

bool motionParamsAction::execute(QorControl* controller, ActionContext*) {
    double working = 0, rapid = 0, radius = 0;
    int edge = 0, curve = 0;
    // The values in force are the starting point, so a parameter given as 0 is written back
    // unchanged.
    controller->getMotionParams(working, rapid, edge, curve, radius);
    // The template takes one type for all three arguments, hence the casts of the integer times.
    chooseParam(working, double(wacc), double(currentPrefs()->working_acc_time));
    chooseParam(rapid, double(racc), double(currentPrefs()->rapids_acc_time));
    chooseParam(edge, ep, currentPrefs()->edge_blend_precision);
    // Curve precision and blend radius displace each other unless both are given. cp 5 alone gives
    // curve 5, radius 0; bmr 2 alone gives curve 0, radius 2; together both stay. cp goes first,
    // since it clears the radius that bmr may then set.
    if (cp > 0) {
        curve = cp;
        radius = 0;
    } else if (cp < 0) {
        curve = currentPrefs()->curve_blend_precision;
    }
    if (bmr > 0) {
        radius = bmr;
        if (cp == 0) {
            curve = 0;
        }
    } else if (bmr < 0) {
        radius = currentPrefs()->curve_blend_max_radius;
    }
    controller->setMotionParams(working, rapid, edge, curve, radius);
    if (current_limit > 0) {
        controller->setAdaptiveFeedLimit(current_limit);
    }
    return passOver();
}

bool fbEncoderAction::execute(QorControl* controller, ActionContext*) {
    // Axes count from 1: 1 becomes 'A', 2 becomes 'B'.
    controller->checkFeedbackEncoder(char('A' - 1 + axis_nr));
    return passOver();
}

bool messageAction::execute(QorControl*, ActionContext*) {
    g_status_message.set(msg);
    return passOver();
}
