// The bus drives' side of homing: the direction flags that make every search send negative step
// counts, and the gantry slaves homed on their own switches and set off by their align offsets.
#include "control/homing_steps.h"

#include "config/qorcontrol_prefs.h"
#include "geometry/angles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kSlaveSearchLimitMm = 50;
constexpr int kSlaveTicksPerPass = 32;
constexpr double kAlignOutputMs = 100;
constexpr double kSlaveReleasePauseMs = 50;

bool homeNearerMaximum(const QorControlAxis& axis) {
    const double home =
        double(axis.homeSteps) * axis.turnDistance / (double(axis.microsteps) * axis.turnSteps);
    return std::fabs(axis.maxLimit - home) < std::fabs(home - axis.minLimit);
}

void setFlag(char* flags, int drive, bool value) {
    if (unsigned(drive) < unsigned(QorControlFeed::kDrives)) {
        flags[drive] = value;
    }
}

void toggleFlag(char* flags, int drive) {
    if (unsigned(drive) < unsigned(QorControlFeed::kDrives)) {
        flags[drive] = !flags[drive];
    }
}

// The slave's align output and offset (steps, signed); the A axis's slave has no output.
struct SlaveAlignment {
    int output;
    int64_t offsetSteps;
};

SlaveAlignment alignmentOf(const QorControlFeed& c, const QorControlAxis& slave) {
    double offset = c.gantryAlignOffset;
    int output = c.gantryAlignOutput;
    if (&slave == c.axes[kAxisA]->gantrySlave) {
        offset = currentPrefs() ? currentPrefs()->a_gantry_align_offset * kRadiansPerDegree : 0;
        output = -1;
    } else if (&slave == c.axes[kAxisZ]->gantrySlave) {
        offset = c.wzAlignOffset;
        output = c.wzAlignOutput;
    }
    return {output, std::llround(offset / slave.stepDistance)};
}

// Moves the slave (and its own slave) by single steps, 32 ticks at a time, while it reads state on
// its switch as asked; false on a stop or beyond the limit, the count of steps going on in moved.
class SlaveMover {
  public:
    SlaveMover(QorControlFeed& c, QorControlAxis& slave, int output)
        : c_(c), slave_(slave), ticks_(c), output_(output) {}

    bool stopped() {
        if (!c_.checkStop(false)) {
            return false;
        }
        outputOff();
        return true;
    }
    void outputOff() {
        if (output_ >= 0) {
            c_.driver->writeOutput(unsigned(output_), false);
        }
    }
    void setSteps(int steps) {
        ticks_.set(slave_, steps);
        if (slave_.gantrySlave) {
            ticks_.set(*slave_.gantrySlave, steps);
        }
    }
    // One pass: 32 ticks of step, then a zero tick with flush.
    bool pass(int step) {
        setSteps(step);
        for (int i = 0; i < kSlaveTicksPerPass; ++i) {
            ticks_.push(false);
        }
        setSteps(0);
        ticks_.push(true);
        ticks_.waitEmpty();
        return !stopped();
    }
    // Passes while the switch reads as asked; false on a stop or when the limit is passed.
    template <typename Reads>
    bool moveWhile(Reads reads, int step, int64_t limit) {
        int64_t moved = 0;
        while (reads()) {
            if (!pass(step)) {
                return false;
            }
            moved += kSlaveTicksPerPass;
            if (moved > limit) {
                outputOff();
                c_.emergencyStop();
                c_.mustHome = true;
                return false;
            }
        }
        return true;
    }
    bool moveBy(int64_t steps) {
        const int sign = steps < 0 ? -1 : 1;
        for (int64_t left = std::llabs(steps); left > 0; left -= kSlaveTicksPerPass) {
            setSteps(sign * int(std::min<int64_t>(left, kSlaveTicksPerPass)));
            ticks_.push(false);
            if (stopped()) {
                return false;
            }
        }
        setSteps(0);
        ticks_.push(true);
        ticks_.waitEmpty();
        return !stopped();
    }

  private:
    QorControlFeed& c_;
    QorControlAxis& slave_;
    homing::BusTicks ticks_;
    int output_;
};

}  // namespace

void QorControlFeed::setHomingDirections(bool homingOn) {
    char flags[kDrives] = {};
    for (QorControlAxis* axis : axes) {
        if (!axis->enabled) {
            continue;
        }
        QorControlAxis* slave = axis->gantrySlave;
        setFlag(flags, axis->drive, axis->invertDirection);
        if (slave && slave->enabled) {
            setFlag(flags, slave->drive, slave->invertDirection);
        }
        if (homingOn && homeNearerMaximum(*axis)) {
            toggleFlag(flags, axis->drive);
            if (slave && slave->enabled && slave->drive != axis->drive) {
                toggleFlag(flags, slave->drive);
            }
        }
    }
    driver->setAxisInversion(driveCount, flags);
}

bool QorControlFeed::alignGantrySlave(QorControlAxis* slave) {
    if (!slave || !slave->enabled) {
        return true;
    }
    const int64_t limit = std::llround(kSlaveSearchLimitMm / slave->stepDistance);
    const SlaveAlignment alignment = alignmentOf(*this, *slave);
    SlaveMover mover(*this, *slave, alignment.output);
    homing::BusTicks(*this).zero();
    driver->setCardMode(0);
    if (checkStop(false)) {
        return false;
    }
    if (alignment.output >= 0) {
        driver->writeOutput(unsigned(alignment.output), true);
        clock.sleep(kAlignOutputMs);
    }
    // The A axis's slave found its switch in the common search.
    if (slave != axes[kAxisA]->gantrySlave) {
        IBDriver& d = *driver;
        if (!mover.moveWhile([&] { return !homing::readsTwice(*slave, d, true); }, -1, limit)) {
            return false;
        }
        d.waitQueueLevel(0);
        clock.sleep(kSlaveReleasePauseMs);
        if (!mover.moveWhile([&] { return homing::readsEither(*slave, d, true); }, 1, limit)) {
            return false;
        }
    }
    if (alignment.offsetSteps != 0 && !mover.moveBy(alignment.offsetSteps)) {
        return false;
    }
    if (alignment.output >= 0) {
        mover.outputOff();
        clock.sleep(kAlignOutputMs);
    }
    return true;
}
