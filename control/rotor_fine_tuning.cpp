// Fine tuning of the home positions on QorBUS-UDP drives: after homing each drive is turned onto the
// rotor position it had at home when the home rotor positions were measured, by at most a quarter
// of a turn, so the machine's home repeats to a step whatever the switch's spread.
#include "control/homing_steps.h"

#include "geometry/angles.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kFirstRotorRegister = 128;
// Ticks over which a correction is spread. Each tick carries the whole difference d, so a drive
// turns d * 32 motor steps in all, the product logTuning reports.
constexpr int kTuningTicks = 32;

// The shorter way round a turn of t steps.
int wrappedDifference(int home, int present, int t) {
    int d = home - present;
    if (d > t / 2) {
        d -= t;
    } else if (d < -(t / 2)) {
        d += t;
    }
    return d;
}

void logTuning(const QorControlAxis& axis, char letter, int d, bool asAngle) {
    if (asAngle) {
        const double degrees = d * kDegreesPerRadian * kTuningTicks * axis.turnDistance /
                               (double(axis.microsteps) * axis.turnSteps);
        fprintf(g_log_file, "Fine tuning %c by %d steps = %6.3lf deg\n", letter, d, degrees);
    } else {
        fprintf(g_log_file, "Fine tuning %c by %d steps = %6.4lfmm\n", letter, d,
                d * kTuningTicks * axis.stepDistance);
    }
}

// True also when there is nothing to tune: no axis, a disabled one, or a drive index out of range
// (the unsigned cast turns a negative index into a huge one). A negative home position means none
// is known.
bool rotorKnown(const QorControlFeed& c, const QorControlAxis* axis) {
    return !axis || !axis->enabled || unsigned(axis->drive) >= unsigned(QorControlFeed::kDrives) ||
           c.homeRotorPositions[axis->drive] >= 0;
}

}  // namespace

bool QorControlFeed::fineTuneHomePositions() {
    if (!homing::onUdpBus(*this)) {
        return true;
    }
    // One missing home position skips the tuning of the whole machine, and that still counts as
    // success.
    for (QorControlAxis* axis : axes) {
        if (axis->enabled && (!rotorKnown(*this, axis) || !rotorKnown(*this, axis->gantrySlave))) {
            return true;
        }
    }
    int present[kDrives];
    if (!findRotorPositions(present) || checkStop(true)) {
        return false;
    }
    homing::BusTicks ticks(*this);
    ticks.zero();
    for (QorControlAxis* axis : axes) {
        if (!axis->enabled) {
            continue;
        }
        const int t = axis->turnSteps;
        QorControlAxis* slave = axis->gantrySlave && axis->gantrySlave->enabled ? axis->gantrySlave : nullptr;
        // A gantry slave is corrected from its own rotor, so its d may differ from its master's.
        for (QorControlAxis* tuned : {axis, slave}) {
            if (!tuned || unsigned(tuned->drive) >= unsigned(kDrives)) {
                continue;
            }
            const int home = homeRotorPositions[tuned->drive];
            const int d = wrappedDifference(home, present[tuned->drive], t);
            driveSteps[tuned->drive] = d;
            logTuning(*tuned, tuned->letter, d, tuned == axis && !axis->isLinear());
            // With t = 400 more than 100 either way is refused. The tuning ticks are pushed only
            // after this loop, so a refusal on a later axis precedes them all.
            if (std::abs(d) > t / 4) {
                fprintf(g_log_file, "Error fine tuning axis %c home position %d->%d\n", axis->letter, home,
                        present[tuned->drive]);
                return false;
            }
        }
    }
    for (int i = 0; i < kTuningTicks; ++i) {
        ticks.push(false);
    }
    ticks.zero();
    ticks.push(false);
    ticks.push(true);
    ticks.waitEmpty();
    return true;
}

bool QorControlFeed::readRotorPositions(int values[kDrives]) {
    // Drives that are not read, and all of them on the early return, stay at -1.
    std::fill(values, values + kDrives, -1);
    if (!homing::onUdpBus(*this) || checkStop(true)) {
        return false;
    }
    bool known = true;
    for (int i = 0; i < driveCount; ++i) {
        values[i] = driver->readDriveRegister(kFirstRotorRegister + i);
        known = known && values[i] >= 0;
    }
    return known && !checkStop(true);
}
