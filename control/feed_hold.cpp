// The feed hold: the moving thread stands in this loop while the machine is paused, switching off
// what must not run while the operator attends to the machine (the tool, the spindle, listed
// outputs, the running lamp, optionally parking Z), and puts back what it switched off when the
// start input or another thread ends the pause. A stop ends the hold with nothing put back. Drives
// left to themselves (a program pause) are re-enabled or re-read first; otherwise they are kept
// from timing out during a long hold.
#include "control/feed_hold.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"

#include <cmath>

std::atomic<bool> g_pause_active{false};

namespace {

constexpr double kKeepAlivePeriodSeconds = 300;
constexpr double kHoldPollMs = 50;
// Outputs switched back on need this long before the work goes on.
constexpr double kOutputsSettleMs = 2000;

// The calling thread's HoldPassScope's pass; none.
thread_local void (*t_hold_pass)() = nullptr;

// What this hold switched off or moved, to put back at its end.
struct HoldState {
    bool toolOff = false;
    bool zParked = false;
    bool spindleRestart = false;
    bool outputsHeld = false;
    point3d parkedFrom;
};

bool inputReads(IBDriver& driver, int input, bool state) {
    const unsigned n = unsigned(input);
    return driver.readInput(n, nullptr) == state && driver.readInput(n, nullptr) == state;
}

// The start input ends the pause, the pause input starts one.
void readHoldInputs(QorControl& c) {
    if (c.paused) {
        if (c.startInput >= 0 && inputReads(*c.driver, c.startInput, c.startInputState)) {
            c.paused = false;
        }
    } else if (c.pauseInput >= 0 && inputReads(*c.driver, c.pauseInput, c.pauseInputState)) {
        c.paused = true;
    }
}

// A knife with an entry angle enters across its heading, so its entry shift follows C.
void recomputeEntryCorrection(QorControl& c) {
    const double angle = c.currentCAngle();
    c.entryCorrection = c.entryAngleOffset({std::cos(angle), std::sin(angle), 0}, c.currentTool);
}

point3d axisPosition(const QorControl& c) {
    const auto at = [&c](int i) { return double(c.axes[i]->position) * c.axes[i]->stepDistance; };
    return {at(kAxisX), at(kAxisY), at(kAxisZ)};
}

void switchToolOff(QorControl& c, HoldState& hold) {
    const ToolRecord& tool = c.tools[c.currentTool];
    if ((c.pauseDisablesTool || c.toolOffRequested) && !hold.toolOff && c.toolEnabled && !c.toolSwitching &&
        !c.toolOffPhase && (!c.scriptRunning || !tool.useToolScripts)) {
        if (tool.entryAngle != 0) {
            recomputeEntryCorrection(c);
        }
        c.disableTool(tool.entryAngle == 0);
        hold.toolOff = true;
    }
    c.toolOffRequested = false;
}

// Z goes up to its home height; the line move must not stand in the hold itself, so paused is
// lifted while it runs (the 6-D planner, used without the spline interpolator, would wait on it).
void parkZ(QorControl& c, HoldState& hold) {
    if (!c.pauseParksZ || hold.zParked || c.toolSwitching || c.scriptRunning) {
        return;
    }
    hold.parkedFrom = axisPosition(c);
    const point3d park{hold.parkedFrom.x, hold.parkedFrom.y,
                       currentPrefs() ? currentPrefs()->home_pos.z : hold.parkedFrom.z};
    const bool lifted = !c.splineInterpolator;
    if (lifted) {
        c.paused = false;
    }
    c.moveLine3D(park, c.maxManualSpeed / 2, false, 0);
    if (lifted) {
        c.paused = true;
    }
    hold.zParked = true;
}

void stopSpindle(QorControl& c, HoldState& hold) {
    const ToolRecord& tool = c.tools[c.currentTool];
    if (c.pauseStopsSpindle && !hold.spindleRestart && c.isSpindleOn() && !c.toolSwitching &&
        (!c.scriptRunning || !tool.useSpindleScripts)) {
        hold.spindleRestart = true;
        c.spindleOff(false);
    }
}

void switchOffWhilePaused(QorControl& c, HoldState& hold) {
    switchToolOff(c, hold);
    parkZ(c, hold);
    stopSpindle(c, hold);
    if (!hold.outputsHeld) {
        c.holdAuxOutputs(false);
        hold.outputsHeld = true;
    }
    if (c.runningOutputEnabled && c.driver->readOutput(unsigned(c.runningOutput), true)) {
        c.driver->writeOutput(unsigned(c.runningOutput), false);
    }
}

// False when drives left to themselves could not be taken back: then nothing else is put back.
bool putBack(QorControl& c, const HoldState& hold, bool drivesLeftOff) {
    if (drivesLeftOff && !(c.driver->isReady() ? c.readDrivePositions() : c.reenableDrives())) {
        return false;
    }
    if (hold.spindleRestart) {
        c.spindleOn();
    }
    if (hold.zParked) {
        c.moveLine3D(hold.parkedFrom, c.maxManualSpeed / 2, false, 0);
    }
    if (hold.toolOff) {
        const double entryAngle = c.tools[c.currentTool].entryAngle;
        if (entryAngle != 0) {
            recomputeEntryCorrection(c);
        }
        c.enableTool(entryAngle == 0);
    }
    if (hold.outputsHeld) {
        c.holdAuxOutputs(true);
    }
    return true;
}

}  // namespace

