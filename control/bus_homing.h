// One full homing on bus drives: the working values of the ten axes (moving, the distance per tick
// at home speed) and what must be put back at its end, whichever way it ends. The search and release
// are in bus_homing_search.cpp, the steps around them in bus_homing.cpp.
#pragma once

#include "control/homing_steps.h"

#include <algorithm>
#include <iterator>

namespace homing {

class BusHoming {
  public:
    explicit BusHoming(QorControlFeed& c) : c_(c), ticks_(c), stopsBefore_(c.stopsOfWork()) {}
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
    bool pushTestingStop(int count);
    bool swingCAxis();
    void finish();
    bool anyMoving() const {
        return std::any_of(std::begin(moving_), std::end(moving_), [](bool m) { return m; });
    }
    void setMovingSteps(double distance, bool others);
    void countIdlePass(bool sleep);
    // The axes' counters follow the drives' own while the search moves them, so the coordinates show
    // where the drives are; home is set once they are homed.
    void startFollowingDrives();
    void followDrivesWhenDue();

    QorControlFeed& c_;
    BusTicks ticks_;
    const uint64_t stopsBefore_;  // the work's count: a stop or fault raised since leaves homing forced
    bool moving_[QorControl::kAxes] = {};
    double perTick_[QorControl::kAxes] = {};
    int idlePasses_ = 0;
    int64_t drivesAtStart_[QorControlFeed::kDrives] = {};  // the drives' counters as the search began
    int64_t stepsAtStart_[QorControlFeed::kDrives] = {};   // the counters of the axes on each drive then
    int64_t followDueTicks_ = 0;
    bool restored_ = false;
    QorControlAxis* keptSlave_ = nullptr;
    QorControlOrientationAxis c2Kept_;
};

}  // namespace homing
