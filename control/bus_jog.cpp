// The bus-drive jog: the operator's jog command (directions, step length, acceleration mode) is read
// afresh every batch of ticks and turned into ticks, slowing down near the limits, with the hardware
// queue kept a bounded distance ahead so that a released button stops the machine promptly.
#include "control/bus_jog.h"

#include "control/homing_steps.h"
#include "control/jog_correction.h"
#include "control/plc_host.h"
#include "control/status_message.h"
#include "geometry/angles.h"

#include <algorithm>
#include <cmath>
#include <vector>

std::atomic<JogCorrection> g_jog_correction{nullptr};

namespace busjog {

double PathPoint::*const kAxisFields[kJogAxes] = {&PathPoint::x, &PathPoint::y, &PathPoint::z,
                                                  &PathPoint::a, &PathPoint::b, &PathPoint::c};

PathPoint standstill() {
    PathPoint z = restingPathPoint();
    z.x = z.y = z.z = z.a = z.b = z.c = z.f = 0;
    return z;
}

PathPoint axisPositions(const QorControlFeed& c) {
    PathPoint p = restingPathPoint();
    for (int i = 0; i < kJogAxes; ++i) {
        p.*kAxisFields[i] = double(c.axes[i]->position) * c.axes[i]->stepDistance;
    }
    return p;
}

double clampAxis(const QorControlFeed& c, int axis, double value) {
    return std::clamp(value, c.axes[axis]->minLimit, c.axes[axis]->maxLimit);
}

PathPoint correctedIncrement(const QorControlFeed& c, const PathPoint& previous, PathPoint& position,
                             double speed) {
    PathPoint increment = standstill();
    for (double PathPoint::*field : kAxisFields) {
        increment.*field = position.*field - previous.*field;
    }
    increment.f = speed;
    const JogCorrection correction = g_jog_correction;
    if (!correction) {
        return increment;
    }
    correction(position, increment);
    for (int i = 0; i < kJogAxes; ++i) {
        if (position.*kAxisFields[i] != clampAxis(c, i, position.*kAxisFields[i])) {
            position = previous;
            return standstill();
        }
    }
    return increment;
}

// The PLC's header promises jog positions as one six-axis record.
void offerToPlc(QorControlFeed& c, const PathPoint& position) {
    if (!callPlcTrajectoryHook(1, nullptr, &position, c.currentTool, false, c.isSecondHeadActive(),
                               &c.toolOffset)) {
        c.stopRequested = true;
        g_status_message.set("Invalid JOG trajectory");
    }
}

}  // namespace busjog

namespace {

using namespace busjog;

constexpr double kStartStep = 0.0008;  // mm per tick
constexpr double kSlowStartStep = 0.0004;
constexpr double kStopStep = 0.0006;
constexpr double kTopStep = 0.04;
// Sums of the acceleration step drift below the top step by a rounding error; this much below it
// counts as there, or one more step would overshoot it.
constexpr double kTopStepTolerance = 1e-12;
constexpr double kAccelerationStep = 0.0004;
// A step's ticks sum to its length within rounding: this close counts as the whole step.
constexpr double kStepEndTolerance = 1e-9;  // mm (degrees)
constexpr int kAccelerateAfterBatches = 50;
constexpr int kQueueCheckBatches = 6;
constexpr int kQueueAhead = 240;
constexpr double kLimitZoneStep = 0.004;  // mm per tick for each mm (degree) from a limit
constexpr double kDegree = radians(1);
constexpr char kNoAxisRequest = '1';
constexpr int kConstantSpeed = 1;
constexpr int kAccelerateAtOnce = 2;

double rotationStepOf(double homeRotRelSpeed) {
    if (homeRotRelSpeed >= 0.75) {
        return 45;
    }
    if (homeRotRelSpeed >= 0.5) {
        return 90;
    }
    return homeRotRelSpeed >= 0.1 ? 180 : 360;
}

// The most a jog tick may move (mm) for the averaging window of ring ticks to hold every axis within
// its acceleration: a press or a release takes up or drops a tick's move at once, and the window
// spreads that over its length. A rotary axis turns a degree for each millimetre.
double rampedTopStep(const QorControlFeed& c, int ring) {
    const double rate = c.tickRate;
    double most = HUGE_VAL;
    for (int i = 0; i < kJogAxes; ++i) {
        const QorControlAxis& axis = *c.axes[i];
        const double limit = std::min(axis.maxAcceleration, axis.maxDeceleration);
        if (axis.enabled && limit > 0 && rate > 0) {
            const double perMillimetre = axis.isLinear() ? 1 : kDegree;
            most = std::min(most, limit * ring / (rate * rate * perMillimetre));
        }
    }
    return most;
}

// The three-axis ticks go to the axes without the output filter, so the jog averages them itself as
// the filter does: each tick moves by the mean of the last n commanded increments.
class JogRamp {
  public:
    void start(const PathPoint& at, int length) {
        output_ = point3d{at.x, at.y, at.z};
        ring_.assign(size_t(std::max(length, 1)), point3d{0, 0, 0});
        sum_ = point3d{0, 0, 0};
        index_ = 0;
        moving_ = 0;
    }
    // The next output position for a commanded increment.
    point3d next(const point3d& increment) {
        point3d& slot = ring_[index_];
        moving_ += int(isMove(increment)) - int(isMove(slot));
        const double n = double(ring_.size());
        for (double point3d::*field : {&point3d::x, &point3d::y, &point3d::z}) {
            sum_.*field += increment.*field - slot.*field;
            output_.*field += sum_.*field / n;
        }
        slot = increment;
        index_ = (index_ + 1) % ring_.size();
        return output_;
    }
    // Some increment of the window is still to be let out.
    bool moving() const { return moving_ > 0; }

