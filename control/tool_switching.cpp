// Switching the current tool and the head on and off.
//
// A tool goes on in this order: its lead (a single-output tool may switch while its last ticks of
// motion are still queued), the descent to its approach height, its outputs in order each with its
// activation delay (the last one may wait for a ready input or dwell circling), the plunge to its
// working depth. It goes off with its outputs in reverse order, each with its delay, then the lift.
// A tool with an entry angle makes part of its entry shift (entryCorrection) during the approach and
// the rest during the plunge; the lift takes it back. Tool 0 is the head itself: it has no outputs of
// its own here, only its Z, unless headDown and headUp switch it.
//
// toolSwitching, toolOnPhase and toolOffPhase bracket the switching so that the feed hold and the
// soft-PLC can tell a switch in progress. Heights in mm, speeds mm/s, delays ms.
#include "config/table_top_grid.h"
#include "control/controller.h"
#include "control/tool_script_mode.h"
#include "geometry/point_math.h"

#include <algorithm>
#include <cmath>

using point_math::scaled;
using point_math::sum;

namespace {

constexpr double kNoRadius = 1e-6;
constexpr double kNoHeight = 1e-6;
constexpr double kShortDelayMs = 100;  // the most a shortened activation delay lasts
constexpr int kFirstRegisterInput = 800;
constexpr int kLastRegisterInput = 815;

// An anticipation delay (negative, ms) as ticks of queued motion; 0 for a delay of 0 or more.
int leadTicks(const QorControl& c, double anticipationMs) {
    if (anticipationMs >= 0 || !c.driver) {
        return 0;
    }
    return int(-c.driver->getTickRate() * anticipationMs / 1000);
}

int toolOnLead(const QorControl& c, const ToolRecord& t) {
    if (t.outputCount != 1) {
        return 0;
    }
    const int lead = leadTicks(c, t.onDelays[1]);
    return lead > t.onDelays[0] ? int(t.onDelays[0]) : lead;
}

int toolOffLead(const QorControl& c, const ToolRecord& t) {
    return t.outputCount == 1 ? leadTicks(c, t.offDelays[1]) : 0;
}

double axisPosition(const QorControl& c, ControlAxisIndex index) {
    const QorControlAxis& axis = *c.axes[index];
    return double(axis.position) * axis.stepDistance;
}

point3d currentXYZ(const QorControl& c) {
    return {axisPosition(c, kAxisX), axisPosition(c, kAxisY), axisPosition(c, kAxisZ)};
}

double tableCorrection(const QorControl& c, double x, double y) {
    return g_table_top_grid ? g_table_top_grid->zCorrection(x - c.toolOffset.x, y - c.toolOffset.y) : 0;
}

double approachHeight(const ToolRecord& t) {
    return t.approachZ + t.materialThickness;
}

// The share of the entry shift made on the way down to the approach height: the approach's part of
// the whole descent from the up height to the working depth.
double approachShare(const ToolRecord& t) {
    const double up = t.upZ + t.materialThickness;
    const double a = std::fabs(up - approachHeight(t));
    const double b = std::fabs(up - t.depthAt(1));
    return a > kNoHeight && b > kNoHeight ? a / b : 0;
}

void descend(QorControl& c, const ToolRecord& t) {
    point3d p = currentXYZ(c);
    if (t.entryAngle != 0) {
        const double r = approachShare(t);
        if (r != 0) {
            p.x -= c.entryCorrection.x * r;
            p.y -= c.entryCorrection.y * r;
            c.entryCorrection = scaled(c.entryCorrection, 1 - r);
        }
    }
    p.z = approachHeight(t) + c.toolOffset.z + tableCorrection(c, p.x, p.y);
    c.moveLine3D(p, t.approachSpeed, false, 0);
    c.toolOnPhase = true;
    if (t.approachDelay > 0) {
        c.delay(t.approachDelay);
    }
    c.handlePause(false);
}

void plunge(QorControl& c, const ToolRecord& t) {
    point3d p = currentXYZ(c);
    if (t.entryAngle != 0) {
        p.x -= c.entryCorrection.x;
        p.y -= c.entryCorrection.y;
    }
    p.z = t.depthAt(c.depthFactor) + c.toolOffset.z + tableCorrection(c, p.x, p.y);
    c.moveLine3D(p, t.downSpeed, false, 0);
    c.handlePause(false);
}

void lift(QorControl& c, const ToolRecord& t) {
    point3d p = currentXYZ(c);
    p.z = c.clampZ(t.upZ + t.materialThickness) + c.toolOffset.z;
    if (t.entryAngle != 0) {
        p = sum(p, c.entryCorrection);
    }
    c.moveLine3D(p, t.upSpeed, false, 0);
    c.handlePause(false);
}

// Where the tool circles while its activation delay runs: the head less the soft-PLC's correction.
point3d dwellCentre(const QorControl& c) {
    const point3d p = currentXYZ(c);
    const PathPoint& applied = c.correctionApplied;
    return {p.x - applied.x, p.y - applied.y, p.z - applied.z};
}

// The activation delay of a tool with several outputs; the last output's may wait for its ready
// input or circle instead.
void activationDelay(QorControl& c, const ToolRecord& t, int i, bool noDescent) {
    const double ms = t.onDelays[i];
    const bool last = i == t.outputCount - 1;
    if (last && t.readyInput >= 0 && !c.toolOutputsInhibited) {
        if (t.readyInput >= kFirstRegisterInput && t.readyInput <= kLastRegisterInput) {
            c.delay(0);
        } else {
            c.waitDigitalInput(t.readyInput, t.readyInputState, ms);
        }
    } else if (last && t.activateRadius > kNoRadius && !c.shortToolDelays) {
        if (noDescent) {
            c.delay(ms / 10);
        } else {
            c.dwellOscillating(dwellCentre(c), t.activateRadius, t.downSpeed, ms);
        }
    } else {
        c.delay(c.shortToolDelays ? std::min(ms, kShortDelayMs) : ms);
    }
}

void switchOutputsOn(QorControl& c, const ToolRecord& t, bool noDescent) {
    for (int i = 0; i < t.outputCount; ++i) {
        if (!c.toolOutputsInhibited) {
            c.writeWorkOutput(t.outputs[i], true);
        }
        activationDelay(c, t, i, noDescent);
    }
}

// A tool with one output (or none): the output is written again after the delay, so a bus that lost
// the first write still switches.
void switchSingleOutputOn(QorControl& c, const ToolRecord& t, bool noDescent) {
    const bool write = !c.toolOutputsInhibited && t.outputCount == 1;
    const double ms = t.onDelays[0];
    if (write) {
        c.writeWorkOutput(t.outputs[0], true);
    }
    if (t.readyInput >= 0 && !c.toolOutputsInhibited) {
        c.waitDigitalInput(t.readyInput, t.readyInputState, ms);
    } else if (t.activateRadius > kNoRadius) {
        if (noDescent || c.shortToolDelays) {
            c.delay(ms / 10);
        } else {
            c.dwellOscillating(dwellCentre(c), t.activateRadius, t.downSpeed, ms);
        }
    } else {
        c.delay(ms);
    }
    if (write) {
        c.writeWorkOutput(t.outputs[0], true);
    }
}

void switchOutputsOff(QorControl& c, const ToolRecord& t) {
    for (int i = t.outputCount - 1; i >= 0; --i) {
        c.writeWorkOutput(t.outputs[i], false);
        c.delay(t.offDelays[i]);
        c.writeWorkOutput(t.outputs[i], false);
    }
}

// In the order the tool switches off, with none of its delays.
void writeOutputsOff(QorControl& c, const ToolRecord& t) {
    for (int i = t.outputCount - 1; i >= 0; --i) {
        c.writeWorkOutput(t.outputs[i], false);
    }
}

void recordIfRecording(QorControl& c) {
    if (c.isRecording()) {
        c.recordFollowingError();
    }
}

// Tool 0's first output with its delay, written again after it.
void switchHeadOutput(QorControl& c, bool on, double ms) {
    const ToolRecord& head = c.tools[0];
    if (head.outputCount > 0) {
        c.writeWorkOutput(head.outputs[0], on);
    }
    c.delay(ms);
    if (head.outputCount > 0) {
        c.writeWorkOutput(head.outputs[0], on);
    }
}

void runHeadScript(QorControl& c, int mode) {
    const int tool = c.currentTool;
    c.currentTool = 0;
    c.runToolScript(mode, 0);
    c.currentTool = tool;
}

}  // namespace

