// One axis homed alone on bus drives: a creep toward its switch, at home speed when the creep does
// not find it, then off it again at the start speed when asked. An axis standing on a switch whose
// home lies mid-travel leaves it backwards and finds the edge from that side. Every end puts back
// the nominal step distance and the drives' normal directions.
#include "control/homing_steps.h"

#include <algorithm>

namespace {

using homing::BusTicks;
using homing::readsTwice;

constexpr double kAxisStartPauseMs = 30;
constexpr int kAxisCreepTicks = 180;
constexpr double kAxisRampSteps = 128;
constexpr double kBrakeSteps = 50;
constexpr int kAxisSettleTicks = 64;
constexpr int kShortSettleTicks = 8;
constexpr int kReleaseSettleTicks = 32;
constexpr double kLinearMidLow = 0.1;
constexpr double kLinearMidHigh = 0.9;
constexpr double kRotaryMidLow = 0.25;
constexpr double kRotaryMidHigh = 0.75;

class AxisHoming {
  public:
    AxisHoming(QorControlFeed& c, QorControlAxis& axis) : c_(c), axis_(axis), ticks_(c) {}
    ~AxisHoming() { restore(); }

    void run(bool release);

  private:
    void restore() {
        if (restored_) {
            return;
        }
        restored_ = true;
        if (!axis_.isLinear()) {
            axis_.stepDistance = homing::nominalStepDistance(axis_);
        }
        c_.setHomingDirections(false);
    }
    bool midTravel(double w) const {
        return axis_.isLinear() ? w > kLinearMidLow && w < kLinearMidHigh
                                : w > kRotaryMidLow && w < kRotaryMidHigh;
    }
    bool stopped(bool poll, bool withReset) {
        if (!c_.checkStop(poll)) {
            return false;
        }
        if (withReset) {
            c_.driver->reset();
        }
        return true;
    }
    void drive(double speed) { ticks_.set(axis_, BusTicks::stepsOf(axis_, -b_ * c_.stepDistance(speed))); }
    bool atTarget() { return readsTwice(axis_, *c_.driver, f_); }
    // Zero steps, count ticks, the last flushed, and the wait until they have played.
    void settle(int count) {
        ticks_.set(axis_, 0);
        ticks_.pushRepeated(count);
        ticks_.waitEmpty();
    }
    // Waits for the target state while the cards repeat the last tick.
    bool waitForTarget() {
        while (!atTarget()) {
            ticks_.waitEmpty();
            if (stopped(false, true)) {
                return false;
            }
        }
        return true;
    }
    bool search();
    bool searchFast();
    bool releaseSwitch();

    QorControlFeed& c_;
    QorControlAxis& axis_;
    BusTicks ticks_;
    int b_ = 1;
    bool f_ = true;
    bool restored_ = false;
};

// The creep finds most switches; past it the axis ramps to home speed, or, with a home speed no
// higher than the start speed, keeps creeping until its switch.
bool AxisHoming::search() {
    for (int sent = 0; sent < kAxisCreepTicks; ++sent) {
        drive(c_.startSpeed);
        ticks_.push(true);
        ticks_.waitEmpty();
        if (stopped(false, true)) {
            return false;
        }
        if (atTarget()) {
            settle(kAxisSettleTicks);
            return !stopped(false, false);
        }
    }
    if (c_.homeSpeed <= c_.startSpeed) {
        if (!waitForTarget()) {
            return false;
        }
        settle(kAxisSettleTicks);
        return !stopped(false, true);
    }
    return searchFast();
}

bool AxisHoming::searchFast() {
    const double gain = (c_.homeSpeed - c_.startSpeed) / kAxisRampSteps;
    double v = c_.startSpeed;
    bool found = false;
    while (v < c_.homeSpeed && !found) {
        v = std::min(v + gain, c_.homeSpeed);
        drive(v);
        ticks_.push(true);
        if (stopped(false, true)) {
            return false;
        }
        found = atTarget();
    }
    if (!found) {
        drive(c_.homeSpeed);
        ticks_.push(true);
        ticks_.waitEmpty();
        if (stopped(true, false) || !waitForTarget()) {
            return false;
        }
    }
    const double loss = (c_.homeSpeed - c_.startSpeed) / kBrakeSteps;
    while (v >= c_.startSpeed) {
        v = std::max(v - loss, 0.0);
        drive(v);
        ticks_.push(true);
        if (stopped(false, true)) {
            return false;
        }
    }
    settle(kAxisSettleTicks);
    if (c_.checkStop(false)) {
        c_.driver->reset();
        c_.driver->flushMotion(true);
        return false;
    }
    return !homing::pollPausingAlarm(c_) && !c_.checkStop(true);
}

bool AxisHoming::releaseSwitch() {
    ticks_.set(axis_, BusTicks::stepsOf(axis_, b_ * c_.stepDistance(c_.startSpeed)));
    ticks_.push(true);
    ticks_.waitEmpty();
    while (homing::readsEither(axis_, *c_.driver, f_)) {
        c_.clock.yield();
        if (stopped(false, true)) {
            return false;
        }
    }
    settle(kReleaseSettleTicks);
    if (c_.checkStop(false)) {
        c_.driver->reset();
        c_.driver->flushMotion(true);
        return false;
    }
    return true;
}

void AxisHoming::run(bool release) {
    ticks_.zero();
    c_.setHomingDirections(true);
    if (!axis_.isLinear()) {
        axis_.stepDistance = homing::nominalStepDistance(axis_);
    }
    const double w = homing::travelFraction(axis_);
    c_.beginWork(c_.homing);
    c_.clock.sleep(kAxisStartPauseMs);
    if (!axis_.isLinear()) {
        homing::scaleRotaryForHoming(c_, axis_);
    }
    homing::setAtHome(axis_);
    if (homing::pollPausingAlarm(c_) || c_.checkStop(true)) {
        return;
    }
    if (!homing::homingSkipped(*c_.driver)) {
        c_.driver->setCardMode(1);
        bool searching = true;
        if (readsTwice(axis_, *c_.driver, true)) {
            searching = midTravel(w);
            if (searching) {
                b_ = -1;
                f_ = false;
            }
        }
        if (searching && !search()) {
            return;
        }
        settle(kShortSettleTicks);
        if (release && !releaseSwitch()) {
            return;
        }
        c_.driver->setCardMode(0);
        ticks_.waitEmpty();
    }
    restore();
    homing::setAtHome(axis_);
    if (release) {
        c_.checkHomeEncoderOffsets(&axis_);
    }
    c_.pollAlarms(false, true);
}

}  // namespace

void QorControlFeed::homeAxis(QorControlAxis* axis, bool release) {
    if (!axis->enabled) {
        return;
    }
    resumePoint.n = 0;
    AxisHoming(*this, *axis).run(release);
    endWork(homing);
}
