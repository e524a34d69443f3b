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

// The state that a reset clears; the driver is reset too, nothing is switched or moved.
void QorControl::reset() {
    if (driver) {
        driver->reset();
    }
    for (std::atomic<bool>* flag :
         {&paused, &pauseDrivesOff, &interruptRequested, &toolSwitching, &toolOffRequested, &delaying,
          &stopRequested, &manualStopRequested, &homing, &driveMoveActive, &slowJog, &jogging}) {
        *flag = false;
    }
    alarmIndex = -1;
    outsideLimits = false;
    plcAxisRequest = {'1', -1, 0.001, -1, -1};
    jogRotationStep = 1.0;
    toolOffset = {};
    cOffset = 0;
    toolTangentialOffset = 0;
    toolNormalOffset = 0;
    entryCorrection = {};
    radialAdjustment = 0;
    correctionTarget = restingPathPoint();
    correctionApplied = restingPathPoint();
    correctionPending = false;
    currentTool = 0;
    intensityChannel = 0;
    intensity2Channel = 0;
    toolEnabled = false;
    blockNumber = 0;
    cyclesSinceAlarmPoll = 0;
    for (std::atomic<bool>& flag : plcFlags) {
        flag = false;
    }
    std::fill(std::begin(numericRegisters), std::end(numericRegisters), 0.0);
}

// running, and the machine-running output written when no stop or fault is pending.
void QorControl::setRunning(bool on) {
    running = on;
    if (stopRequested || driver->pollError(false) || !runningOutputEnabled) {
        return;
    }
    driver->writeOutput(unsigned(runningOutput), on);
    if (on) {
        delay(runningOutputDelay);
    }
}

bool QorControl::runToolScript(int mode, int value) {
    toolScriptCalls.push_back({mode, value});
    return true;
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
