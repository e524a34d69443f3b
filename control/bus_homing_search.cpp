// The common search of full homing on bus drives: a creep, then at home speed for the axes not yet
// on their switches, each braking over j ticks from the pass that first sees its switch, and the
// release off the switches at the start speed. Meanwhile the axes' counters follow the drives' own,
// so the coordinates show where the drives travel.
#include "control/bus_homing.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kSearchCreepTicks = 250;
constexpr int kShortestBraking = 24;
constexpr int kLongestBraking = 38;
constexpr double kSearchRampSteps = 140;
constexpr int kQueueCheckPasses = 100;
constexpr int kQueueCheckLevel = 64;
constexpr double kPassSleepMs = 2;
constexpr double kReleasePauseMs = 50;
constexpr int kSearchSettleTicks = 32;
constexpr int kNotRead = AxisFields::kEncoderOffsetUnset;

// The enabled axes and their gantry slaves on a drive of the bus controller.
template <class Visit>
void forEachDriveAxis(QorControlFeed& c, Visit visit) {
    for (QorControlAxis* axis : c.axes) {
        for (QorControlAxis* a : {axis, axis->gantrySlave}) {
            if (a && a->enabled && unsigned(a->drive) < unsigned(QorControlFeed::kDrives)) {
                visit(*a);
            }
        }
    }
}

// Each drive's own counter; kNotRead for a drive that did not answer.
void readDriveCounters(QorControlFeed& c, int (&counters)[QorControlFeed::kDrives]) {
    std::fill(std::begin(counters), std::end(counters), kNotRead);
    c.driver->readPositions(c.driveCount, counters, nullptr, false);
}

}  // namespace

namespace homing {

// The drives' counters move as the axes' do (see stepsFromDrive); a drive that did not answer keeps
// its axes where they were.
void BusHoming::startFollowingDrives() {
    int counters[QorControlFeed::kDrives];
    readDriveCounters(c_, counters);
    forEachDriveAxis(c_, [this, &counters](QorControlAxis& axis) {
        drivesAtStart_[axis.drive] = counters[axis.drive];
        stepsAtStart_[axis.drive] = axis.position;
    });
    followDueTicks_ = c_.clock.now();
}

// A read of the counters is an exchange with every card: at most one per view period.
void BusHoming::followDrivesWhenDue() {
    const int64_t now = c_.clock.now();
    if (now < followDueTicks_) {
        return;
    }
    followDueTicks_ = now + int64_t(g_tsc_ticks_per_second * QorControl::kViewPeriodSeconds);
    int counters[QorControlFeed::kDrives];
    readDriveCounters(c_, counters);
    forEachDriveAxis(c_, [this, &counters](QorControlAxis& axis) {
        const int drive = axis.drive;
        if (counters[drive] != kNotRead && drivesAtStart_[drive] != kNotRead) {
            axis.position = stepsAtStart_[drive] + counters[drive] - drivesAtStart_[drive];
        }
    });
    c_.publishView();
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
        followDrivesWhenDue();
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
    for (double v = c_.startSpeed; c_.homeSpeed > v; v += (c_.homeSpeed - c_.startSpeed) / kSearchRampSteps) {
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
        followDrivesWhenDue();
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
    if (!creep(kSearchCreepTicks)) {
        return false;
    }
    setMovingSteps(-c_.stepDistance(c_.startSpeed), true);
    ticks_.pushRepeated(kSearchSettleTicks);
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
    // An orientation axis scaled for homing may cover less than a step per tick at the start speed;
    // it still moves a step per tick, or it would never leave its switch.
    const double d1 = c_.stepDistance(c_.startSpeed);
    for (int i = 0; i < QorControl::kAxes; ++i) {
        QorControlAxis& axis = *c_.axes[i];
        moving_[i] = axis.enabled;
        if (axis.enabled) {
            ticks_.set(axis, std::max(BusTicks::stepsOf(axis, d1), 1));
        }
    }
    ticks_.push(true);
    ticks_.waitEmpty();
    if (c_.checkStop(true)) {
        return false;
    }
    IBDriver& d = *c_.driver;
    while (anyMoving()) {
        followDrivesWhenDue();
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

}  // namespace homing
