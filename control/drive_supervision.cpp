// Watching and restoring bus drives: whether they still hold their reference, gantry pairs brought
// back into line, re-enabling after a reset without homing, the keep-alive during long pauses, and the
// ring of drive positions recorded for diagnosis.
#include "control/drive_probe.h"
#include "control/homing_steps.h"
#include "drivers/qorbus_control.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kExcessiveGantryMm = 80;
constexpr int kSlowestAlignSteps = 5;
constexpr int kFastestAlignSteps = 30;
constexpr int kAlignRampSteps = 400;
constexpr int kKeepAliveTicks = 16;
constexpr double kSettleAfterEnableMs = 200;
constexpr double kSameSample = 1e-6;

bool offsetUnset(const QorControlAxis& axis) {
    return axis.homeEncoderOffset == AxisFields::kEncoderOffsetUnset;
}

// The unsigned comparison turns a negative drive number into a huge one, so an axis without a
// drive in range never counts as clear and cannot fail the reference check.
bool driveFlagClear(const char* flags, int drive) {
    return unsigned(drive) < unsigned(QorControlFeed::kDrives) && !flags[drive];
}

// The drive positions and following errors of the last recorded sample.
int g_recordedDrivePositions[QorControlFeed::kDrives];
int g_recordedFollowingErrors[QorControlFeed::kDrives];

}  // namespace

// The home offsets are tested before the bus is asked, since without them a drive's counter cannot
// be turned into a position whatever the drive reports.
bool QorControlFeed::drivesReferenced() {
    if (!homing::onUdpBus(*this)) {
        return false;
    }
    for (const QorControlAxis* axis : axes) {
        if (axis->enabled && (offsetUnset(*axis) || (axis->gantrySlave && offsetUnset(*axis->gantrySlave)))) {
            return false;
        }
    }
    auto* bus = dynamic_cast<QorBusControl*>(driver.get());
    char flags[kDrives] = {};
    // Two outcomes share this branch: a driver that is no such bus answers false, a check passed
    // as a whole answers true. Only a failed check goes on to the flags, where a drive that no
    // enabled axis or its slave uses does not matter.
    if (!bus || bus->checkCardsInitialized(driveCount, flags)) {
        return bus != nullptr;
    }
    for (const QorControlAxis* axis : axes) {
        if (axis->enabled && (driveFlagClear(flags, axis->drive) ||
                              (axis->gantrySlave && driveFlagClear(flags, axis->gantrySlave->drive)))) {
            return false;
        }
    }
    return true;
}

bool QorControlFeed::checkGantryAlignment() {
    return alignGantryPairs(stopsOfWork());
}

// A stop or fault raised since the work's count ends the correction before its next tick: the slave
// stays where it stood, out of line, and the caller answers false.
bool QorControlFeed::alignGantryPairs(uint64_t since) {
    for (const QorControlAxis* axis : axes) {
        const QorControlAxis* slave = axis->gantrySlave;
        if (!axis->enabled || !slave) {
            continue;
        }
        // The difference is master minus slave, and only the slave's drive is given steps to close
        // it.
        int64_t remaining = axis->position - slave->position;
        if (remaining == 0) {
            continue;
        }
        // driveSteps is the step set that goes out with each tick. It is cleared here so that no
        // other drive moves along, and again after the loop so that the slave's last steps are not
        // repeated by a later tick.
        std::fill(std::begin(driveSteps), std::end(driveSteps), 0);
        const double mm = double(remaining) * axis->stepDistance;
        fprintf(g_log_file, "Gantry Axis '%c' unaligned by %lg mm\n", axis->letter, mm);
        if (std::fabs(mm) > kExcessiveGantryMm) {
            fputs("    Error: Excessive gantry unalignement\n", g_log_file);
            return false;
        }
        int64_t perTick = kSlowestAlignSteps;
        while (remaining != 0) {
            if (stopsSoFar() != since) {
                return false;
            }
            // The clamp works in both directions and lets the last tick take just the rest, so the
            // correction ends exactly: 12 steps go out as 5, 6 and 1.
            const int64_t e = std::clamp(remaining, -perTick, perTick);
            if (unsigned(slave->drive) < unsigned(kDrives)) {
                driveSteps[slave->drive] = int(e);
            }
            remaining -= e;
            pushTick(false);
            if (driver->pollError(false)) {
                return false;
            }
            if (remaining < kAlignRampSteps && perTick > kSlowestAlignSteps) {
                --perTick;
            } else if (perTick < kFastestAlignSteps) {
                ++perTick;
            }
        }
        std::fill(std::begin(driveSteps), std::end(driveSteps), 0);
        driver->flushMotion(true);
    }
    // The ticks were only queued so far; the queue is waited empty before the answer.
    driver->waitQueueLevel(0);
    return true;
}

