// Moves toward a sensor on bus drives: they stream their own samples a few ticks per pass, read the
// sensor between passes, and take the place where it switched from the drives' own counters.
#include "control/drive_probe.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr auto& kAxisFields = DriveProbe::kAxisFields;
// The position of a letter here is also its index into kAxisFields and, in presentPoint, into the
// controller's first six axes, so the three orders must stay the same.
constexpr char kAxisLetters[] = "XYZABC";

// Marks a drive move as running for as long as it lives, so that every way out clears the mark.
class ActiveMove {
  public:
    explicit ActiveMove(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
    ~ActiveMove() { flag_ = false; }
    // A copy would clear the shared flag when it died, while the move it was copied from was still
    // running.
    ActiveMove(const ActiveMove&) = delete;
    ActiveMove& operator=(const ActiveMove&) = delete;

  private:
    std::atomic<bool>& flag_;
};

bool named(const IBDriver& driver, const char* name) {
    return std::strcmp(driver.getName(), name) == 0;
}

// The millimetres (radians) of an axis from its drive's counter.
double driveValue(const QorControlAxis& axis, int counter) {
    return double(stepsFromDrive(axis, counter)) * axis.stepDistance;
}

// The six main axes where their step counters stand.
PathPoint presentPoint(const QorControl& c) {
    // The applied correction stays in, unlike in positionLessCorrection: 12000 steps of 0.001 mm
    // give 12 mm.
    PathPoint p;
    for (int i = 0; i < 6; ++i) {
        const QorControlAxis& axis = *c.axes[i];
        p.*kAxisFields[i] = double(axis.position) * axis.stepDistance;
    }
    return p;
}

}  // namespace

// Runs X, Y, Z in a straight line toward target, brakes once the sensor switches, backs off it
// unless input2 is -2, and works out the place from the drives' counters. A failed move leaves
// result unwritten, so callers must check the answer first. The target is not clamped to the axis
// limits here.
bool QorControlFeed::driveMoveTo(const point3d* target, point3d* result, double speed, int input,
                                 int input2) {
    driver->waitQueueLevel(0);
    const PathPoint start = presentPoint(*this);
    double v = startSpeed;
    if (named(*driver, "Null Driver")) {
        *result = {start.x, start.y, start.z};
        return true;
    }
    DriveProbe probe(*this, true, start);
    PathPoint end = start;
    end.x = target->x;
    end.y = target->y;
    end.z = target->z;
    double remaining = probe.aim(end);
    // A sensor that is already on has no switching place to find, so the move is refused before
    // the running mark is set or a sample is sent.
    if (input < 0 || speed <= 0 || remaining < DriveProbe::kMinDistance || probe.active(input)) {
        return false;
    }
    probe.choosePassLength(input, input2, false);
    const bool serial = named(*driver, "QorBUS-Serial");
    ActiveMove active(driveMoveActive);
    probe.stand(DriveProbe::kStandingTicks, DriveProbe::kApproachSync, v);
    if (!probe.approach(remaining, v, speed, (speed - startSpeed) / 500, input, input2)) {
        return false;
    }
    bool switched = probe.activeTwice(input);
    const double fall = (speed - startSpeed) / 200;
    // Braking takes about 200 ticks from full speed: with a speed of 50 and a start speed of 10,
    // each tick loses 0.2. The loop goes on at start speed while the sensor is off and distance
    // remains, and it finishes braking even when remaining has gone below zero.
    while ((!switched && remaining > 0) || v > startSpeed) {
        // The sensor is read first so that it is polled on every pass; the second operand keeps an
        // earlier switching from being lost.
        switched = probe.activeTwice(input) || switched;
        for (int i = 0, n = probe.ticksToSend(); i < n; ++i) {
            // A probe slower than the start speed has a negative fall: it goes to the start
            // speed at once instead of speeding up for ever.
            v = v > startSpeed ? std::max(v - fall, startSpeed) : startSpeed;
            const double d = stepDistance(v);
            probe.advance(d, v);
            remaining -= d;
        }
        if (checkStop(false)) {
            return false;
        }
    }
    probe.stand(DriveProbe::kStandingTicks, DriveProbe::kReleaseSync);
    if (!switched) {
        driver->waitQueueLevel(0);
        return false;
    }
    // Longer passes mean fewer sensor readings per tick, so the release slows in proportion: start
    // speed 2 and a pass length of 4 give 0.125 on the serial bus and 0.25 otherwise.
    const double release = startSpeed * (serial ? 0.25 : 0.5) / probe.passLength();
    if (input2 != -2 && !probe.releaseFrom(input, release)) {
        return false;
    }
    int counters[kDrives] = {};
    driver->readPositions(driveCount, counters, nullptr, false);
    if (checkStop(false)) {
        return false;
    }
    // The counters are shifted along the path by the distance of the queued ticks at release
    // speed: 4 ticks of 0.001 mm move a result by 0.004 mm times that axis's share of the
    // direction.
    const double lag = stepDistance(release) * probe.queued();
    const QorControlAxis* xyz[] = {axes[kAxisX], axes[kAxisY], axes[kAxisZ]};
    double* out[] = {&result->x, &result->y, &result->z};
    for (int i = 0; i < 3; ++i) {
        // The clamp keeps the index inside counters for an axis whose drive number is out of
        // range.
        const int drive = std::clamp(xyz[i]->drive, 0, kDrives - 1);
        *out[i] = driveValue(*xyz[i], counters[drive]) + probe.direction().*kAxisFields[i] * lag;
    }
    probe.stand(20, 0);
    driver->waitQueueLevel(0);
    return true;
}

