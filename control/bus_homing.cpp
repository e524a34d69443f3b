// Full homing on bus drives. The drives search with the homing directions set, so every search
// sends negative step counts; the cards repeat the last tick while their queues are empty, so the
// search at home speed sends nothing until a switch is seen. Every end, a stopped one too, puts back
// the A-gantry slave, the step distances and the drive directions.
#include "control/bus_homing.h"

#include "config/qorcontrol_prefs.h"
#include "drivers/qorbus_control.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kStartPauseMs = 30;
constexpr double kSecondZOutputMs = 100;
constexpr int kLargestOutputNumber = 99;
constexpr char kSequenceEnd = '*';
constexpr double kMidTravelLow = 0.1;
constexpr double kMidTravelHigh = 0.9;
constexpr int kSettleTicks = 32;
constexpr double kEndPauseMs = 25;
constexpr double kQuarterDegree = 0.004363323129985824;
constexpr int kSwingTicks = 40;
constexpr int kSwingBatchTicks = 16;
constexpr int kSpindleOffScript = 3;

// The environment's output for a second Z, when it names one from 0 to 99.
int secondZOutput() {
    const char* text = std::getenv("SECOND_Z_ON_OUTPUT");
    if (!text || !std::isdigit(static_cast<unsigned char>(*text))) {
        return -1;
    }
    char* end = nullptr;
    const long output = std::strtol(text, &end, 10);
    return *end == '\0' && output <= kLargestOutputNumber ? int(output) : -1;
}

void fullTurningRange(QorControlAxis& axis) {
    if (axis.enabled) {
        static_cast<QorControlOrientationAxis&>(axis).setSymmetric(false);
    }
}

}  // namespace

