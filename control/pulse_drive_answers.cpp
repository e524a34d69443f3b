// The pulse controller has no drives of its own to read, probe, supervise or record: its answers to
// the bus-drive operations are the neutral ones, and nothing moves.
#include "control/controller.h"
#include "platform/program_log.h"

bool QorControl::driveMoveTo(const point3d*, point3d*, double, int, int) {
    return false;
}

bool QorControl::driveMoveAxis(char, double, double*, double, int, int, bool) {
    return false;
}

bool QorControl::driveMoveAxes(const PathPoint*, double, int) {
    return false;
}

bool QorControl::readDrivePositions() {
    return false;
}

bool QorControl::drivesReferenced() {
    return false;
}

bool QorControl::checkGantryAlignment() {
    return true;
}

bool QorControl::reenableDrives() {
    fputs("Cannot reenable drives - pulse driver\n", g_log_file);
    return false;
}

void QorControl::keepDrivesAlive() {}

void QorControl::recordFollowingError() {}

bool QorControl::isRecording() {
    return false;
}

int QorControl::recordedCount() {
    return 0;
}

void QorControl::clearRecording() {}

const point3d* QorControl::recordedPositions() {
    return nullptr;
}
