// Operations that stand in until they are built: each does the least its callers rely on (no motion,
// neutral answers) and moves to a file of its own, whole, when its turn comes.
#include "control/controller_feed.h"
#include "drivers/dummy_driver.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The pulse controller.

void QorControl::recordFollowingError() {}

void QorControl::keepDrivesAlive() {}

bool QorControl::reenableDrives() {
    fputs("Cannot reenable drives - pulse driver\n", g_log_file);
    return false;
}

int QorControl::jog() {
    return 0;
}

bool QorControl::manualMotion() {
    return false;
}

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

bool QorControl::checkGantryAlignment() {
    return true;
}

bool QorControl::drivesReferenced() {
    return false;
}

// The bus-drive controller.

void QorControlFeed::recordFollowingError() {}

void QorControlFeed::keepDrivesAlive() {}

bool QorControlFeed::reenableDrives() {
    return false;
}

int QorControlFeed::jog() {
    return 0;
}

bool QorControlFeed::manualMotion() {
    return false;
}

bool QorControlFeed::driveMoveTo(const point3d*, point3d*, double, int, int) {
    return false;
}

bool QorControlFeed::driveMoveAxis(char, double, double*, double, int, int, bool) {
    return false;
}

bool QorControlFeed::driveMoveAxes(const PathPoint*, double, int) {
    return false;
}

bool QorControlFeed::readDrivePositions() {
    return false;
}

bool QorControlFeed::checkGantryAlignment() {
    return true;
}

bool QorControlFeed::drivesReferenced() {
    return false;
}
