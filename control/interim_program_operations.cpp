// The operations of the program's actions that stand in until they are built: each does the least
// its callers rely on (no motion, neutral answers) and moves to a file of its own, whole, when its
// turn comes.
#include "control/controller.h"

void QorControl::selectTool(int tool, bool) {
    currentTool = tool;
}

void QorControl::swapHeads() {}

bool QorControl::isSecondHeadActive() {
    return false;
}

PathPoint& QorControl::getPosition(PathPoint& position) {
    const ControlAxisIndex order[6] = {kAxisX, kAxisY, kAxisZ, kAxisA, kAxisB, kAxisC};
    double value[6];
    for (int i = 0; i < 6; ++i) {
        const QorControlAxis* axis = axes[order[i]];
        value[i] = axis ? double(axis->position) * axis->stepDistance : 0;
    }
    position.x = value[0] - toolOffset.x;
    position.y = value[1] - toolOffset.y;
    position.z = value[2] - toolOffset.z;
    position.a = value[3];
    position.b = value[4];
    position.c = value[5] - cOffset;
    position.n = blockNumber;
    return position;
}

void QorControl::setCurrentPosition(bool mustHomeAfter, const PathPoint&) {
    mustHome = mustHomeAfter;
}