// The stop count is taken first, so that a stop arriving at any later step can be told from the
// one being recovered from. The bus, the references and the positions are checked before the
// drives are powered, and the pause and alarm are lifted only once everything has succeeded.
bool QorControlFeed::reenableDrives() {
    const uint64_t stopsBefore = stopsOfWork();
    if (!homing::onUdpBus(*this) || driver->pollError(true)) {
        return false;
    }
    if (!drivesReferenced()) {
        fputs("Detected Drive-Reset since homming\n", g_log_file);
        return false;
    }
    if (!readDrivePositions()) {
        return false;
    }
    // A stop asked since the work was accepted is not the one this re-enable recovers from: it ends
    // the re-enable, stays asked with homing forced, and the drives go off again as it asks.
    if (!enableReferencedDrives(stopsBefore) || !clearStopsBefore(stopsBefore) ||
        !vouchForPosition(stopsBefore)) {
        if (stopsSoFar() != stopsBefore) {
            checkStop(true);
        }
        return false;
    }
    paused = false;
    alarmIndex = -1;
    if (toolEnabled) {
        // The tool and spindle end up off here. A feed hold that called this puts back what it had
        // switched off itself, after this has answered true.
        disableTool(true);  // re-enabling moves nothing, not even Z
    }
    if (isSpindleOn()) {
        spindleOff(false);
    }
    return !driver->pollError(true);
}

bool QorControlFeed::enableReferencedDrives(uint64_t since) {
    driver->clearError();
    // Clearing the error and enabling are separate steps; a stop raised by now leaves the drives
    // without power.
    if (stopsSoFar() != since) {
        return false;
    }
    driver->enableDrives(true);
    if (driver->pollError(true)) {
        return false;
    }
    if (auto* bus = dynamic_cast<QorBusControl*>(driver.get())) {
        bus->resetMessageBuilders();
    }
    clock.sleep(kSettleAfterEnableMs);
    if (driver->pollError(true)) {
        return false;
    }
    setHomingDirections(false);
    for (QorControlAxis* axis : axes) {
        if (axis->enabled) {
            // The nominal step distance has to be in place before the positions are read below,
            // because folding the endless C axis and measuring a gantry's misalignment in mm both
            // use it.
            axis->stepDistance = homing::nominalStepDistance(*axis);
        }
    }
    // The order matters: alignment compares the counters that readDrivePositions has just rebuilt,
    // and it moves drives, so their references are confirmed before it and the error poll comes
    // last to catch a fault raised by that motion.
    return readDrivePositions() && drivesReferenced() && alignGantryPairs(since) && !driver->pollError(true);
}

void QorControlFeed::keepDrivesAlive() {
    // With all steps zero the ticks keep the drives supplied with motion data without moving them.
    std::fill(std::begin(driveSteps), std::end(driveSteps), 0);
    for (int i = 0; i < kKeepAliveTicks; ++i) {
        pushTick(false);
    }
    driver->flushMotion(true);
    fputs("Preventing drive auto-disable\n", g_log_file);
}

void QorControlFeed::recordFollowingError() {
    if (!recording || !recordedSamples) {
        return;
    }
    driver->readPositions(driveCount, g_recordedDrivePositions, g_recordedFollowingErrors, false);
    const auto commanded = [](const QorControlAxis& axis) {
        const int drive = std::clamp(axis.drive, 0, kDrives - 1);
        // Taking the following error off the drive's counter gives the commanded position. With
        // counter 1000, error 20, home offset 100 and home steps 0 this is 880 steps, or 8.8 at a
        // step distance of 0.01.
        const int64_t counter = int64_t(g_recordedDrivePositions[drive]) - g_recordedFollowingErrors[drive];
        return double(stepsFromDrive(axis, counter)) * axis.stepDistance;
    };
    const int index = recordIndex;
    point3d& sample = recordedSamples[index];
    sample.x = commanded(*axes[kAxisX]) - toolOffset.x;
    sample.y = commanded(*axes[kAxisY]) - toolOffset.y;
    sample.z = axes[kAxisZ]->enabled ? commanded(*axes[kAxisZ]) - toolOffset.z : 0;
    if (index > 0) {
        const point3d& previous = recordedSamples[index - 1];
        if (std::fabs(sample.x - previous.x) + std::fabs(sample.y - previous.y) +
                std::fabs(sample.z - previous.z) <
            kSameSample) {
            // The slot is already written but the index stays, so the next sample overwrites it
            // and a machine at rest does not fill the ring. Slot 0 is not compared with a
            // predecessor, so its sample is kept even after the ring has wrapped.
            return;
        }
    }
    recordIndex = index + 1 >= kRecordedSamples ? 0 : index + 1;
}
