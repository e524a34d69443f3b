// The controller's records of its tools, alarm sensors, intensity channels, vacuum zones and work
// areas, each with the values a new controller gives it. Lengths in mm, angles in radians, delays in
// ms.
#pragma once

#include "persistence/point3d.h"

#include <cstdint>
#include <limits>

// One tool (0: the head itself, 1-5: the tools).
struct ToolRecord {
    static constexpr int kOutputs = 3;

    bool active = false;
    bool tangential = false;
    bool symmetric = true;
    bool extendLeft = false;
    bool hasStart = false;
    int outputCount = 1;
    int outputs[kOutputs] = {};
    // With one output, a negative onDelays[1] or offDelays[1] is an anticipation time.
    double onDelays[kOutputs] = {50, 0, 0};
    double offDelays[kOutputs] = {50, 0, 0};
    double activateRadius = 0;
    int readyInput = -1;
    bool readyInputState = true;
    int startOutput = 0;  // the spindle output
    double startDelay = 50;
    double stopDelay = 50;
    double radius = 0;
    double startOvercut = 0;
    double endOvercut = 0;
    double speedLimit = 120000;  // mm/s
    double accLimit = 100000;    // mm/s^2
    point3d offset;
    double cOffset = 0;
    double tangentialOffset = 0;
    double normalOffset = 0;
    bool useZ = false;
    bool limitZEntrySpeed = false;
    double upZ = 0;
    double approachZ = 0;
    double downZ = 0;
    double maxRevertLength = 0;
    double zPressureRange = 0;
    double materialThickness = 0;  // set by the job; added to the up and approach heights
    double upSpeed = 0;
    double approachSpeed = 0;
    double downSpeed = 0;
    double approachDelay = 0;
    double entryAngle = 0;
    double intensity = -1;
    // Spindle current limit; the largest double when not limited.
    double currentLimit = 0;
    double usageTime = 0;  // seconds of work
    bool forceAB = false;
    double forceA = 0;
    double forceB = 0;
    bool secondHeadOnly = false;
    bool bothHeads = false;
    bool useToolScripts = false;
    bool useSpindleScripts = false;
    bool spindleScriptOn = false;  // the spindle script last switched the spindle on
    int spindleNumber = 0;

    // The tool's Z at a fraction of the way from its approach height (0) down to its working depth (1).
    double depthAt(double fraction) const;
};

class QorControl;

// One alarm sensor.
struct AlarmEntry {
    // The condition holds now, for timeout seconds without a break when it has a debounce time.
    bool isActive(QorControl& controller);

    bool active = false;
    int input = 0;
    bool onState = true;
    bool generateError = false;
    bool generatePause = false;
    bool inputExists = false;  // the input lies on the controller's head driver
    int requiredTool = 0;
    double timeout = 0;  // seconds
    int64_t timer = 0;   // clock count when the condition was first seen; 0 none
};

// The analog output of a spindle (0: spindle 1, 1: spindle 2) and its current reading.
struct IntensityChannel {
    int output = 0;  // analog output or register, -1 none
    int minIntensity = 0;
    int maxIntensity = 1024;
    int interpAxis = -1;
    int singlePulseIntensity = 0;
    int lastValue = -1;  // the raw value last written, -1 none
    bool spindleDefaultDirection = false;
    int spindleDirectionOutput = 0;
    bool spindleDirectionCwState = false;
    int currentInput = 0;
    int auxCurrentInput = -1;
    double currentLimit = 10.0;
    double currentScale = 1.0;
    int currentOffset = 0;
    double currentMinValue = 0.01;
    double readTime = 0.1;
    double current = 1.0;
    double currentRate = 0;
};

// The second intensity control (abrasive).
struct SecondIntensityChannel {
    int output = -1;
    int minIntensity = 0;
    int maxIntensity = 1024;
    int lastValue = -1;
};

struct VacuumZone {
    bool enabled = false;
    bool on = false;
    int output = 0;
    point3d lowerLeft;
    point3d upperRight;
};

// A job's lower-left (min) and upper-right (max) corners.
struct extents {
    point3d min;
    point3d max;
};

struct WorkArea {
    bool enabled = false;
    bool selected = false;
    int readyInput = 0;
    bool readyInputState = true;
    int lockOutput = 0;
    point3d lowerLeft;
    point3d upperRight;
};
