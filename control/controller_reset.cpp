// Bringing the controller into a known state: the reset after a stop, at construction, from the GUI
// and the command server, and the recovery after a stop (resume).
//
// A reset leaves the controller idle with tool 0 selected, but makes no tool change and no motion:
// it only switches outputs off (every tool's and the spindles', since it is a stop's) and clears
// state. It leaves mustHome as it was, since only homing or a position preset can vouch for the axes'
// positions. Resume takes the machine back from where the stop left it to the park point, axis by
// axis through the kept position, and homes it there.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

enum ResumeKind { kNoResume = 0, kStoppedMoving = 1, kStoppedAtRest = 2 };

// Referenced drives of this bus keep their positions through a stop.
constexpr const char* kDrivesKeepReference = "QorBUS-UDP";
constexpr double kDegree = 3.14159265358979323846 / 180;
constexpr int kClearedPauseOutputs = 3;
constexpr char kSequenceEnd = '*';

// The homing sequence's letters and the axes they stand for.
struct AxisLetter {
    char letter;
    ControlAxisIndex index;
    double PathPoint::*field;
};

constexpr AxisLetter kAxisLetters[] = {{'X', kAxisX, &PathPoint::x}, {'Y', kAxisY, &PathPoint::y},
                                       {'Z', kAxisZ, &PathPoint::z}, {'A', kAxisA, &PathPoint::a},
                                       {'B', kAxisB, &PathPoint::b}, {'C', kAxisC, &PathPoint::c}};

const AxisLetter* axisOfLetter(char letter) {
    for (const AxisLetter& axis : kAxisLetters) {
        if (axis.letter == letter) {
            return &axis;
        }
    }
    return nullptr;
}

double fractionOf(int raw, int minimum, int maximum) {
    return maximum == minimum ? 0 : double(raw - minimum) / (maximum - minimum);
}

// Where the machine parks after a resume. After a stop while moving, X and Y stay near where the
// stop came, within a quarter of the axis's travel of home, so the head does not cross the table.
PathPoint parkPoint(const PathPoint& resumeAt, int kind) {
    PathPoint park = restingPathPoint();
    if (!currentPrefs()) {
        return park;
    }
    const std::shared_ptr<QorControlPrefs> pHeld = currentPrefs();
    const QorControlPrefs& p = *pHeld;
    park.x = p.home_pos.x;
    park.y = p.home_pos.y;
    park.z = p.home_pos.z;
    park.a = p.a_home_angle * kDegree;
    park.b = p.b_home_angle * kDegree;
    park.c = p.c_home_angle * kDegree;
    if (kind == kStoppedMoving) {
        const double reachX = (p.limit_max.x - p.limit_min.x) / 4;
        const double reachY = (p.limit_max.y - p.limit_min.y) / 4;
        park.x = std::clamp(resumeAt.x, park.x - reachX, park.x + reachX);
        park.y = std::clamp(resumeAt.y, park.y - reachY, park.y + reachY);
    }
    return park;
}

}  // namespace

void QorControl::reset() {
    reset(stopsSoFar());
}

void QorControl::reset(uint64_t stopsBefore) {
    if (!driver) {
        return;  // nothing was ever output, so nothing is to be taken back
    }
    driver->reset();
    resetVacuumZones();
    resetAxisOutputs();
    resetToolState();
    if (running) {
        setRunning(true);
    }
    for (std::atomic<bool>* flag : {&paused, &pauseDrivesOff, &interruptRequested, &toolSwitching,
                                    &toolOffRequested, &manualStopRequested, &driveMoveActive, &slowJog}) {
        *flag = false;
    }
    for (WorkMark* mark : {&delaying, &homing, &jogging}) {
        if (*mark) {
            letGo(*mark);
        }
    }
    // A stop asked while the reset ran (a homing's reset takes the bus a while) is the work's to obey.
    clearStopsBefore(stopsBefore);
    alarmIndex = -1;
    outsideLimits = false;
    plcAxisRequest.store({'1', -1, 0.001, -1, -1});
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
    resetSeekTarget();
    currentSpeed = 0;
    pathAccLimit = 0;
    chainedPath = false;
    currentTool = 0;
    stopSwitchedToolsOff = false;  // no tool is left selected to take again
    intensityChannel = 0;
    intensity2Channel = 0;
    toolEnabled = false;
    for (IntensityChannel& channel : intensityChannels) {
        channel.current = 0;
    }
    blockNumber = 0;
    cyclesSinceAlarmPoll = 0;
    for (std::atomic<bool>& flag : plcFlags) {
        flag = false;
    }
    std::fill(std::begin(numericRegisters), std::end(numericRegisters), 0.0);
    std::fill(pauseOffStates, pauseOffStates + kClearedPauseOutputs, false);
    outputFiltered(-2, restingPathPoint());
}

