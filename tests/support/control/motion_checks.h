// MotionChecks: the one judge of a recorded motion. Given the unrounded target of every output tick
// and the drive values the driver received, it reports the worst case of each rule with the tick
// and axis where it happened:
// - the move ends exactly on its target step: each axis counter equals round(target / stepDistance),
//   and the sum of the axis's recorded steps equals its change;
// - no axis changes its velocity within one tick by more than its limit x T + 1e-9 (maxAcceleration
//   while speeding up, maxDeceleration while slowing; T = 1 / tick rate), the move starting and
//   ending at rest; X, Y and Z at most at the cap a planner puts on them for a path or a tool, where
//   it is lower;
// - no axis moves faster than its maxSpeed (+ 1e-9).
// Beside these, two measures that passes() leaves to the caller: the worst velocity change as a
// factor of its limit, and the step counts of consecutive ticks, which may differ by at most
// a x T^2 / stepDistance + 2 (a carried remainder let out at once breaks it).
// Velocities come from the unrounded samples, since rounding to steps alone moves a tick by a step.
// Axes X, Y, Z, A, B, C that are enabled are judged; positions in mm (radians), speeds in mm/s.
#pragma once

#include "control/controller.h"

#include <cmath>
#include <string>
#include <vector>

namespace testsupport {

// The field of a PathPoint that holds axis i of X, Y, Z, A, B, C (ControlAxisIndex order).
double PathPoint::*axisField(int i);

struct MotionRecord {
    PathPoint start;                      // where the axes stood before the first tick
    std::vector<PathPoint> samples;       // each tick's unrounded target
    std::vector<std::vector<int>> ticks;  // each tick's drive values, indexed by drive
};

// The worst case of one rule: by how much it was exceeded (0 or less: kept), where.
struct WorstCase {
    double excess = 0;
    int tick = -1;
    char axis = ' ';
    void take(double value, int at, char letter);
};

struct MotionReport {
    static constexpr double kTolerance = 1e-9;

    WorstCase endpointSteps;   // |counter - rounded target|, steps
    WorstCase stepSum;         // |sum of recorded steps - counter change|, steps
    WorstCase velocityChange;  // |dv| - limit x T, mm/s
    WorstCase speed;           // |v| - maxSpeed, mm/s

    WorstCase accelerationFactor;  // |dv| / (limit x T)
    WorstCase tickStepChange;      // |step count change| - (limit x T^2 / stepDistance + 2), steps
    WorstCase tickStepFactor;      // (|step count change| - 2) / (limit x T^2 / stepDistance)

    bool passes() const;
    // One line per rule, for test failures.
    std::string describe() const;
};

class MotionChecks {
  public:
    // The limits, step sizes, drives and counters of the controller's axes, and its tick rate. cap:
    // the most X, Y and Z may speed up or brake by in this motion (mm/s^2), where the planner lowers
    // their limits; it lowers the tick step bound alike.
    MotionChecks(const QorControl& controller, double tickRate, double cap = HUGE_VAL);
    MotionReport check(const MotionRecord& record) const;

  private:
    void checkTickSteps(const MotionRecord& record, int i, MotionReport& report) const;
    // Axis i's acceleration or deceleration limit, under the cap for X, Y and Z.
    double accelerationLimit(int i, bool speedingUp) const;

    const QorControl& controller_;
    double tickTime_;
    double cap_;
};

}  // namespace testsupport
