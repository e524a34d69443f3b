// Executes that stand in until each action's own is built: the action counts as done and the run
// goes on. Each moves to its own file, whole, when its turn comes.
#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"

bool movePathAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool moveToAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool probeAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool moveHomeAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool measureToolAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool outputAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool waitEventAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool spindleAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool toolAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool selectToolAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool selectHeadAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool delayAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool offsetAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool toolCompAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool workPlanAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool kinematicsAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool motionParamsAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool fbEncoderAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool adjustmentOffsetAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool inhibitionModeAction::execute(QorControl*, ActionContext*) {
    return passOver();
}

bool messageAction::execute(QorControl*, ActionContext*) {
    return passOver();
}
