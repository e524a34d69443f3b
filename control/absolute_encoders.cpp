// The drives' rotor positions and home offsets as homing asks for them.
#include "config/qorcontrol_prefs.h"
#include "control/controller_feed.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kRotorTries = 6;
constexpr double kRotorTurnShare = 2.0 / 3;  // a drive finds its commutation after this much of a turn
constexpr double kRotorSpeedShare = 0.25;    // of the homing speed
constexpr double kMinRotorAccTime = 400;     // ms
constexpr double kMaxRotorAccTime = 800;
constexpr double kSettleOutMs = 10;
constexpr double kSettleBackMs = 40;
constexpr double kAfterHomingMs = 100;
constexpr double kLinearOffsetTolerance = 0.1;    // mm
constexpr double kRotaryOffsetTolerance = 0.001;  // rad
constexpr int64_t kSignificantChange = 25;        // tolerances

// Takes the drive's counter as the axis's home offset; true when it moved by more than tolerance
// steps. The difference is taken in 64 bits: against the unset marker 32 bits overflow.
bool takeOffset(QorControlAxis& axis, const int* counters, int64_t tolerance, char letter) {
    // The unsigned cast folds both bounds into one test: a drive of -1 becomes a huge number and
    // fails it, so an axis without a valid drive gets counter 0 instead of reading outside the
    // array.
    const int counter = unsigned(axis.drive) < unsigned(QorControlFeed::kDrives) ? counters[axis.drive] : 0;
    const int64_t difference = std::llabs(int64_t(counter) - int64_t(axis.homeEncoderOffset));
    // The offset is replaced even when the change is within tolerance, so the next check measures
    // from this reading and not from the last stored one.
    axis.homeEncoderOffset = counter;
    if (difference > kSignificantChange * tolerance) {
        fprintf(g_log_file, "WARNING: Axis %c absolute encoder home position has significantly changed\n",
                letter);
    }
    return difference > tolerance;
}

// The home rotor position kept for an axis's drive; -1 for none.
int homeRotorOf(const QorControlFeed& c, const QorControlAxis* axis) {
    return axis && unsigned(axis->drive) < unsigned(QorControlFeed::kDrives)
               ? c.homeRotorPositions[axis->drive]
               : -1;
}

}  // namespace

std::atomic<bool> g_save_on_exit{true};

// Fills values with one rotor position per drive, negative where it is not known. If a first read
// fails, the axes are moved out and back up to kRotorTries times, with a new read after each
// return. False means no read succeeded or a stop came; the interpolation and ramp settings are
// put back either way.
bool QorControlFeed::findRotorPositions(int values[kDrives]) {
    if (readRotorPositions(values)) {
        return true;
    }
    // The turns go out as plain moves with a gentle ramp, whatever the machine is set to.
    const bool keptSpline = splineInterpolator;
    const double keptAccTime = rapidsAccTime;
    splineInterpolator = false;
    // A ramp time of 200 is raised to 400, 1200 is cut to 800, and 600 stays as it is.
    rapidsAccTime = std::clamp(rapidsAccTime, kMinRotorAccTime, kMaxRotorAccTime);
    PathPoint here;
    getPosition(here);
    // Both end points are fixed before the first move, so repeated tries do not add up to a
    // growing displacement.
    PathPoint turned = here;
    constexpr double PathPoint::*kFields[] = {&PathPoint::x, &PathPoint::y, &PathPoint::z,
                                              &PathPoint::a, &PathPoint::b, &PathPoint::c};
    // The axis number also indexes kFields, so the order of that table has to match the axis
    // constants from kAxisX to kAxisC.
    for (int i = kAxisX; i <= kAxisC; ++i) {
        const QorControlAxis& axis = *axes[i];
        const bool linear = i <= kAxisZ;
        const bool unknown =
            axis.enabled && unsigned(axis.drive) < unsigned(kDrives) && values[axis.drive] < 0;
        // X, Y and Z take part whatever the first read gave; a rotary axis turns only when it is
        // enabled and its drive's entry came back negative. With a turnDistance of 9 the target
        // lies 6 further on.
        if (linear || unknown) {
            turned.*kFields[i] += kRotorTurnShare * axis.turnDistance;
        }
    }
    const double speed = kRotorSpeedShare * homeSpeed;
    // The stop test comes first, so a stopped machine does not wait here for its queue to drain.
    const auto settled = [&](double milliseconds) {
        if (checkStop(true)) {
            return false;
        }
        driver->waitQueueLevel(0);
        clock.sleep(milliseconds);
        return true;
    };
    // This has to follow the choice of axes above, which needs the negative entries of the failed
    // read. From here a stop before the next read leaves every drive at -1.
    std::fill(values, values + kDrives, -1);
    bool found = false;
    for (int attempt = 0; attempt < kRotorTries && !found; ++attempt) {
        moveToPoint(turned, speed);
        if (!settled(kSettleOutMs)) {
            break;
        }
        moveToPoint(here, speed);
        // The second stop test catches a stop raised during the pause, before the drives are read
        // again.
        if (!settled(kSettleBackMs) || checkStop(true)) {
            break;
        }
        found = readRotorPositions(values);
    }
    splineInterpolator = keptSpline;
    rapidsAccTime = keptAccTime;
    return found;
}

// A slave is reached through its master, so it is not found while the master is disabled. Null
// when no letter matches, which homeRotorOf turns into -1.
const QorControlAxis* QorControlFeed::homeRotorAxis(char letter) const {
    for (const QorControlAxis* axis : axes) {
        if (!axis->enabled) {
            continue;
        }
        if (axis->letter == letter) {
            return axis;
        }
        if (axis->gantrySlave && axis->gantrySlave->letter == letter) {
            return axis->gantrySlave;
        }
    }
    return nullptr;
}

