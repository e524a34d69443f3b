// Changing the current tool: the old tool and its spindle off and Z lifted, forced A/B angles undone,
// the second head swapped in or out, the new tool's offsets taken, its C axis positioned or
// referenced, its spindle channel selected and, when asked, its spindle started. Stop and start
// delays of the two spindles overlap: one delay of the larger follows both switches.
//
// Tools 1 to 5 are the tools, tool 0 the bare head; any other number selects tool 0, so no number
// reaches outside the tool table. Heights mm, speeds mm/s, delays ms.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/tool_script_mode.h"

#include <algorithm>
#include <cmath>

namespace {

double axisValue(const QorControl& c, ControlAxisIndex index) {
    const QorControlAxis& axis = *c.axes[index];
    return double(axis.position) * axis.stepDistance;
}

point3d homePosition() {
    return currentPrefs() ? currentPrefs()->home_pos : point3d{};
}

bool abEnabled(const QorControl& c) {
    return c.axes[kAxisA]->enabled || c.axes[kAxisB]->enabled;
}

// A and B to the given angles where the head stands, without the spline interpolator.
void moveAB(QorControl& c, double a, double b) {
    PathPoint p = restingPathPoint();
    c.getPosition(p);
    p.a = a;
    p.b = b;
    p.f = kFastestFeed;
    const bool spline = c.splineInterpolator;
    c.splineInterpolator = false;
    c.moveToPoint(p, kFastestFeed);
    c.splineInterpolator = spline;
}

// A tool switched by scripts has no lift of its own: the head goes up to its up height first.
void liftScriptTool(QorControl& c, const ToolRecord& old) {
    const double home = homePosition().z;
    const double z = axisValue(c, kAxisZ) - c.toolOffset.z;
    if (std::fabs(z - home) > std::fabs(old.upZ - home)) {
        c.moveTo({axisValue(c, kAxisX) - c.toolOffset.x, axisValue(c, kAxisY) - c.toolOffset.y, old.upZ},
                 kFastestFeed);
    }
}

// The old tool and its spindle off; answers the spindle's stop delay.
double switchOldToolOff(QorControl& c, ToolRecord& old, const ToolRecord& next, int n) {
    const bool outputOn =
        old.active && old.outputCount > 0 && c.driver->readOutput(unsigned(old.outputs[0]), true);
    if (c.toolEnabled || outputOn) {
        c.disableTool(false);
    }
    double stopDelay = 0;
    if (old.hasStart) {
        if (old.useSpindleScripts) {
            c.runToolScript(kScriptSpindleOff, n);
        } else if (old.active) {
            c.writeWorkOutput(old.startOutput, false);
            stopDelay = old.stopDelay;
        }
    }
    if (old.forceAB && abEnabled(c) && !next.forceAB) {
        moveAB(c, 0, 0);
    }
    return stopDelay;
}

void swapHeadsFor(QorControl& c, int o, const ToolRecord& old, int n, const ToolRecord& next) {
    if (o > 0 && old.secondHeadOnly && c.isSecondHeadActive()) {
        c.swapHeads();
    }
    if (o > 0 && old.bothHeads && c.isTwoHeadsMode()) {
        c.setTwoHeadsMode(false);
    }
    c.currentTool = n;
    if (n > 0 && next.secondHeadOnly && !c.isSecondHeadActive()) {
        c.swapHeads();
    }
    if (next.bothHeads && !c.isTwoHeadsMode()) {
        c.setTwoHeadsMode(true);
    }
}

// A tangential tool's C turns with its symmetry; a C with a range that the offset change would leave
// outside its limits is brought back first.
void setUpCAxis(QorControl& c, const ToolRecord& next) {
    auto& axis = static_cast<QorControlOrientationAxis&>(*c.axes[kAxisC]);
    if (!axis.enabled) {
        return;
    }
    if (!next.tangential) {
        c.positionCAxis(0, nullptr);
        return;
    }
    if (axis.setSymmetric(next.symmetric)) {
        c.referenceCAxis(true);
        return;
    }
    const double angle = double(axis.position) * axis.stepDistance - c.cOffset;
    if (axis.range != 0 && (angle < axis.minLimit || angle > axis.maxLimit)) {
        c.cOffset = 0;
        c.positionCAxis(next.cOffset, nullptr);
        c.cOffset = next.cOffset;
    }
}

// From another tool, the new one comes down no further than its own up height.
void lowerToNewTool(QorControl& c, const ToolRecord& next) {
    c.pollAlarms(false, true);
    const double z = c.clampZ(next.upZ + next.materialThickness) + c.toolOffset.z;
    const double home = homePosition().z;
    if (std::fabs(axisValue(c, kAxisZ) - home) > std::fabs(z - home)) {
        c.moveLine3D({axisValue(c, kAxisX), axisValue(c, kAxisY), z}, next.downSpeed, false, 0);
    }
    c.handlePause(false);
}

// Answers the spindle's start delay, 0 when none is waited for.
double startNewSpindle(QorControl& c, const ToolRecord& next) {
    if (next.useSpindleScripts) {
        c.runToolScript(kScriptSpindleOn, 0);
        return 0;
    }
    const IntensityChannel& channel = c.intensityChannels[c.intensityChannel];
    if (channel.spindleDirectionOutput >= 0) {
        c.writeWorkOutput(channel.spindleDirectionOutput,
                          channel.spindleDefaultDirection == channel.spindleDirectionCwState);
    }
    if (next.active) {
        c.writeWorkOutput(next.startOutput, true);
    }
    return next.startDelay;
}

// Answers the spindle's start delay.
double takeNewTool(QorControl& c, int o, ToolRecord& next, bool startSpindle) {
    next.spindleScriptOn = false;
    if (c.autoToolZ && next.forceAB && abEnabled(c)) {
        moveAB(c, next.forceA, next.forceB);
    }
    c.tangentialTool = next.tangential;
    c.applyToolOffsets(false);
    setUpCAxis(c, next);
    if (next.intensity >= 0) {
        c.setToolIntensity(next.intensity);
    }
    double startDelay = 0;
    if (c.autoToolZ) {
        if (o != 0 && next.useZ) {
            lowerToNewTool(c, next);
        }
        if (next.hasStart && startSpindle) {
            startDelay = startNewSpindle(c, next);
        }
    }
    c.intensityChannels[c.intensityChannel].currentLimit = next.currentLimit;
    if (next.tangential && c.axes[kAxisC]->enabled && c.cResetHomeOnToolChange) {
        c.referenceCAxis(true);
    }
    return startDelay;
}

void clearCorrection(QorControl& c) {
    c.correctionTarget = restingPathPoint();
    c.correctionApplied = restingPathPoint();
    c.correctionPending = false;
}

}  // namespace

