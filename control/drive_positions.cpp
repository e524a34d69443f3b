// Rebuilding the controller's step counters from the drives' own position counters.
#include "control/drive_probe.h"
#include "platform/program_log.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kNotRead = AxisFields::kEncoderOffsetUnset;

// An axis whose drive did not answer or whose home offset was never taken has no trustworthy
// position: rebuilding it would turn garbage into a step counter.
bool setFromDrive(QorControlAxis& axis, int value) {
    if (value == kNotRead || axis.homeEncoderOffset == AxisFields::kEncoderOffsetUnset) {
        return false;
    }
    axis.position = stepsFromDrive(axis, value);
    return true;
}

// An endless rotary axis's angle folded back into its limits.
void foldEndlessAngle(QorControlAxis& axis) {
    const auto* rotary = dynamic_cast<const QorControlOrientationAxis*>(&axis);
    const double span = axis.maxLimit - axis.minLimit;
    if (!rotary || rotary->range != 0 || span <= 0) {
        return;
    }
    double angle = double(axis.position) * axis.stepDistance;
    while (angle > axis.maxLimit) {
        angle -= span;
    }
    while (angle < axis.minLimit) {
        angle += span;
    }
    axis.position = std::llround(angle / axis.stepDistance);
}

}  // namespace

bool QorControlFeed::readDrivePositions() {
    int values[kDrives];
    for (int& value : values) {
        value = kNotRead;
    }
    driver->readPositions(driveCount, values, nullptr, false);
    const int lastDrive = driver->getNumAxes() - 1;
    bool ok = true;
    for (QorControlAxis* axis : axes) {
        if (!axis->enabled) {
            continue;
        }
        const int value = axis->drive >= 0 && axis->drive < kDrives ? values[axis->drive] : kNotRead;
        if (!setFromDrive(*axis, value)) {
            fprintf(g_log_file, "Error reading Axis '%c' position\n", axis->letter);
            if (value == kNotRead && axis->drive == lastDrive && getenv("QORCONTROL_FORCE_N_AXIES")) {
                axis->position = axis->homeSteps;
            } else {
                ok = false;
            }
        }
        QorControlAxis* slave = axis->gantrySlave;
        if (slave &&
            !(slave->drive >= 0 && slave->drive < kDrives && setFromDrive(*slave, values[slave->drive]))) {
            ok = false;
        }
    }
    if (axes[kAxisC]->enabled) {
        foldEndlessAngle(*axes[kAxisC]);
    }
    return ok;
}