namespace homing {

bool BusHoming::readyForHome() {
    const int input = c_.readyForHomeInput;
    if (c_.simulation || input < 0) {
        return true;
    }
    if (c_.driver->readInput(unsigned(input), nullptr) || c_.driver->readInput(unsigned(input), nullptr)) {
        return true;
    }
    c_.mustHome = true;
    c_.emergencyStop();
    return false;
}

// A stop, a driver fault on the poll, or an alarm that pauses.
bool BusHoming::stopOrPause() {
    return homing::pollPausingAlarm(c_) || c_.checkStop(true);
}

void BusHoming::restoreStepDistances() {
    for (QorControlAxis* axis : c_.axes) {
        if (axis->enabled && !axis->isLinear()) {
            axis->stepDistance = homing::nominalStepDistance(*axis);
        }
    }
}

void BusHoming::restore() {
    if (restored_) {
        return;
    }
    restored_ = true;
    putBackAGantrySlave();
    restoreStepDistances();
    c_.setHomingDirections(false);
}

void BusHoming::endStopped() {
    c_.driver->reset();
    c_.driver->flushMotion(true);
    restore();
    c_.endWork(c_.homing);
    c_.mustHome = true;
}

bool BusHoming::homeSequence() {
    const bool release = std::getenv("QORCONTROL_SAHOME_FINETUNE") != nullptr;
    for (const char* step = c_.homingSequence; *step && *step != kSequenceEnd; ++step) {
        for (QorControlAxis* axis : c_.axes) {
            if (!axis->enabled || std::toupper(static_cast<unsigned char>(axis->letter)) != *step) {
                continue;
            }
            c_.homeAxis(axis, release);
            if (c_.checkStop(true)) {
                return false;
            }
            c_.beginWork(c_.homing);
        }
    }
    return true;
}

bool BusHoming::homeMidTravelAxes() {
    for (int i : {kAxisX, kAxisY, kAxisC}) {
        QorControlAxis& axis = *c_.axes[i];
        const double w = homing::travelFraction(axis);
        if (!axis.enabled || w <= kMidTravelLow || w >= kMidTravelHigh ||
            !homing::readsTwice(axis, *c_.driver, true)) {
            continue;
        }
        c_.homeAxis(&axis, false);
        if (c_.checkStop(true)) {
            return false;
        }
        c_.beginWork(c_.homing);
    }
    return true;
}

// The A axis's slave is searched as C2 when C2 is free, so that it finds its own switch.
void BusHoming::detachAGantrySlave() {
    QorControlAxis& a = *c_.axes[kAxisA];
    QorControlAxis& c2 = *c_.axes[kAxisC2];
    if (!currentPrefs() || !currentPrefs()->enable_a_gantry || currentPrefs()->enable_c2_axis ||
        !a.gantrySlave || c2.enabled) {
        return;
    }
    c2Kept_.copySettings(c2);
    keptSlave_ = a.gantrySlave;
    c2.copySettings(*keptSlave_);
    c2.gantrySlave = nullptr;
    a.gantrySlave = nullptr;
}

void BusHoming::putBackAGantrySlave() {
    if (!keptSlave_) {
        return;
    }
    QorControlAxis& c2 = *c_.axes[kAxisC2];
    c2.copySettings(c2Kept_);
    c2.enabled = false;
    c_.axes[kAxisA]->gantrySlave = keptSlave_;
    keptSlave_ = nullptr;
}

// A failed alignment has asked for a stop, which the next stop check turns into the end.
bool BusHoming::alignSlaves() {
    for (QorControlAxis* axis : c_.axes) {
        if (c_.checkStop(false)) {
            return false;
        }
        if (axis->enabled && axis->gantrySlave) {
            c_.alignGantrySlave(axis->gantrySlave);
        }
    }
    return true;
}

void BusHoming::logDriveOffsets() {
    int positions[QorControlFeed::kDrives] = {};
    c_.driver->readPositions(c_.driveCount, positions, nullptr, false);
    const int divisor = std::max(c_.driver->getEncoderDivisor(), 1);
    for (int drive = 0; drive < c_.driveCount; ++drive) {
        fprintf(g_log_file, "axis %d home offset = %d pulses.\n", drive, positions[drive] / divisor);
    }
}

// Pushes count ticks of the steps set with a stop test before every batch, as the seek does, so a stop
// lets no more than the rest of one batch out. False on a stop.
bool BusHoming::pushTestingStop(int count) {
    for (int i = 0; i < count; ++i) {
        if (i % kSwingBatchTicks == 0 && c_.checkStop(false)) {
            return false;
        }
        ticks_.push(false);
    }
    return true;
}

// Turns C by +10, -20 and +10 degrees so its feedback encoder sees its index; false when a stop came
// during one of the turns or after the last.
bool BusHoming::swingCAxis() {
    const QorControlAxis& cAxis = *c_.axes[kAxisC];
    const auto* rotary = dynamic_cast<const QorControlOrientationAxis*>(&cAxis);
    if (!cAxis.enabled || !rotary || rotary->feedbackEncoderResolution == 0 ||
        unsigned(cAxis.drive) >= unsigned(QorControlFeed::kDrives)) {
        return true;
    }
    const int s = BusTicks::stepsOf(cAxis, kQuarterDegree);
    for (int turn : {kSwingTicks, -2 * kSwingTicks, kSwingTicks}) {
        ticks_.zero();
        c_.driveSteps[cAxis.drive] = turn < 0 ? -s : s;
        if (!pushTestingStop(std::abs(turn))) {
            return false;
        }
        ticks_.zero();
        ticks_.push(false);
        ticks_.push(false);
        ticks_.push(true);
        ticks_.waitEmpty();
    }
    return !c_.checkStop(false);
}

void BusHoming::finish() {
    for (QorControlAxis* axis : c_.axes) {
        homing::setAtHome(*axis);
    }
    c_.publishView();  // the window showed where the drives travelled until now
    c_.endWork(c_.homing);
    c_.vouchForPosition(stopsBefore_);
    c_.currentSpeed = 0;
    QorControlAxis* slave = keptSlave_;
    restore();
    if (slave) {
        homing::setAtHome(*c_.axes[kAxisA]);
        c_.alignGantrySlave(slave);
    }
    if (std::getenv("QORCONTROL_DEBUG_MEMORY")) {
        c_.driver->setCardMode(1);
    }
    c_.pollAlarms(false, true);
    if (homing::onUdpBus(c_)) {
        if (auto* bus = dynamic_cast<QorBusControl*>(c_.driver.get())) {
            bus->confirmHomed();
        }
    }
    c_.checkHomeEncoderOffsets(nullptr);
    if (c_.tools[1].useSpindleScripts) {
        c_.runToolScript(kSpindleOffScript, 1);
    }
}

bool BusHoming::run() {
    c_.resumePoint.n = 0;
    ticks_.zero();
    c_.beginWork(c_.homing);
    c_.clock.sleep(kStartPauseMs);
    c_.reset(stopsBefore_);
    if (c_.driver->pollError(true)) {
        c_.endWork(c_.homing);
        return true;
    }
    c_.setRunning(true);
    c_.headUp();
    c_.disableTool(true);
    const int secondZ = secondZOutput();
    if (secondZ >= 0) {
        c_.driver->writeOutput(unsigned(secondZ), true);
        c_.clock.sleep(kSecondZOutputMs);
        c_.homeAxis(c_.axes[kAxisZ], false);
        c_.driver->writeOutput(unsigned(secondZ), false);
        c_.clock.sleep(kSecondZOutputMs);
    }
    c_.selectTool(0, true);
    fullTurningRange(*c_.axes[kAxisC]);
    fullTurningRange(*c_.axes[kAxisC2]);
    if (!homeSequence() || !homeMidTravelAxes()) {
        return false;
    }
    detachAGantrySlave();
    for (int i = 0; i < QorControl::kAxes; ++i) {
        QorControlAxis& axis = *c_.axes[i];
        moving_[i] = axis.enabled;
        if (axis.enabled && !axis.isLinear()) {
            homing::scaleRotaryForHoming(c_, axis);
        }
    }
    if (stopOrPause()) {
        return false;
    }
    if (!homing::homingSkipped(*c_.driver)) {
        startFollowingDrives();
        if (!search() || !release()) {
            return false;
        }
        ticks_.zero();
        ticks_.pushRepeated(kSettleTicks);
        ticks_.waitEmpty();
        if (!alignSlaves()) {
            return false;
        }
        ticks_.waitEmpty();
        c_.driver->setCardMode(0);
        ticks_.waitEmpty();
        c_.clock.sleep(kEndPauseMs);
        if (std::getenv("QORCONTROL_DEBUG_HOMING")) {
            logDriveOffsets();
        }
    }
    restoreStepDistances();
    if (homing::onUdpBus(c_) && (!c_.fineTuneHomePositions() || c_.checkStop(false))) {
        return false;
    }
    c_.clock.sleep(kEndPauseMs);
    c_.reset(stopsBefore_);
    c_.setRunning(true);
    c_.clock.sleep(kEndPauseMs);
    if (!swingCAxis()) {
        return false;
    }
    finish();
    return true;
}

}  // namespace homing

void QorControlFeed::homeAll() {
    homing::BusHoming run(*this);
    if (!run.readyForHome()) {
        return;
    }
    if (!run.run()) {
        run.endStopped();
    }
}