void QorControl::writeWorkOutput(int output, bool on) {
    if (driver && !(on && stopFlagged())) {
        driver->writeOutput(unsigned(output), on);
    }
}

void QorControl::currentToolOutputsOff() {
    const ToolRecord& t = tools[currentTool];
    toolEnabled = false;
    if (currentTool > 0 && t.active) {
        writeOutputsOff(*this, t);
    }
}

void QorControl::headOutputOff() {
    const ToolRecord& head = tools[0];
    if (head.active && head.outputCount > 0) {
        writeWorkOutput(head.outputs[0], false);
    }
}

void QorControl::currentSpindleStartOff() {
    const ToolRecord& t = tools[currentTool];
    if (t.active && t.hasStart && !t.useSpindleScripts) {
        writeWorkOutput(t.startOutput, false);
    }
}

// A spindle script may be cut at its first step by the very stop that runs it, so the stop does not
// leave the script's spindle to it.
void QorControl::switchToolsOff() {
    for (ToolRecord& t : tools) {
        if (t.active) {
            writeOutputsOff(*this, t);
        }
        if (t.active && t.hasStart) {
            writeWorkOutput(t.startOutput, false);
        }
        t.spindleScriptOn = false;
    }
    for (const IntensityChannel& channel : intensityChannels) {
        if (channel.spindleDirectionOutput >= 0) {
            writeWorkOutput(channel.spindleDirectionOutput, false);
        }
    }
    toolEnabled = false;
    stopSwitchedToolsOff = true;
}