int QorControlFeed::getHomeRotorPosition(char letter) const {
    return homeRotorOf(*this, homeRotorAxis(letter));
}

// Homes the machine first, so that the positions found belong to the home point. The old values
// are dropped only after the first stop test; a homing that fails later leaves them all at -1.
bool QorControlFeed::readHomeRotorPositions() {
    if (checkStop(true)) {
        return false;
    }
    std::fill(std::begin(homeRotorPositions), std::end(homeRotorPositions), -1);
    homeAll();
    // A homing that ended stopped leaves the machine to be homed.
    if (checkStop(true) || mustHome) {
        return false;
    }
    clock.sleep(kAfterHomingMs);
    setHomingDirections(true);
    const bool found = findRotorPositions(homeRotorPositions);
    // The directions go back to normal before the stop test, so the early return cannot leave them
    // set for homing.
    setHomingDirections(false);
    if (checkStop(true)) {
        return false;
    }
    const auto report = [this](const QorControlAxis& axis) {
        fprintf(g_log_file, "Axis %c (%d) home rotor position = %d\n", axis.letter, axis.drive,
                homeRotorOf(*this, &axis));
    };
    for (const QorControlAxis* axis : axes) {
        if (axis->enabled) {
            report(*axis);
            if (axis->gantrySlave) {
                report(*axis->gantrySlave);
            }
        }
    }
    return found;
}

// With only set, just that axis and its slave are compared; null checks them all. Disabled axes
// are zeroed in both cases, which by itself does not count as a change.
void QorControlFeed::checkHomeEncoderOffsets(QorControlAxis* only) {
    int counters[kDrives] = {};
    driver->readPositions(driveCount, counters, nullptr, false);
    bool changed = false;
    for (QorControlAxis* axis : axes) {
        if (!axis->enabled) {
            axis->homeEncoderOffset = 0;
            continue;
        }
        if (only && axis != only) {
            continue;
        }
        const double tolerance = axis->isLinear() ? kLinearOffsetTolerance : kRotaryOffsetTolerance;
        // The tolerance in steps: 0.1 mm at 0.005 mm a step gives 20, so a change over 20 steps is
        // stored and one over 500 is also logged as significant.
        const int64_t steps = std::llround(tolerance / axis->stepDistance);
        // takeOffset stands left of the || because it must run for its side effect; the other way
        // round, the first change would keep later axes from being updated.
        changed = takeOffset(*axis, counters, steps, axis->letter) || changed;
        if (axis->gantrySlave) {
            changed = takeOffset(*axis->gantrySlave, counters, steps, axis->letter) || changed;
        }
        // An offset of a full motor turn or more is reported, on a full check only: with 16
        // microsteps and 200 steps a turn, from 3200 in either direction.
        if (!only &&
            std::llabs(int64_t(axis->homeEncoderOffset)) >= int64_t(axis->microsteps) * axis->turnSteps) {
            fprintf(g_log_file, "Please reset axis %c absolute encoder home offset\n", axis->letter);
        }
    }
    if (changed) {
        storeHomeEncoderOffsets();
    }
}

void QorControlFeed::storeHomeEncoderOffsets() {
    fputs("Warning: Absolute encoder home offsets changed !\n", g_log_file);
    // The GTK thread edits the record too: published whole, so neither side's values are lost.
    editCurrentPrefs([this](QorControlPrefs& p) {
        struct Key {
            int index;
            int QorControlPrefs::*offset;
            bool always;
        };
        const Key axisKeys[] = {{kAxisX, &QorControlPrefs::x_home_encoder_offset, true},
                                {kAxisY, &QorControlPrefs::y_home_encoder_offset, true},
                                {kAxisZ, &QorControlPrefs::z_home_encoder_offset, false},
                                {kAxisC, &QorControlPrefs::c_home_encoder_offset, false},
                                {kAxisA, &QorControlPrefs::a_home_encoder_offset, false},
                                {kAxisB, &QorControlPrefs::b_home_encoder_offset, false},
                                {kAxisX2, &QorControlPrefs::x2_home_encoder_offset, false},
                                {kAxisY2, &QorControlPrefs::y2_home_encoder_offset, false},
                                {kAxisZ2, &QorControlPrefs::z2_home_encoder_offset, false},
                                {kAxisC2, &QorControlPrefs::c2_home_encoder_offset, false}};
        for (const Key& key : axisKeys) {
            // X and Y are written even when disabled, so the zero set by the check reaches the
            // record; the other axes keep their stored value while disabled.
            if (key.always || axes[key.index]->enabled) {
                p.*key.offset = axes[key.index]->homeEncoderOffset;
            }
        }
        // The Y slave comes after the X slave, so its value wins for the shared key.
        const Key slaveKeys[] = {{kAxisX, &QorControlPrefs::uv_home_encoder_offset, false},
                                 {kAxisY, &QorControlPrefs::uv_home_encoder_offset, false},
                                 {kAxisZ, &QorControlPrefs::w_home_encoder_offset, false},
                                 {kAxisA, &QorControlPrefs::ag_home_encoder_offset, false}};
        for (const Key& key : slaveKeys) {
            const QorControlAxis* slave = axes[key.index]->gantrySlave;
            if (slave && slave->enabled) {
                p.*key.offset = slave->homeEncoderOffset;
            }
        }
    });
    g_save_on_exit = true;
}
