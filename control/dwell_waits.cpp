// Dwells and waits. They run in the moving thread and time themselves on the controller's clock:
// a long dwell sleeps in slices of just under 100 ms, keeping the alarm poll and the PLC's fast
// cycle going and ending at once on a stop; the end of every dwell is timed by spinning on the
// clock, because a sleep may overshoot by a scheduler tick. A simulation dwells in the Null
// Driver's simulated time only and its waits are met at once.
#include "control/controller.h"
#include "drivers/dummy_driver.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// A dwell of at least this long is sliced, each slice sleeping a little less than it counts.
constexpr double kSlicedFromMs = 300;
constexpr double kSliceSleepMs = 99;
constexpr double kSliceMs = 100;
// Shorter dwells sleep all but their last 5 ms (a fifth of the dwell at most) and spin the rest.
constexpr double kSleepFromMs = 20;
constexpr double kLongestSpinMs = 5;
constexpr double kInputPollMs = 5;
constexpr unsigned kFirstPlcFlagInput = 900;
constexpr unsigned kLastPlcFlagInput = 915;
// A machine keyboard is read only from this mode on.
constexpr int kKeyboardReadFrom = 2;
// Following errors are recorded while the queue drains, at these levels.
constexpr int kRecordedLevelTop = 220;
constexpr int kRecordedLevelStep = 10;

int64_t ticksIn(double milliseconds) {
    return int64_t(milliseconds * g_tsc_ticks_per_second / 1000);
}

void addSimulatedTime(QorControl& c, double milliseconds) {
    if (auto* simulated = dynamic_cast<IBDummyDriver*>(c.driver.get())) {
        simulated->simulatedTime += milliseconds;
    }
}

// A soft-PLC position correction is fed out by the dwells themselves when the planners that
// would carry it are idle.
bool correctionDue(const QorControl& c) {
    return !c.splineInterpolator && c.axes[kAxisZ]->enabled && c.correctionPending;
}

// Feeds the pending correction out through the output filter, one step per output, and counts the
// time it took off ms; false when an output failed and a stop is pending.
bool feedOutCorrection(QorControl& c, double& ms) {
    c.outputFiltered(-1, restingPathPoint());
    while (c.correctionPending) {
        if (!c.outputFiltered(c.workingAccTime, c.nextCorrectionStep()) && c.checkStop(true)) {
            return false;
        }
        ms -= 1;
    }
    c.outputFiltered(0, restingPathPoint());
    ms -= c.workingAccTime;
    return true;
}

// The input reads the state on two reads in a row.
bool inputReads(IBDriver& driver, int input, bool state) {
    const unsigned n = unsigned(input);
    return driver.readInput(n, nullptr) == state && driver.readInput(n, nullptr) == state;
}

// An input wait runs the full stop test once a slice, as a long dwell does: nothing else asks the bus
// for a fault beside the wait, and the remote status tells what this test saw. Between slices a fault
// the driver already holds ends the wait too.
bool faultEndsWait(QorControl& c, int64_t& nextFaultPoll) {
    const int64_t now = c.clock.now();
    if (now < nextFaultPoll) {
        return c.driver->pollError(false) && c.checkStop(true);
    }
    nextFaultPoll = now + ticksIn(kSliceMs);
    return c.checkStop(true);
}

thread_local const std::atomic<bool>* t_waitEnd = nullptr;

}  // namespace

WaitEndScope::WaitEndScope(const std::atomic<bool>& ended) : previous_(t_waitEnd) {
    t_waitEnd = &ended;
}

WaitEndScope::~WaitEndScope() {
    t_waitEnd = previous_;
}

bool waitEnded() {
    return t_waitEnd && *t_waitEnd;
}