void QorControl::enableTool(bool noDescent) {
    const ToolRecord& t = tools[currentTool];
    if (t.useToolScripts) {
        toolOnPhase = true;
        runToolScript(kScriptToolOn, currentTool);
        toolEnabled = !stopFlagged();
        toolOnPhase = false;
        return;
    }
    toolEnabled = true;
    waitMotionQueue(toolOnLead(*this, t));
    toolOnTicks = clock.now();
    recordIfRecording(*this);
    toolSwitching = true;
    if (currentTool > 0 && t.active) {
        const bool moveZ = autoToolZ && t.useZ && !noDescent;
        if (moveZ) {
            descend(*this, t);
        }
        toolOnPhase = true;
        if (t.outputCount > 1) {
            switchOutputsOn(*this, t, noDescent);
        } else {
            switchSingleOutputOn(*this, t, noDescent);
        }
        if (moveZ && t.depthAt(1) != approachHeight(t)) {
            plunge(*this, t);
        }
        entryCorrection = {};
    }
    // A stop during the switching left the outputs off (or switched them off), so the tool is not on.
    toolEnabled = toolEnabled && !stopFlagged();
    toolSwitching = false;
    toolOnPhase = false;
    pollAlarms(false, true);
    recordIfRecording(*this);
    shortToolDelays = false;
}

void QorControl::disableTool(bool noLift) {
    ToolRecord& t = tools[currentTool];
    toolEnabled = false;
    if (t.useToolScripts) {
        toolOffPhase = true;
        runToolScript(kScriptToolOff, currentTool);
        toolOffPhase = false;
        return;
    }
    waitMotionQueue(toolOffLead(*this, t));
    recordIfRecording(*this);
    toolSwitching = true;
    if (currentTool > 0 && t.active) {
        toolOffPhase = true;
        switchOutputsOff(*this, t);
        if (autoToolZ && t.useZ && !noLift) {
            lift(*this, t);
        }
        entryCorrection = {};
    }
    if (toolOnTicks != 0) {
        t.usageTime += double(clock.now() - toolOnTicks) / g_tsc_ticks_per_second;
        toolOnTicks = 0;
    }
    toolSwitching = false;
    toolOffPhase = false;
    pollAlarms(false, true);
    recordIfRecording(*this);
}

void QorControl::headDown() {
    waitMotionQueue(0);
    const ToolRecord& head = tools[0];
    if (head.useToolScripts) {
        runHeadScript(*this, kScriptToolOn);
    } else if (head.active) {
        switchHeadOutput(*this, true, head.onDelays[0]);
    }
}

// While the machine must be homed the head script cannot run its moves, so the output is switched.
void QorControl::headUp() {
    waitMotionQueue(0);
    const ToolRecord& head = tools[0];
    if (head.useToolScripts && !mustHome) {
        runHeadScript(*this, kScriptToolOff);
    } else if (head.active) {
        switchHeadOutput(*this, false, head.offDelays[0]);
    }
}