void QorControl::selectTool(int n, bool startSpindle) {
    if (n < 0 || n >= kTools) {
        n = 0;
    }
    // The tool a stop switched off but left selected is taken again as from the bare head, so it comes
    // back on; selecting the current tool otherwise changes nothing.
    const bool switchedOff = n > 0 && stopSwitchedToolsOff;
    if (n == currentTool && !switchedOff) {
        return;
    }
    stopSwitchedToolsOff = false;
    const int o = n == currentTool ? 0 : currentTool;
    ToolRecord& old = tools[o];
    ToolRecord& next = tools[n];
    if (o > 0 && old.useToolScripts && old.useZ) {
        liftScriptTool(*this, old);
    }
    clearCorrection(*this);
    double e = 0;
    if (autoToolZ && o > 0) {
        e = switchOldToolOff(*this, old, next, n);
    }
    if (n > 0) {
        updateVacuumZones({axisValue(*this, kAxisX) - toolOffset.x, axisValue(*this, kAxisY) - toolOffset.y,
                           axisValue(*this, kAxisZ) - toolOffset.z});
    }
    if (pauseOnToolChange && n > 0 && o > 0) {
        paused = true;
        handlePause(false);
    }
    swapHeadsFor(*this, o, old, n, next);
    selectIntensityChannel(n > 0 ? next.spindleNumber : 0);
    selectSpindleSpeedChannel(0);
    if (n == 0) {
        tangentialTool = tools[0].tangential;
        applyToolOffsets(true);
        zPressureRange = 0;
    } else {
        e = std::max(e, takeNewTool(*this, o, next, startSpindle));
    }
    if (e > 0) {
        delay(e);
    }
    if (!autoToolZ) {
        return;
    }
    if (n > 0 && startSpindle && next.hasStart && !next.useSpindleScripts && next.active) {
        writeWorkOutput(next.startOutput, true);
    }
    if (next.useZ) {
        const bool liftAbove = next.upZ + next.materialThickness > next.approachZ + next.materialThickness;
        zPressureRange = liftAbove ? -next.zPressureRange : next.zPressureRange;
    }
}

void QorControl::applyToolOffsets(bool force) {
    if (!autoToolOffsets && !autoToolZ && !force) {
        return;
    }
    if (currentTool == 0) {
        toolOffset = {};
        cOffset = 0;
        toolTangentialOffset = 0;
        toolNormalOffset = 0;
        return;
    }
    const ToolRecord& t = tools[currentTool];
    toolOffset = t.offset;
    cOffset = t.cOffset;
    toolTangentialOffset = t.tangentialOffset;
    toolNormalOffset = t.normalOffset;
}

void QorControl::referenceCAxis(bool home) {
    QorControlAxis* axis = axes[kAxisC];
    if (home) {
        homeAxis(axis, true);
    } else {
        positionCAxis(double(axis->homeSteps) * axis->stepDistance, nullptr);
    }
}
