// The pieces both homing controllers share: whether homing moves at all, the axis's home position
// as the step counter's value, and, for bus drives, one tick's step counts per axis and the reads of
// a home switch that must agree twice.
#pragma once

#include "control/controller_feed.h"

namespace homing {

constexpr double kRotarySearchTurnsPerSecond = 20.0 / 60;

// The Null Driver, or homing switched off from the environment: the axes are only set to home.
bool homingSkipped(IBDriver& driver);
// Orientation axes search at a fixed number of motor turns per second.
double rotarySearchSpeed(const QorControlAxis& axis);
// The counter at home, for the axis and its gantry slave.
void setAtHome(QorControlAxis& axis);
// The home position's share of the travel between the limits.
double travelFraction(const QorControlAxis& axis);
// The switch reads state twice in a row.
bool readsTwice(QorControlAxis& axis, IBDriver& driver, bool state);
// The switch reads state in either of two reads.
bool readsEither(QorControlAxis& axis, IBDriver& driver, bool state);

// The bus controller's ticks.
class BusTicks {
  public:
    explicit BusTicks(QorControlFeed& c) : c_(c) {}
    void zero();
    // The axis's drive, and its gantry slave's when that differs, gets steps.
    void set(const QorControlAxis& axis, int steps);
    // The steps of a distance per tick, halves away from zero.
    static int stepsOf(const QorControlAxis& axis, double distance);
    void push(bool flush);
    // count ticks, the last one flushed.
    void pushRepeated(int count);
    void waitEmpty();

  private:
    QorControlFeed& c_;
};

// The nominal step distance, and the step distance at which the common linear speeds turn an
// orientation axis at its own homing speed.
double nominalStepDistance(const QorControlAxis& axis);
void scaleRotaryForHoming(QorControlFeed& c, QorControlAxis& axis);
// Polls the alarms; true when the one found makes a pause.
bool pollPausingAlarm(QorControl& c);
// The preference driver_type selects QorBUS-UDP on a real machine.
bool onUdpBus(const QorControl& c);

}  // namespace homing
