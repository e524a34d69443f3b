// Full homing on bus drives. The drives search with the homing directions set, so every search
// sends negative step counts; the cards repeat the last tick while their queues are empty, so the
// search at home speed sends nothing until a switch is seen. Every end, a stopped one too, puts back
// the A-gantry slave, the step distances and the drive directions.
#include "control/homing_steps.h"

#include "config/qorcontrol_prefs.h"
#include "drivers/qorbus_control.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

using homing::BusTicks;

constexpr double kStartPauseMs = 30;
constexpr double kSecondZOutputMs = 100;
constexpr int kLargestOutputNumber = 99;
constexpr char kSequenceEnd = '*';
constexpr double kMidTravelLow = 0.1;
constexpr double kMidTravelHigh = 0.9;
constexpr int kCreepTicks = 250;
constexpr int kSettleTicks = 32;
constexpr int kShortestBraking = 24;
constexpr int kLongestBraking = 38;
constexpr double kRampSteps = 140;
constexpr int kQueueCheckPasses = 100;
constexpr int kQueueCheckLevel = 64;
constexpr double kPassSleepMs = 2;
constexpr double kReleasePauseMs = 50;
constexpr double kEndPauseMs = 25;
constexpr double kQuarterDegree = 0.004363323129985824;
constexpr int kSwingTicks = 40;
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

// One full homing: the working values of the ten axes and what must be put back at its end.
class BusHoming {
  public:
    explicit BusHoming(QorControlFeed& c) : c_(c), ticks_(c) {}
    ~BusHoming() { restore(); }

    bool readyForHome();
    // Steps 2 to the end; false when it ended as stopped.
    bool run();
    void endStopped();

  private:
    bool homeSequence();
    bool homeMidTravelAxes();
    void detachAGantrySlave();
    void putBackAGantrySlave();
    void restore();
    void restoreStepDistances();
    bool stopOrPause();
    bool search();
    bool creep(int tickLimit);
    bool searchAtHomeSpeed();
    bool release();
    bool alignSlaves();
    void logDriveOffsets();
    void swingCAxis();
    void finish();
    bool anyMoving() const {
        return std::any_of(std::begin(moving_), std::end(moving_), [](bool m) { return m; });
    }
    void setMovingSteps(double distance, bool others);
    void countIdlePass(bool sleep);

    QorControlFeed& c_;
    BusTicks ticks_;
    bool moving_[QorControl::kAxes] = {};
    double perTick_[QorControl::kAxes] = {};
    int idlePasses_ = 0;
    QorControlAxis* keptSlave_ = nullptr;
    QorControlOrientationAxis c2Kept_;
};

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
    putBackAGantrySlave();
    restoreStepDistances();
    c_.setHomingDirections(false);
}

void BusHoming::endStopped() {
    c_.driver->reset();
    c_.driver->flushMotion(true);
    restore();
    c_.homing = false;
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
            c_.homing = true;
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
        c_.homing = true;
    }
    return true;
}

