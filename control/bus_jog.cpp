// The bus-drive jog: the operator's jog command (directions, step length, acceleration mode) is read
// afresh every batch of ticks and turned into ticks, slowing down near the limits, with the hardware
// queue kept a bounded distance ahead so that a released button stops the machine promptly.
#include "control/controller_feed.h"
#include "control/homing_steps.h"
#include "control/jog_correction.h"
#include "control/plc_host.h"
#include "control/status_message.h"

#include <algorithm>

JogCorrection g_jog_correction = nullptr;

namespace {

constexpr double kStartStep = 0.0008;  // mm per tick
constexpr double kSlowStartStep = 0.0004;
constexpr double kStopStep = 0.0006;
constexpr double kTopStep = 0.04;
constexpr double kAccelerationStep = 0.0004;
constexpr int kAccelerateAfterBatches = 50;
constexpr int kQueueCheckBatches = 6;
constexpr int kQueueAhead = 240;
constexpr double kLimitZoneStep = 0.004;  // mm per tick for each mm (degree) from a limit
constexpr double kDegree = 3.14159265358979323846 / 180;

double rotationStepOf(double homeRotRelSpeed) {
    if (homeRotRelSpeed >= 0.75) {
        return 45;
    }
    if (homeRotRelSpeed >= 0.5) {
        return 90;
    }
    return homeRotRelSpeed >= 0.1 ? 180 : 360;
}

double PathPoint::*const kFields[] = {&PathPoint::x, &PathPoint::y, &PathPoint::z,
                                      &PathPoint::a, &PathPoint::b, &PathPoint::c};

class BusJog {
  public:
    explicit BusJog(QorControlFeed& c)
        : c_(c),
          udp_(homing::onUdpBus(c)),
          batch_(udp_ ? 18 : 16),
          window_(double(int(c.tickRate / 20))),
          threeAxis_(c.splineInterpolator && !c.axes[kAxisC]->enabled) {}

    int run();

  private:
    PathPoint positions() const {
        PathPoint p = restingPathPoint();
        for (int i = 0; i < 6; ++i) {
            p.*kFields[i] = double(c_.axes[i]->position) * c_.axes[i]->stepDistance;
        }
        return p;
    }
    double clampAxis(int i, double value) const {
        return std::clamp(value, c_.axes[i]->minLimit, c_.axes[i]->maxLimit);
    }
    void zeroFiltered(double command) {
        if (!threeAxis_) {
            c_.outputFiltered(command, zero());
        }
    }
    static PathPoint zero() {
        PathPoint z = restingPathPoint();
        z.x = z.y = z.z = z.a = z.b = z.c = z.f = 0;
        return z;
    }
    void drain() {
        zeroFiltered(0);
        c_.driver->flushMotion(true);
        c_.driver->waitQueueLevel(0);
    }
    void tick(const PathPoint& d, double v, double speed);
    void slowDownNearLimits(const PathPoint& d, double& v) const;
    void offerToPlc();