  private:
    static bool isMove(const point3d& d) { return d.x != 0 || d.y != 0 || d.z != 0; }

    std::vector<point3d> ring_;
    point3d sum_{0, 0, 0};
    point3d output_{0, 0, 0};
    size_t index_ = 0;
    int moving_ = 0;
};

bool anyDirection(const PathPoint& d) {
    return d.x != 0 || d.y != 0 || d.z != 0 || d.a != 0 || d.b != 0 || d.c != 0;
}

void clearDirections(PathPoint& d) {
    d.x = d.y = d.z = d.a = d.b = d.c = 0;
}

// The operator's thread publishes the jog command whole: the loop changes it only through the
// setter, so the two never write one record at the same time. The steps still asked for go too.
void clearCommandDirections(QorControlFeed& c) {
    PathPoint command = c.seekTarget();
    clearDirections(command);
    c.commandJog(command);
}

class BusJog {
  public:
    explicit BusJog(QorControlFeed& c)
        : c_(c),
          udp_(homing::onUdpBus(c)),
          batch_(udp_ ? 18 : 16),
          window_(double(int(c.tickRate / 20))),
          ring_(std::max(1, int(c.tickRate * window_ / 1000))),
          rampedTopStep_(rampedTopStep(c, ring_)),
          threeAxis_(c.splineInterpolator && !c.axes[kAxisC]->enabled) {}

    int run();

  private:
    void start();
    void fillWindow();
    void zeroFiltered(double command) {
        if (!threeAxis_) {
            c_.outputFiltered(command, standstill());
        }
    }
    // The output onto the commanded position.
    void settle() {
        while (threeAxis_ && ramp_.moving()) {
            c_.outputSample3D(ramp_.next(point3d{0, 0, 0}), c_.startSpeed, false, 0, 0);
        }
        zeroFiltered(0);
    }
    void drain() {
        settle();
        c_.driver->flushMotion(true);
        c_.driver->waitQueueLevel(0);
    }
    void takePositions() {
        p_ = previous_ = axisPositions(c_);
        ramp_.start(p_, ring_);
    }
    void slowDownToStop();
    bool stepEnded(double step) const { return step - stepDone_ <= kStepEndTolerance; }
    bool stepUnderWay() const { return k_ > 0 && last_.f > 0 && !stepEnded(last_.f); }
    void moveBatch(const PathPoint& d, int mode);
    void tick(const PathPoint& d, double v, double speed);
    void slowDownNearLimits(const PathPoint& d);