void QorControl::resetAxisOutputs() {
    driver->resetAxisOutputs();
    for (QorControlAxis* axis : axes) {
        if (axis->enabled) {
            axis->setDirection(*driver, true, true);
        }
    }
}

// The selected channels' intensities are written again at the fractions they stood at, so the outputs
// match what the controller believes after a driver reset. The other spindle's channel keeps its
// value: selecting that spindle writes it again anyway, and forgetting it would bring the spindle
// back at its minimum.
void QorControl::resetToolState() {
    scriptRunning = false;
    lastScriptWarehouseTool = -1;
    switchToolsOff();
    intensityOutputActive = true;
    relativeSpeedEnabled = true;
    IntensityChannel& first = intensityChannels[intensityChannel];
    SecondIntensityChannel& second = intensity2Channels[intensity2Channel];
    const double f1 = fractionOf(first.lastValue, first.minIntensity, first.maxIntensity) / intensityScale;
    const double f2 = fractionOf(second.lastValue, second.minIntensity, second.maxIntensity);
    intensityScale = 1;
    first.lastValue = -1;
    second.lastValue = -1;
    setToolIntensity(f1);
    setSpindleSpeed(f2);
    depthFactor = 1;
    toolOnTicks = 0;
    zPressureRange = 0;
    entryCorrection = {};
    toolOnPhase = false;
    toolOffPhase = false;
    applyInhibitionMode(true);
    if (isSecondHeadActive()) {
        fputs("Reset: Head Swap X/Y/Z/C by X2/Y2/Z2/C2\n", g_log_file);
        swapHeads();
    }
    if (isTwoHeadsMode()) {
        fputs("Reset 2Heads mode\n", g_log_file);
        setTwoHeadsMode(false);
    }
}

void QorControl::resume() {
    const uint64_t stopsBefore = stopsOfWork();
    int kind = resumePoint.n;
    const bool usableHere = (!mustHome && !stopRequested && kind == kNoResume && !checkStop(true)) ||
                            (std::strcmp(driver->getName(), kDrivesKeepReference) == 0 &&
                             drivesReferenced() && readDrivePositions() && checkGantryAlignment());
    if (usableHere) {
        recordResumePoint();
        kind = kStoppedAtRest;
    } else if (kind != kStoppedMoving && kind != kStoppedAtRest) {
        homeAll();
        return;
    }
    resumePoint.n = kNoResume;
    reset(stopsBefore);
    disableTool(false);
    selectTool(0, true);
    headUp();
    reset(stopsBefore);
    const PathPoint park = parkPoint(resumePoint, kind);
    setCurrentPosition(true, resumePoint);
    vouchForPosition(stopsBefore);
    const double speed = maxManualSpeed / 2;
    PathPoint target = resumePoint;
    for (const char* step = homingSequence; *step && *step != kSequenceEnd; ++step) {
        const AxisLetter* axis = axisOfLetter(*step);
        if (kind == kStoppedAtRest) {
            if (axis) {
                target.*axis->field = park.*axis->field;
            }
            moveToPoint(target, speed);
            waitMotionQueue(0);
            if (checkStop(true)) {
                return;
            }
        }
        if (axis) {
            homeAxis(axes[axis->index], false);
            if (checkStop(true)) {
                return;
            }
        }
    }
    moveToPoint(park, speed);
    waitMotionQueue(0);
    if (!checkStop(true)) {
        homeAll();
    }
}
