// Executes that stand in until each action's own is built: the action counts as done and the run
// goes on. Each moves to its own file, whole, when its turn comes.
#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"

bool movePathAction::execute(QorControl*, ActionContext*) {
    return passOver();
}