// Moves a single axis, found by its letter in either case, toward target until the sensor
// switches. Once the axis is found, result holds its starting position, and a failed move leaves
// that value there; an unknown or disabled axis gives 0.
bool QorControlFeed::driveMoveAxis(char letter, double target, double* result, double speed, int input,
                                   int input2, bool fineTune) {
    fprintf(g_log_file, "LSAA AN=%c,TP=%lg,SP=%lg,FS=%d,AS=%d\n", letter, target, speed, input, input2);
    const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
    QorControlAxis* axis = nullptr;
    for (int i = 0; i < std::min(driveCount, int(kAxes)) && !axis; ++i) {
        if (axes[i]->enabled && axes[i]->letter == upper) {
            axis = axes[i];
        }
    }
    // strchr also finds the terminator, so a zero letter is ruled out first; otherwise it would
    // index one past the last field.
    const char* slot = upper ? std::strchr(kAxisLetters, upper) : nullptr;
    if (!axis || !slot) {
        *result = 0;
        return false;
    }
    const auto field = kAxisFields[slot - kAxisLetters];
    target = std::clamp(target, axis->minLimit, axis->maxLimit);
    driver->waitQueueLevel(0);
    *result = double(axis->position) * axis->stepDistance;
    const PathPoint start = presentPoint(*this);
    PathPoint end = start;
    end.*field = target;
    double v = speed / 50;
    if (named(*driver, "Null Driver")) {
        return true;
    }
    DriveProbe probe(*this, false, start);
    double remaining = probe.aim(end);
    if (input < 0 || speed <= 0 || remaining < DriveProbe::kMinDistance || probe.active(input)) {
        return false;
    }
    probe.choosePassLength(input, input2, input == input2);
    const bool serial = named(*driver, "QorBUS-Serial");
    ActiveMove active(driveMoveActive);
    probe.stand(DriveProbe::kStandingTicks, DriveProbe::kApproachSync);
    if (!probe.approach(remaining, v, speed, speed / 400, input, input2)) {
        return false;
    }
    bool switched = probe.activeTwice(input);
    const double slowest = speed / 100;
    // Captures v by reference, so each call lowers the move's own speed. At speed 20 it loses 0.1
    // per tick and stops at 0.2.
    const auto slowDown = [&] { v = std::max(v - speed / 200, slowest); };
    // From full speed the braking lasts about 196 ticks, down to a fiftieth of speed. If the
    // sensor is still off then, the axis creeps on at a hundredth until it switches or the
    // distance is used up.
    while ((!switched && remaining > 0) || v > speed / 50) {
        switched = probe.activeTwice(input) || switched;
        for (int i = 0, n = probe.ticksToSend(); i < n; ++i) {
            slowDown();
            const double d = stepDistance(v);
            probe.advance(d, v);
            remaining -= d;
        }
        if (checkStop(false)) {
            return false;
        }
    }
    if (!switched) {
        probe.stand(DriveProbe::kStandingTicks, 0);
        driver->waitQueueLevel(0);
        return false;
    }
    const double back = fineTune ? -1 : 1;
    // Fine tuning sheds the remaining speed in the reverse direction, then leaves the switch
    // slowly, so the counters are read at the release point and not after the braking overrun.
    if (fineTune) {
        while (v > slowest) {
            slowDown();
            probe.advance(-stepDistance(v), v);
        }
        driver->waitQueueLevel(0);
        probe.stand(DriveProbe::kStandingTicks, DriveProbe::kReleaseSync);
        const double release = serial ? speed / 50 : speed / 25;
        if (!probe.releaseFrom(input, release)) {
            return false;
        }
    }
    int counters[kDrives] = {};
    driver->readPositions(driveCount, counters, nullptr, false);
    if (checkStop(false)) {
        return false;
    }
    *result = driveValue(*axis, counters[std::clamp(axis->drive, 0, kDrives - 1)]);
    // The result is already taken, so these last ticks carry the axis past the reported place.
    while (v > slowest) {
        slowDown();
        probe.advance(back * stepDistance(v), v);
    }
    probe.stand(fineTune ? 21 : 33, 0);
    driver->waitQueueLevel(0);
    return true;
}

// Moves the axes together toward target and reports no position. Unlike the other two moves it has
// no creeping search: after the approach it brakes to zero within about 16 ticks, whether or not
// the sensor switched.
bool QorControlFeed::driveMoveAxes(const PathPoint* target, double speed, int input) {
    if (speed <= 0) {
        return false;
    }
    driver->waitQueueLevel(0);
    if (named(*driver, "Null Driver")) {
        return true;
    }
    DriveProbe probe(*this, false, presentPoint(*this));
    double remaining = probe.aim(*target);
    if (input < 0 || remaining < DriveProbe::kMinDistance || probe.active(input)) {
        return false;
    }
    probe.choosePassLength(input, -1, false);
    ActiveMove active(driveMoveActive);
    probe.stand(DriveProbe::kStandingTicks, DriveProbe::kApproachSync);
    double v = speed / 50;
    if (!probe.approach(remaining, v, speed, speed / 400, input, -1)) {
        return false;
    }
    while (v > 0) {
        v = std::max(v - speed / 16, 0.0);
        probe.advance(stepDistance(v), v);
    }
    probe.stand(33, 0);
    driver->waitQueueLevel(0);
    // Read only after the queue has drained, so the answer is the sensor's state at rest; one that
    // switched on and went off again during braking counts as a failure.
    return probe.activeTwice(input);
}
