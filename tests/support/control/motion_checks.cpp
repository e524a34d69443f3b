/*
 * Judges a recorded move axis by axis against the controller's own limits. check() compares the
 * end position and the recorded drive steps with the axis counters, then derives velocities from
 * successive samples, while checkTickSteps() does the same for the steps sent in each tick. Every
 * measurement goes through WorstCase::take, so the report keeps the worst value of each rule over
 * all enabled axes.
 */
#include "tests/support/control/motion_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace testsupport {

namespace {

constexpr double PathPoint::*kFields[] = {&PathPoint::x, &PathPoint::y, &PathPoint::z,
                                          &PathPoint::a, &PathPoint::b, &PathPoint::c};
constexpr int kJudgedAxes = 6;

void describeOne(std::ostringstream& out, const char* rule, const WorstCase& worst) {
    out << rule << ": " << worst.excess;
    if (worst.tick >= 0) {
        out << " at tick " << worst.tick << " axis " << worst.axis;
    }
    out << '\n';
}

}  // namespace

// i runs from 0 to 5, in the order x, y, z, a, b, c; it is not range-checked.
double PathPoint::*axisField(int i) {
    return kFields[i];
}

// The first value is taken even when negative, so a move within its limits reports its smallest
// margin. Equal values keep the earlier tick. A value taken at tick -1 (no samples) leaves the
// slot open for the next one.
void WorstCase::take(double value, int at, char letter) {
    if (tick < 0 || value > excess) {
        excess = value;
        tick = at;
        axis = letter;
    }
}

// Step counts must match exactly, velocities within the tolerance. The two factors and the tick
// step change are only described, they fail nothing.
bool MotionReport::passes() const {
    return endpointSteps.excess == 0 && stepSum.excess == 0 && velocityChange.excess <= kTolerance &&
           speed.excess <= kTolerance;
}

std::string MotionReport::describe() const {
    std::ostringstream out;
    describeOne(out, "endpoint steps off", endpointSteps);
    describeOne(out, "recorded steps off", stepSum);
    describeOne(out, "velocity change over limit (mm/s)", velocityChange);
    describeOne(out, "speed over limit (mm/s)", speed);
    describeOne(out, "velocity change / limit", accelerationFactor);
    describeOne(out, "tick step change over limit (steps)", tickStepChange);
    describeOne(out, "tick step change / limit", tickStepFactor);
    return out.str();
}

MotionChecks::MotionChecks(const QorControl& controller, double tickRate, double cap)
    : controller_(controller), tickTime_(1 / tickRate), cap_(cap) {}

double MotionChecks::accelerationLimit(int i, bool speedingUp) const {
    const QorControlAxis& axis = *controller_.axes[i];
    const double own = speedingUp ? axis.maxAcceleration : axis.maxDeceleration;
    // The cap binds the axes up to Z only; the others keep their own limit.
    return i <= kAxisZ ? std::min(own, cap_) : own;
}

MotionReport MotionChecks::check(const MotionRecord& record) const {
    MotionReport report;
    const int count = int(record.samples.size());
    for (int i = 0; i < kJudgedAxes; ++i) {
        const QorControlAxis& axis = *controller_.axes[i];
        if (!axis.enabled) {
            continue;
        }
        double PathPoint::*field = kFields[i];
        // Without samples the axis is expected to stand where it started.
        const double target = count > 0 ? record.samples.back().*field : record.start.*field;
        report.endpointSteps.take(double(std::llabs(axis.position - axis.toSteps(target))), count - 1,
                                  axis.letter);
        long long recorded = 0;
        for (const std::vector<int>& tick : record.ticks) {
            // The cast turns a negative drive number into a huge one, so an axis without a channel
            // in the tick adds nothing.
            if (unsigned(axis.drive) < tick.size()) {
                recorded += tick[axis.drive];
            }
        }
        report.stepSum.take(
            double(std::llabs(recorded - (axis.position - axis.toSteps(record.start.*field)))), count - 1,
            axis.letter);
        // At rest before the first tick and after the last.
        double previousPosition = record.start.*field;
        double previousVelocity = 0;
        // The extra round at t == count has velocity 0, so the stop after the last sample is
        // judged too.
        for (int t = 0; t <= count; ++t) {
            const double velocity = t < count ? (record.samples[t].*field - previousPosition) / tickTime_ : 0;
            // Compared by magnitude: a reversal from 10 to -10 is not speeding up and gets the
            // deceleration limit.
            const bool speedingUp = std::fabs(velocity) > std::fabs(previousVelocity);
            const double limit = accelerationLimit(i, speedingUp);
            // With a limit of 1000 mm/s² and ticks of 1 ms a change of 1 mm/s is allowed; a jump
            // from 0 to 3 gives an excess of 2 here and a factor of 3 below.
            report.velocityChange.take(std::fabs(velocity - previousVelocity) - limit * tickTime_, t,
                                       axis.letter);
            report.accelerationFactor.take(std::fabs(velocity - previousVelocity) / (limit * tickTime_), t,
                                           axis.letter);
            report.speed.take(std::fabs(velocity) - axis.maxSpeed, t, axis.letter);
            if (t < count) {
                previousPosition = record.samples[t].*field;
            }
            previousVelocity = velocity;
        }
        checkTickSteps(record, i, report);
    }
    return report;
}

void MotionChecks::checkTickSteps(const MotionRecord& record, int i, MotionReport& report) const {
    const QorControlAxis& axis = *controller_.axes[i];
    const int count = int(record.ticks.size());
    int previous = 0;  // at rest before the first tick and after the last
    for (int t = 0; t <= count; ++t) {
        const std::vector<int>* tick = t < count ? &record.ticks[t] : nullptr;
        const int steps = tick && unsigned(axis.drive) < tick->size() ? (*tick)[axis.drive] : 0;
        // The acceleration limit as a change in steps per tick: 500 mm/s² at 1 ms ticks and 0.0001
        // mm per step allows 5 steps.
        const double limit = accelerationLimit(i, std::abs(steps) > std::abs(previous)) * tickTime_ *
                             tickTime_ / axis.stepDistance;
        const double change = std::abs(steps - previous);
        // Positions rounded to whole steps can shift the change between two ticks by up to 2,
        // which is let off. With a limit of 5, a change of 9 gives an excess of 2 and a factor of
        // 1.4.
        report.tickStepChange.take(change - limit - 2, t, axis.letter);
        report.tickStepFactor.take((change - 2) / limit, t, axis.letter);
        previous = steps;
    }
}

}  // namespace testsupport