// The A axis's slave is searched as C2 when C2 is free, so that it finds its own switch.
void BusHoming::detachAGantrySlave() {
    QorControlAxis& a = *c_.axes[kAxisA];
    QorControlAxis& c2 = *c_.axes[kAxisC2];
    if (!g_prefs || !g_prefs->enable_a_gantry || g_prefs->enable_c2_axis || !a.gantrySlave || c2.enabled) {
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

void BusHoming::setMovingSteps(double distance, bool others) {
    for (int i = 0; i < QorControl::kAxes; ++i) {
        const QorControlAxis& axis = *c_.axes[i];
        if (moving_[i]) {
            ticks_.set(axis, BusTicks::stepsOf(axis, distance));
        } else if (others && axis.enabled) {
            ticks_.set(axis, 0);
        }
    }
}

// Up to tickLimit creep ticks (0: until every axis has found its switch).
bool BusHoming::creep(int tickLimit) {
    const double d0 = c_.stepDistance(c_.startSpeed);
    for (int sent = 0; anyMoving() && (tickLimit == 0 || sent < tickLimit); ++sent) {
        for (int i = 0; i < QorControl::kAxes; ++i) {
            if (moving_[i] && homing::readsTwice(*c_.axes[i], *c_.driver, true)) {
                moving_[i] = false;
            }
        }
        setMovingSteps(-d0, true);
        ticks_.push(true);
        ticks_.waitEmpty();
        if (c_.checkStop(false) || (tickLimit == 0 && homing::pollPausingAlarm(c_))) {
            return false;
        }
    }
    return true;
}

void BusHoming::countIdlePass(bool sleep) {
    if (++idlePasses_ % kQueueCheckPasses == 0) {
        c_.driver->waitQueueLevel(kQueueCheckLevel);
    } else if (sleep) {
        c_.clock.sleep(kPassSleepMs);
    } else {
        c_.clock.yield();
    }
}

bool BusHoming::searchAtHomeSpeed() {
    for (double v = c_.startSpeed; c_.homeSpeed > v; v += (c_.homeSpeed - c_.startSpeed) / kRampSteps) {
        setMovingSteps(-c_.stepDistance(v), true);
        ticks_.push(false);
        if (c_.checkStop(false)) {
            return false;
        }
    }
    const double o = c_.stepDistance(c_.homeSpeed);
    const int j =
        std::clamp(int(1.5 * c_.homeSpeed / c_.startSpeed + 0.5), kShortestBraking, kLongestBraking);
    for (int i = 0; i < QorControl::kAxes; ++i) {
        perTick_[i] = moving_[i] ? o : 0;
    }
    setMovingSteps(-o, true);
    ticks_.push(true);
    ticks_.waitEmpty();
    if (c_.checkStop(true)) {
        return false;
    }
    while (anyMoving()) {
        if (c_.checkStop(false)) {
            return false;
        }
        bool seen[QorControl::kAxes] = {};
        bool anySeen = false;
        for (int i = 0; i < QorControl::kAxes; ++i) {
            seen[i] = moving_[i] && c_.axes[i]->isHomeSensorActive(*c_.driver);
            anySeen = anySeen || seen[i];
        }
        if (!anySeen) {
            countIdlePass(true);
            continue;
        }
        bool stoppedOne = false;
        for (int i = 0; i < QorControl::kAxes; ++i) {
            if (seen[i] && perTick_[i] > o / j + 1e-6) {
                perTick_[i] -= o / j;
            } else if (seen[i]) {
                perTick_[i] = 0;
                moving_[i] = false;
                stoppedOne = true;
            }
        }
        for (int i = 0; i < QorControl::kAxes; ++i) {
            if (c_.axes[i]->enabled) {
                ticks_.set(*c_.axes[i], BusTicks::stepsOf(*c_.axes[i], -perTick_[i]));
            }
        }
        if (stoppedOne) {
            ticks_.push(false);
            ticks_.push(false);
        }
        ticks_.push(true);
        ticks_.waitEmpty();
    }
    return true;
}

// Creep, then at home speed for the axes still searching; with a home speed no higher than the
// start speed those keep creeping until their switches instead of counting as home where they stand.
bool BusHoming::search() {
    c_.mustHome = true;
    c_.setHomingDirections(true);
    c_.driver->setCardMode(1);
    if (!creep(kCreepTicks)) {
        return false;
    }
    setMovingSteps(-c_.stepDistance(c_.startSpeed), true);
    ticks_.pushRepeated(kSettleTicks);
    ticks_.waitEmpty();
    if (c_.checkStop(false)) {
        return false;
    }
    if (anyMoving()) {
        return c_.homeSpeed > c_.startSpeed ? searchAtHomeSpeed() : creep(0);
    }
    return true;
}

// Every axis off its switch at the start speed; a switch must read off twice, from fresh inputs,
// before its axis stops.
bool BusHoming::release() {
    ticks_.waitEmpty();
    if (stopOrPause()) {
        return false;
    }
    c_.clock.sleep(kReleasePauseMs);
    ticks_.waitEmpty();
    for (int i = 0; i < QorControl::kAxes; ++i) {
        moving_[i] = c_.axes[i]->enabled;
    }
    setMovingSteps(c_.stepDistance(c_.startSpeed), false);
    ticks_.push(true);
    ticks_.waitEmpty();
    if (c_.checkStop(true)) {
        return false;
    }
    IBDriver& d = *c_.driver;
    while (anyMoving()) {
        d.refreshInputs();
        bool stoppedOne = false;
        for (int i = 0; i < QorControl::kAxes; ++i) {
            QorControlAxis& axis = *c_.axes[i];
            if (!moving_[i] || axis.isHomeSensorActive(d)) {
                continue;
            }
            d.invalidateInputs();
            d.refreshInputs();
            if (!axis.isHomeSensorActive(d)) {
                moving_[i] = false;
                ticks_.set(axis, 0);
                stoppedOne = true;
            }
        }
        d.invalidateInputs();
        if (stoppedOne) {
            ticks_.push(true);
            ticks_.waitEmpty();
        } else {
            countIdlePass(false);
        }
        if (c_.checkStop(false)) {
            return false;
        }
    }
    return true;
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

// Turns C by +10, -20 and +10 degrees so its feedback encoder sees its index.
void BusHoming::swingCAxis() {
    const QorControlAxis& cAxis = *c_.axes[kAxisC];
    const auto* rotary = dynamic_cast<const QorControlOrientationAxis*>(&cAxis);
    if (!cAxis.enabled || !rotary || rotary->feedbackEncoderResolution == 0 ||
        unsigned(cAxis.drive) >= unsigned(QorControlFeed::kDrives)) {
        return;
    }
    const int s = BusTicks::stepsOf(cAxis, kQuarterDegree);
    for (int turn : {kSwingTicks, -2 * kSwingTicks, kSwingTicks}) {
        ticks_.zero();
        c_.driveSteps[cAxis.drive] = turn < 0 ? -s : s;
        for (int i = 0; i < std::abs(turn); ++i) {
            ticks_.push(false);
        }
        ticks_.zero();
        ticks_.push(false);
        ticks_.push(false);
        ticks_.push(true);
        ticks_.waitEmpty();
    }
}

void BusHoming::finish() {
    for (QorControlAxis* axis : c_.axes) {
        homing::setAtHome(*axis);
    }
    c_.homing = false;
    c_.mustHome = false;
    c_.currentSpeed = 0;
    c_.setHomingDirections(false);
    if (keptSlave_) {
        QorControlAxis* slave = keptSlave_;
        putBackAGantrySlave();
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
    c_.homing = true;
    c_.clock.sleep(kStartPauseMs);
    c_.reset();
    if (c_.driver->pollError(true)) {
        c_.homing = false;
        return true;
    }
    c_.setRunning(true);
    c_.headUp();
    c_.disableTool(false);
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
    for (QorControlAxis* axis : c_.axes) {
        homing::setAtHome(*axis);
    }
    if (!homing::homingSkipped(*c_.driver)) {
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
    c_.reset();
    c_.setRunning(true);
    c_.clock.sleep(kEndPauseMs);
    swingCAxis();
    finish();
    return true;
}

}  // namespace

void QorControlFeed::homeAll() {
    BusHoming run(*this);
    if (!run.readyForHome()) {
        return;
    }
    if (!run.run()) {
        run.endStopped();
    }
}