    QorControlFeed& c_;
    const bool udp_;
    const int batch_;
    const double window_;
    const bool threeAxis_;
    PathPoint p_ = restingPathPoint();
    PathPoint previous_ = restingPathPoint();
};

void BusJog::tick(const PathPoint& d, double v, double speed) {
    for (int i = 0; i < 3; ++i) {
        p_.*kFields[i] = clampAxis(i, p_.*kFields[i] + d.*kFields[i] * v);
    }
    if (threeAxis_) {
        c_.outputSample3D(point3d{p_.x, p_.y, p_.z}, speed, false, 0, 0);
        previous_ = p_;
        return;
    }
    for (int i = 3; i < 6; ++i) {
        p_.*kFields[i] = clampAxis(i, p_.*kFields[i] + d.*kFields[i] * v / c_.jogRotationStep);
    }
    PathPoint increment = zero();
    for (double PathPoint::*field : kFields) {
        increment.*field = p_.*field - previous_.*field;
    }
    increment.f = speed;
    if (g_jog_correction) {
        g_jog_correction(p_, increment);
        for (int i = 0; i < 6; ++i) {
            if (p_.*kFields[i] != clampAxis(i, p_.*kFields[i])) {
                p_ = previous_;
                increment = zero();
                break;
            }
        }
    }
    c_.outputFiltered(window_, increment);
    previous_ = p_;
}

void BusJog::slowDownNearLimits(const PathPoint& d, double& v) const {
    for (int n = 9; n >= 1; --n) {
        for (int i = 0; i < 6; ++i) {
            const QorControlAxis& axis = *c_.axes[i];
            const double zone = axis.isLinear() ? n : n * kDegree;
            const double at = p_.*kFields[i];
            if (d.*kFields[i] != 0 && v > kLimitZoneStep * n &&
                (at - axis.minLimit < zone || axis.maxLimit - at < zone)) {
                v = kLimitZoneStep * n;
            }
        }
    }
}

void BusJog::offerToPlc() {
    const point3d at{p_.x, p_.y, p_.z};
    if (!callPlcTrajectoryHook(1, &at, nullptr, c_.currentTool, false, c_.isSecondHeadActive(),
                               &c_.toolOffset)) {
        c_.stopRequested = true;
        g_status_message.set("Invalid JOG trajectory");
    }
}

int BusJog::run() {
    c_.jogRotationStep = rotationStepOf(c_.homeRotRelSpeed);
    double cap = c_.maxDiameterSpeed;
    PathPoint& command = c_.lastCommandedPoint;
    command.x = command.y = command.z = command.a = command.b = command.c = command.f = command.s = 0;
    c_.manualStopRequested = false;
    if (c_.slowJog) {
        cap /= 5;
        c_.setHomingDirections(false);
        for (QorControlAxis* axis : c_.axes) {
            if (axis->enabled) {
                axis->stepDistance = axis->turnDistance / (axis->microsteps * axis->turnSteps);
            }
        }
    }
    p_ = previous_ = positions();
    c_.jogging = true;
    if (!threeAxis_) {
        c_.outputFiltered(-2, zero());
        for (int i = 0; i < int(window_); ++i) {
            c_.outputFiltered(window_, zero());
        }
    }
    const double startStep = c_.slowJog ? kSlowStartStep : kStartStep;
    double v = startStep;
    int k = 0;
    PathPoint last = zero();
    while (!c_.manualStopRequested) {
        if (c_.checkStop(false)) {
            if (c_.stopRequested) {
                c_.resumePoint.n = 0;
            }
            c_.jogging = false;
            return c_.stopRequested;
        }
        const PathPoint d = command;  // one copy per turn: other threads write the command
        const PlcAxisRequest request = c_.plcAxisRequest;
        const bool buttonsHeld = request.axis != '1';
        const bool moving =
            !buttonsHeld && (d.x != 0 || d.y != 0 || d.z != 0 || d.a != 0 || d.b != 0 || d.c != 0);
        if (buttonsHeld) {
            command.x = command.y = command.z = command.a = command.b = command.c = 0;
        }
        if (!moving) {
            if (k > 0) {
                while (v > kStopStep) {
                    v -= kStartStep / 3;
                    tick(last, v, threeAxis_ ? c_.startSpeed : c_.tickRate * v);
                }
                drain();
                k = 0;
                v = startStep;
            }
            c_.clock.sleep(10);
            c_.pollAlarms(true, true);
            continue;
        }
        const double s = d.f;
        const int mode = d.s <= 2 ? int(d.s) : 0;
        if (s >= 1) {
            v = s / (udp_ ? 288 : 256);
        } else if (s > 0) {
            v = s / (udp_ ? 72 : 64);
        }
        v = std::min(v, cap / (5 * c_.tickRate));
        for (int i = 0; i < batch_; ++i) {
            tick(d, v, c_.tickRate * v);
        }
        last = d;
        ++k;
        if ((k > kAccelerateAfterBatches || mode == 2) && v < kTopStep && mode != 1) {
            v += kAccelerationStep;
        }
        if (k > kQueueCheckBatches && k % kQueueCheckBatches == 0) {
            c_.driver->flushMotion(false);
            c_.driver->waitQueueLevel(kQueueAhead);
        }
        slowDownNearLimits(d, v);
        if ((s >= 1 && k > 15) || (s > 0 && s < 1 && k > 3)) {
            command.x = command.y = command.z = command.a = command.b = command.c = 0;
            drain();
            k = 0;
            v = 0;
        }
        offerToPlc();
    }
    zeroFiltered(0);
    zeroFiltered(-2);
    c_.driver->flushMotion(true);
    const int result = c_.driver->waitQueueLevel(0);
    c_.jogging = false;
    return result;
}

}  // namespace

int QorControlFeed::jog() {
    return BusJog(*this).run();
}
