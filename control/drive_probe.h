// The machinery of the moves that run toward a sensor on bus drives: the samples they stream one tick
// at a time, the sensor reads between passes with the drives' queue level they report, and the
// synchronous start of a UDP bus once enough ticks are queued.
#pragma once

#include "control/controller_feed.h"

#include <cstdint>

// The step counter of an axis from its drive's counter; in 64 bits, as offsets and counters near the
// unset marker overflow 32.
inline int64_t stepsFromDrive(const QorControlAxis& axis, int64_t counter) {
    return axis.homeSteps + counter - int64_t(axis.homeEncoderOffset);
}

class DriveProbe {
  public:
    static constexpr int kStandingTicks = 32;
    static constexpr int kApproachSync = 160;
    static constexpr int kReleaseSync = 80;
    static constexpr double kMinDistance = 1e-6;
    // The six main axes' fields of a record, in the order of the axes.
    static constexpr double PathPoint::*kAxisFields[] = {&PathPoint::x, &PathPoint::y, &PathPoint::z,
                                                         &PathPoint::a, &PathPoint::b, &PathPoint::c};

    // threeD: samples go out as X-Y-Z points, else as six-axis records.
    DriveProbe(QorControlFeed& c, bool threeD, const PathPoint& start);

    // Aims at target; the distance to it.
    double aim(const PathPoint& target);
    // Ticks per pass for these sensors (input2 negative: none; sameInputs: an axis move's two sensors
    // are one input).
    void choosePassLength(int input, int input2, bool sameInputs);

    bool active(int input);
    bool activeTwice(int input) { return active(input) && active(input); }
    // The ticks of a pass: none (after letting the drives play a while) when the last sensor read
    // found the drives' queue full.
    int ticksToSend();
    int passLength() const { return passLength_; }
    int queued() const { return queued_; }

    // Passes toward the target until remaining is gone or the sensor (input and input2 in turn, when
    // input2 is not negative) reads active twice, v growing by rise per tick up to speed; false on a
    // stop.
    bool approach(double& remaining, double& v, double speed, double rise, int input, int input2);
    // Passes back at speed v until two reads of the sensor in a row find it inactive; false on a stop.
    bool releaseFrom(int input, double v);
    // Samples at the present point at speed v, then the tick count restarts from them toward a sync
    // at syncAt, due within the approach or release that follows (none after it).
    void stand(int count, int syncAt, double v = 0);
    // One sample moving by distance along the direction (negative: back) at speed v.
    void advance(double distance, double v);
    const PathPoint& point() const { return point_; }
    const PathPoint& direction() const { return direction_; }

  private:
    static constexpr int kQueueGuard = 193;

    void emit(double v);

    QorControlFeed& c_;
    bool threeD_;
    bool udp_;
    PathPoint point_;
    PathPoint direction_;
    int passLength_ = 2;
    int queued_ = 0;
    int ticks_ = 0;
    int syncAt_ = 0;
};