void QorControl::handlePause(bool drivesLeftOff) {
    if (simulation || g_pause_active.exchange(true)) {
        return;
    }
    const int64_t keptPausedTicks = pausedTicks;
    const int64_t period = int64_t(kKeepAlivePeriodSeconds * g_tsc_ticks_per_second);
    if (drivesLeftOff && driver->resetPending()) {
        drivesLeftOff = false;
    }
    pauseDrivesOff = drivesLeftOff;
    clock.yield();
    ticksMark = clock.now();
    int64_t keepAliveDeadline = ticksMark + period;
    HoldState hold;
    // Called where no pause is pending, the hold is left at once: only time paused counts as such.
    readHoldInputs(*this);
    while (paused) {
        switchOffWhilePaused(*this, hold);
        clock.yield();
        clock.sleep(kHoldPollMs);
        if (t_hold_pass) {
            t_hold_pass();
        }
        ticksNow = clock.now();
        pausedTicks = keptPausedTicks + (ticksNow - ticksMark);
        currentSpeed = 0;
        if (ticksNow > keepAliveDeadline && !drivesLeftOff) {
            keepAliveDeadline += period;
            keepDrivesAlive();
        }
        if (!paused || stopRequested || (!drivesLeftOff && checkStop(true))) {
            break;
        }
        readHoldInputs(*this);
    }
    if (pausedTicks != keptPausedTicks) {
        setRunning(running);
    }
    pauseDrivesOff = false;
    if (!checkStop(true)) {
        putBack(*this, hold, drivesLeftOff);
    }
    toolOffRequested = false;
    g_pause_active = false;
}

HoldPassScope::HoldPassScope(void (*pass)()) : previous_(t_hold_pass) {
    t_hold_pass = pass;
}

HoldPassScope::~HoldPassScope() {
    t_hold_pass = previous_;
}

// A stop keeps the held outputs off: the resume it cut short puts nothing back.
void QorControl::holdAuxOutputs(bool release) {
    bool switchedOn = false;
    for (int i = 0; i < kPauseOutputs && pauseOffOutputs[i] >= 0; ++i) {
        const unsigned n = unsigned(pauseOffOutputs[i]);
        if (!release) {
            pauseOffStates[i] = driver->readOutput(n, false);
            if (pauseOffStates[i]) {
                driver->writeOutput(n, false);
            }
        } else if (pauseOffStates[i] && !stopFlagged()) {
            writeWorkOutput(int(n), true);
            switchedOn = true;
        }
    }
    if (switchedOn) {
        delay(kOutputsSettleMs);
    }
}