void QorControl::delay(double ms) {
    if (ms <= 0) {
        return;
    }
    if (simulation) {
        addSimulatedTime(*this, ms);
        return;
    }
    beginWork(delaying);
    // What is left after the slices counts from the last one's end. Timed on a local: the controller's
    // tick fields are the motion's.
    int64_t sliceEnd = clock.now();
    while (ms >= kSlicedFromMs) {
        clock.sleep(kSliceSleepMs);
        sliceEnd = clock.now();
        ms -= kSliceMs;
        if (checkStop(true) || waitEnded()) {
            endWork(delaying);
            return;
        }
        handOver();  // an intensity asked for meanwhile is not kept back for a long dwell
        if (!correctionDue(*this)) {
            pollAlarms(true, true);
        } else if (!feedOutCorrection(*this, ms)) {
            endWork(delaying);
            return;
        }
    }
    if (ms >= 0) {
        const int64_t end = sliceEnd + ticksIn(ms);
        if (ms >= kSleepFromMs) {
            clock.sleep(std::floor(ms - std::min(kLongestSpinMs, ms / 5)));
        }
        while (clock.now() < end) {
        }
    }
    endWork(delaying);
}

void QorControl::dwellOscillating(const point3d& centre, double radius, double speed, double ms) {
    if (simulation) {
        addSimulatedTime(*this, ms);
        return;
    }
    const point3d corners[] = {{centre.x + radius, centre.y - radius, centre.z},
                               {centre.x + radius, centre.y + radius, centre.z},
                               {centre.x - radius, centre.y + radius, centre.z},
                               {centre.x - radius, centre.y - radius, centre.z}};
    const int64_t end = clock.now() + ticksIn(ms);
    moveLine3D(corners[0], speed, false, 0);
    for (int next = 1;; next = (next + 1) % int(std::size(corners))) {
        if (checkStop(true)) {
            return;
        }
        if (clock.now() >= end) {
            moveLine3D(centre, speed, false, 0);
            return;
        }
        moveLine3D(corners[next], speed, false, 0);
    }
}

bool QorControl::waitDigitalInput(int input, bool state, double timeoutMs) {
    if (simulation) {
        return true;
    }
    if (!driver) {
        return false;  // no input can be read, so none ever shows the state
    }
    if (!mustHome) {
        driver->flushMotion(true);
        waitMotionQueue(0);
    }
    const int64_t deadline = clock.now() + ticksIn(timeoutMs);
    int64_t nextFaultPoll = clock.now();
    const unsigned n = unsigned(input);
    for (;;) {
        const bool met = n >= kFirstPlcFlagInput && n <= kLastPlcFlagInput
                             ? plcFlags[n - kFirstPlcFlagInput] == state
                             : inputReads(*driver, input, state);
        if (met) {
            return true;
        }
        if (stopRequested || waitEnded() || faultEndsWait(*this, nextFaultPoll) || clock.now() > deadline) {
            return false;
        }
        if (correctionDue(*this)) {
            double unused = 0;
            if (!feedOutCorrection(*this, unused)) {
                return false;
            }
        } else {
            clock.sleep(kInputPollMs);
            pollAlarms(true, true);
        }
    }
}

bool QorControl::waitKey(char key, double timeoutMs) {
    if (!driver || driver->keyboardMode() < kKeyboardReadFrom) {
        return true;
    }
    const int code = driver->keyCode(key);
    const int64_t deadline = clock.now() + ticksIn(timeoutMs);
    for (;;) {
        if (checkStop(true) || waitEnded()) {
            return false;
        }
        if (driver->readKey() == code) {
            return true;
        }
        if (clock.now() > deadline) {
            return false;
        }
    }
}

// The press must be released before the program goes on, so one press never starts two things.
bool QorControl::waitStartButton() {
    if (simulation) {
        return true;
    }
    if (!mustHome) {
        driver->flushMotion(true);
        waitMotionQueue(0);
    }
    for (bool pressed = false;;) {
        const int input = startInput;
        if (input < 0) {
            return true;
        }
        if (!pressed) {
            pressed = inputReads(*driver, input, startInputState);
        } else if (driver->readInput(unsigned(input), nullptr) != startInputState) {
            return true;
        }
        if (checkStop(true)) {
            return false;
        }
        clock.yield();
    }
}

bool QorControl::waitMotionQueue(int ticks) {
    if (driver && isRecording()) {
        for (int level = kRecordedLevelTop; level > 0; level -= kRecordedLevelStep) {
            driver->waitQueueLevel(level);
            recordFollowingError();
        }
    }
    return !driver || driver->waitQueueLevel(ticks);
}
