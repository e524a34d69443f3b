// The stop itself: the stop test that every motion loop calls after each step or batch, the stop
// request, the count of stops and the date of the work in hand, the work marks' one door, and the
// small readiness checks around them.
//
// A stop is a flag any thread may set; the moving thread sees it at its next stop test, which with
// poll performs the stop (a controller reset, or on referenced UDP drives the drives, the tools and
// the spindle off, so the drives keep their reference) at every call while the flag stays set; a
// stop asked during a work that no stop test of it performed is performed as the work lets the machine
// go. Where it stopped is read from the axes' step counts, which only the moving thread may read while
// it steps: so that thread records the resume point of an emergency stop asked by another. A driver
// fault ends motion too and forces homing, but leaves the flag clear: the loops end while the fault is
// pending and the machine is free again once it is cleared.
#include "control/controller.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The resume kinds kept in the resume point's block number.
constexpr int kStoppedMoving = 1;
constexpr int kStoppedAtRest = 2;

// The referenced drives of this bus keep their positions when disabled, so a stop need not reset.
constexpr const char* kDrivesKeepReference = "QorBUS-UDP";

}  // namespace

bool QorControl::isAtRest() {
    if (!running) {
        return true;
    }
    if (currentSpeed > 0) {
        return false;
    }
    return paused || jogging;
}

void QorControl::recordResumePoint() {
    PathPoint position = restingPathPoint();
    getPosition(position);
    position.x += toolOffset.x;
    position.y += toolOffset.y;
    position.z += toolOffset.z;
    position.n = isAtRest() ? kStoppedAtRest : kStoppedMoving;
    resumePoint = position;
}

// A test that polls is the moving thread's (it may reset the machine): it publishes the view, so the
// window follows the moves that report no samples (homing, the drives' own moves) as they go.
bool QorControl::checkStop(bool poll) {
    if (poll) {
        publishView();
    }
    if (!initialised) {
        return true;
    }
    if (paused && interruptRequested && currentSpeed == 0) {
        return true;
    }
    if (stopRequested) {
        performStop(poll);
        return true;
    }
    if (!driver || !driver->pollError(poll)) {
        driveFaultSeen = false;
        return false;
    }
    driveFaultSeen = true;
    forceHoming();
    return true;
}

// The reset clears the alarm index; an error alarm must stay named until the operator resets. A test
// without poll records where the machine stopped but switches nothing, so the stop stays due for the
// work's end to perform.
void QorControl::performStop(bool poll) {
    const int alarm = alarmIndex;
    if (poll && !interruptRequested && driver) {
        if (std::strcmp(driver->getName(), kDrivesKeepReference) == 0 && drivesReferenced()) {
            driver->enableDrives(false);
            switchToolsOff();
            spindleOff(false);
        } else {
            reset();
        }
    }
    if (alarm >= 0 && alarm < kAlarms && alarms[alarm].generateError) {
        alarmIndex = alarm;
    }
    stopRequested = true;
    std::lock_guard<std::mutex> lock(stopLock);
    performDue = performDue && !poll;
    settleLocked();
    if (!mustHome) {
        recordResumePoint();
    }
}

void QorControl::forceHoming() {
    std::lock_guard<std::mutex> lock(stopLock);
    ++stopsRaised;
    if (!mustHome.exchange(true)) {
        recordResumePoint();
    }
}

bool QorControl::raiseStopLocked() {
    ++stopsRaised;
    stopRequested = true;
    return !mustHome.exchange(true);
}

void QorControl::raiseErrorStop() {
    std::lock_guard<std::mutex> lock(stopLock);
    raiseStopLocked();
}

void QorControl::raiseSettledStop() {
    std::lock_guard<std::mutex> lock(stopLock);
    if (raiseStopLocked()) {
        recordResumePoint();
    }
}

bool QorControl::workMarked() const {
    return running || homing || jogging || delaying;
}

bool QorControl::machineMoving() const {
    return workHolds > 0 || workMarked();
}

// Who records the resume point is decided under stopLock, against the works' starts and ends: a work
// still marked settles the stop when it ends; otherwise nothing moves until the record is made here.
bool QorControl::emergencyStop() {
    std::lock_guard<std::mutex> lock(stopLock);
    const bool forcedNow = raiseStopLocked();
    if (!machineMoving()) {
        if (forcedNow) {
            recordResumePoint();
        }
        return false;
    }
    resumePointDue = resumePointDue || forcedNow;
    emergencyRequested = true;
    performDue = true;
    return true;
}

