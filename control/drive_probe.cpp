/*
 * Streams a straight move toward a sensor tick by tick, reading the sensor between passes. aim
 * sets the direction and choosePassLength the ticks per pass; approach and releaseFrom then
 * alternate sensor reads with passes of samples. A read also refreshes the queue level that sizes
 * the next pass, so it has to come first. stand restarts a tick count that advance carries on, and
 * that count times the synchronous start of a UDP bus.
 */
#include "control/drive_probe.h"
#include "drivers/qorbus_control.h"

#include <algorithm>
#include <cmath>
#include <cstring>

DriveProbe::DriveProbe(QorControlFeed& c, bool threeD, const PathPoint& start)
    : c_(c), threeD_(threeD), udp_(std::strcmp(c.driver->getName(), "QorBUS-UDP") == 0), point_(start) {}

double DriveProbe::aim(const PathPoint& target) {
    double squares = 0;
    for (auto field : kAxisFields) {
        direction_.*field = target.*field - point_.*field;
        squares += direction_.*field * direction_.*field;
    }
    const double distance = std::sqrt(squares);
    for (auto field : kAxisFields) {
        // A target 3 away in x and 4 in y gives distance 5 and direction 0.6, 0.8. At distance
        // zero the direction is zero, as dividing would put NaN into the samples.
        direction_.*field = distance > 0 ? direction_.*field / distance : 0;
    }
    return distance;
}

void DriveProbe::choosePassLength(int input, int input2, bool sameInputs) {
    const int ownInputs = c_.driver->getNumInputs();
    if (std::strcmp(c_.driver->getName(), "QorBUS-Serial") == 0) {
        passLength_ = 12;
    } else if (input >= ownInputs || input2 >= ownInputs || sameInputs) {
        passLength_ = 4;
    } else {
        passLength_ = 2;
    }
}

bool DriveProbe::active(int input) {
    return c_.driver->readInput(unsigned(input), &queued_);
}

int DriveProbe::ticksToSend() {
    if (queued_ < kQueueGuard) {
        return passLength_;
    }
    c_.clock.yield();
    return 0;
}

bool DriveProbe::approach(double& remaining, double& v, double speed, double rise, int input, int input2) {
    for (int pass = 0; remaining > 0; ++pass) {
        if (activeTwice(input2 >= 0 && pass % 2 ? input2 : input)) {
            break;
        }
        for (int i = 0, n = ticksToSend(); i < n; ++i) {
            const double d = c_.stepDistance(v);
            advance(d, v);
            // Tested only between passes, so remaining may end below zero by part of a pass.
            remaining -= d;
            // A probe slower than the start speed has a negative rise: v comes down to the
            // probing speed and stays there instead of falling through zero.
            v = rise < 0 ? std::max(v + rise, speed) : std::min(v + rise, speed);
        }
        if (c_.checkStop(false)) {
            return false;
        }
    }
    syncAt_ = 0;  // the braking ticks that follow start nothing
    return true;
}

bool DriveProbe::releaseFrom(int input, double v) {
    while (active(input) || active(input)) {
        for (int i = 0, n = ticksToSend(); i < n; ++i) {
            advance(-c_.stepDistance(v), v);
        }
        if (c_.checkStop(false)) {
            return false;
        }
    }
    syncAt_ = 0;
    return true;
}

void DriveProbe::stand(int count, int syncAt, double v) {
    for (int i = 0; i < count; ++i) {
        emit(v);
    }
    ticks_ = kStandingTicks;
    syncAt_ = syncAt;
}

void DriveProbe::advance(double distance, double v) {
    for (auto field : kAxisFields) {
        point_.*field += direction_.*field * distance;
    }
    emit(v);
    // Equality makes the start fire once per stand. The count resumes at 32 after standing, so a
    // sync at 160 falls on the 128th moving sample; a syncAt_ of 0 is never met, because the count
    // is raised before the test.
    if (++ticks_ == syncAt_ && udp_) {
        if (auto* bus = dynamic_cast<QorBusControl*>(c_.driver.get())) {
            bus->syncStart(true);
        }
    }
}

void DriveProbe::emit(double v) {
    if (threeD_) {
        c_.outputSample3D({point_.x, point_.y, point_.z}, v, true, 0, 0);
        return;
    }
    PathPoint sample = point_;
    sample.f = v;
    c_.outputSample6D(sample);
}