    QorControlFeed& c_;
    const bool udp_;
    const int batch_;
    const double window_;
    const int ring_;  // the window's ticks
    const double rampedTopStep_;
    const bool threeAxis_;
    JogRamp ramp_;
    bool windowFilled_ = false;
    double startStep_ = kStartStep;
    double v_ = kStartStep;  // mm per tick
    int k_ = 0;              // batches since the axes started
    double stepDone_ = 0;    // mm (degrees) of the step so far
    PathPoint last_ = standstill();
    PathPoint p_ = restingPathPoint();
    PathPoint previous_ = restingPathPoint();
};

void BusJog::tick(const PathPoint& d, double v, double speed) {
    for (int i = 0; i < 3; ++i) {
        p_.*kAxisFields[i] = clampAxis(c_, i, p_.*kAxisFields[i] + d.*kAxisFields[i] * v);
    }
    if (threeAxis_) {
        const point3d increment{p_.x - previous_.x, p_.y - previous_.y, p_.z - previous_.z};
        c_.outputSample3D(ramp_.next(increment), speed, false, 0, 0);
        previous_ = p_;
        return;
    }
    for (int i = 3; i < kJogAxes; ++i) {
        p_.*kAxisFields[i] =
            clampAxis(c_, i, p_.*kAxisFields[i] + d.*kAxisFields[i] * v / c_.jogRotationStep);
    }
    c_.outputFiltered(window_, correctedIncrement(c_, previous_, p_, speed));
    previous_ = p_;
}

void BusJog::slowDownNearLimits(const PathPoint& d) {
    for (int n = 9; n >= 1; --n) {
        for (int i = 0; i < kJogAxes; ++i) {
            const QorControlAxis& axis = *c_.axes[i];
            const double zone = axis.isLinear() ? n : n * kDegree;
            const double at = p_.*kAxisFields[i];
            if (d.*kAxisFields[i] != 0 && v_ > kLimitZoneStep * n &&
                (at - axis.minLimit < zone || axis.maxLimit - at < zone)) {
                v_ = kLimitZoneStep * n;
            }
        }
    }
}

// The released button: the last directions ramp down tick by tick, then the queue drains.
void BusJog::slowDownToStop() {
    while (v_ > kStopStep) {
        v_ -= kStartStep / 3;
        tick(last_, v_, threeAxis_ ? c_.startSpeed : c_.tickRate * v_);
    }
    drain();
    k_ = 0;
    v_ = startStep_;
}

void BusJog::moveBatch(const PathPoint& d, int mode) {
    const double s = d.f;
    if (s >= 1) {
        v_ = s / (udp_ ? 288 : 256);
    } else if (s > 0) {
        v_ = s / (udp_ ? 72 : 64);
    }
    double cap = c_.maxDiameterSpeed;
    if (c_.slowJog) {
        cap /= 5;
    }
    v_ = std::min({v_, cap / (5 * c_.tickRate), rampedTopStep_});
    if (k_ == 0) {
        stepDone_ = 0;
    }
    for (int i = 0; i < batch_ && !(s > 0 && stepEnded(s)); ++i) {
        // A step's ticks add up to its length even where the speed cap or a limit slowed them.
        const double v = s > 0 ? std::min(v_, s - stepDone_) : v_;
        tick(d, v, c_.tickRate * v);
        stepDone_ += v;
    }
    last_ = d;
    ++k_;
    if ((k_ > kAccelerateAfterBatches || mode == kAccelerateAtOnce) && v_ < kTopStep - kTopStepTolerance &&
        mode != kConstantSpeed) {
        v_ += kAccelerationStep;
    }
    if (k_ > kQueueCheckBatches && k_ % kQueueCheckBatches == 0) {
        c_.driver->flushMotion(false);
        c_.driver->waitQueueLevel(kQueueAhead);
    }
    slowDownNearLimits(d);
    if (s > 0 && stepEnded(s)) {
        c_.endJogStep();
        drain();
        k_ = 0;
        // The next press starts afresh: at zero a held button in constant speed would never move.
        v_ = startStep_;
    }
}

void BusJog::start() {
    c_.jogRotationStep = rotationStepOf(c_.homeRotRelSpeed);
    PathPoint command = c_.seekTarget();
    clearDirections(command);
    command.f = command.s = 0;
    c_.commandJog(command);  // steps asked for in an earlier jog mode are not this one's
    c_.manualStopRequested = false;
    if (c_.slowJog) {
        c_.setHomingDirections(false);
        for (QorControlAxis* axis : c_.axes) {
            if (axis->enabled) {
                axis->stepDistance = axis->turnDistance / (axis->microsteps * axis->turnSteps);
            }
        }
        startStep_ = kSlowStartStep;
    }
    v_ = startStep_;
    takePositions();
    c_.beginWork(c_.jogging);
    if (!threeAxis_) {
        c_.outputFiltered(-2, standstill());
    }
}

// Held back until the first look at the stop, so a jog started while stopped pushes no ticks.
void BusJog::fillWindow() {
    if (threeAxis_ || windowFilled_) {
        return;
    }
    windowFilled_ = true;
    for (int i = 0; i < int(window_); ++i) {
        c_.outputFiltered(window_, standstill());
    }
}

int BusJog::run() {
    start();
    while (!c_.manualStopRequested) {
        if (c_.checkStop(false)) {
            if (c_.stopRequested) {
                c_.resumePoint.n = 0;
            }
            c_.endWork(c_.jogging);
            return c_.stopRequested;
        }
        fillWindow();
        // One copy of each record per turn: the operator's and the PLC's threads write them.
        PathPoint d = c_.seekTarget();
        // A step runs whole, whatever the command says meanwhile: a button let go before its step
        // has run (a click is shorter than a step's quarter second) still gets the whole step, and a
        // press meanwhile is the next step's (the command counts it).
        if (stepUnderWay()) {
            d = last_;
        }
        const PlcAxisRequest request = c_.plcAxisRequest.load();
        if (request.axis != kNoAxisRequest) {
            clearCommandDirections(c_);
            clearDirections(d);
            if (request.axis >= 'A' && v_ <= kStartStep) {
                handwheelJog(c_, request.axis);
                takePositions();
                continue;
            }
        }
        if (!anyDirection(d)) {
            if (k_ > 0) {
                slowDownToStop();
            }
            // Standing still: the window shows where the last tick left the axes, and the current.
            c_.publishViewWithReading();
            c_.clock.sleep(10);
            c_.pollAlarms(true, true);
            continue;
        }
        moveBatch(d, d.s <= 2 ? int(d.s) : 0);
        offerToPlc(c_, p_);
    }
    settle();
    zeroFiltered(-2);
    c_.driver->flushMotion(true);
    const int result = c_.driver->waitQueueLevel(0);
    c_.endWork(c_.jogging);
    return result;
}

}  // namespace

int QorControlFeed::jog() {
    return BusJog(*this).run();
}