void QorControl::settleEmergencyStop() {
    std::lock_guard<std::mutex> lock(stopLock);
    settleLocked();
}

void QorControl::settleLocked() {
    if (!emergencyRequested.exchange(false)) {
        return;
    }
    if (std::exchange(resumePointDue, false)) {
        recordResumePoint();
    }
    mustHome = true;  // a homing that ended after the request cleared it
}

uint64_t QorControl::stopsSoFar() {
    std::lock_guard<std::mutex> lock(stopLock);
    return stopsRaised;
}

uint64_t QorControl::stopsOfWork() {
    std::lock_guard<std::mutex> lock(stopLock);
    return machineMoving() ? workAccepted : stopsRaised;
}

void QorControl::backdateWork(uint64_t acceptedStops) {
    std::lock_guard<std::mutex> lock(stopLock);
    if (machineMoving()) {
        workAccepted = std::min(workAccepted, acceptedStops);
    }
}

void QorControl::acceptWorkLocked() {
    if (!machineMoving()) {
        workAccepted = stopsRaised;
    }
}

bool QorControl::clearUnlessStoppedSince(uint64_t since, std::atomic<bool>& flag) {
    std::lock_guard<std::mutex> lock(stopLock);
    if (stopsRaised != since) {
        return false;
    }
    flag = false;
    return true;
}

bool QorControl::vouchForPosition(uint64_t since) {
    return clearUnlessStoppedSince(since, mustHome);
}

bool QorControl::clearStopsBefore(uint64_t since) {
    return clearUnlessStoppedSince(since, stopRequested);
}

void QorControl::beginWork(WorkMark& mark) {
    std::unique_lock<std::mutex> lock(stopLock);
    acceptWorkLocked();
    mark.set(true, lock);
}

bool QorControl::tryBeginWork(WorkMark& mark) {
    std::unique_lock<std::mutex> lock(stopLock);
    if (mark) {
        return false;
    }
    acceptWorkLocked();
    mark.set(true, lock);
    return true;
}

void QorControl::endWork(WorkMark& mark) {
    letMachineGo(false, [&mark](const std::unique_lock<std::mutex>& stopHeld) { mark.set(false, stopHeld); });
}

// The last look for a missed stop and the letting go are one hold of stopLock (and of handOverLock, under
// which the last hand-over is made): a stop asked after that look finds the work gone, so none lands
// between them and is only settled. A stop found is performed with neither held, since its own steps
// take them: the spindle-off script, the dwells, the PLC cycle a script's jump polls and the view that
// cycle reads.
void QorControl::letMachineGo(bool handingOver, const LetGoStep& letGoStep) {
    workEnding();
    for (;;) {
        std::unique_lock<std::mutex> handOverHeld(handOverLock, std::defer_lock);
        if (handingOver) {
            handOverHeld.lock();
            handOver();
        }
        std::unique_lock<std::mutex> stopHeld(stopLock);
        if (!performDue || performingMissedStop) {
            settleLocked();
            letGoStep(stopHeld);
            return;
        }
        stopHeld.unlock();
        if (handOverHeld.owns_lock()) {
            handOverHeld.unlock();
        }
        performMissedStop();
    }
}

// performStop with poll clears what was due, so the caller's next look sees only a stop asked meanwhile.
void QorControl::performMissedStop() {
    performingMissedStop = true;
    performStop(true);
    performingMissedStop = false;
}

void QorControl::letGo(WorkMark& mark) {
    std::unique_lock<std::mutex> lock(stopLock);
    settleLocked();
    mark.set(false, lock);
}

bool QorControl::checkHardware() {
    if (running) {
        return hardwareOk;
    }
    return checkHardwareAtWork();
}

bool QorControl::checkHardwareAtWork() {
    if (!driver->checkHardware()) {
        mustHome = true;
        return false;
    }
    // Beside a work held but not yet marked running, a stop asked since its acceptance stays its own.
    const uint64_t stopsBefore = stopsOfWork();
    if (driver->resetPending()) {
        reset(stopsBefore);
    } else {
        clearStopsBefore(stopsBefore);
    }
    return true;
}

bool QorControl::checkHeadInput() {
    const ToolRecord& head = tools[0];
    return head.active && head.outputCount > 0 && driver->readOutput(unsigned(head.outputs[0]), true);
}
