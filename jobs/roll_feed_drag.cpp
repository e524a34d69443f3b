// The built-in roll feed: the material is clamped by the gripper and dragged, either by the Z motor
// (which turns the roll) or by the head pulling it back along the table, in drags of at most
// roll_limit_page. The slip compensation is added to every drag.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "jobs/job.h"
#include "jobs/roll_axis.h"
#include "jobs/roll_feed.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFeedTolerance = 1e-6;  // mm left to feed that counts as none
constexpr double kPullAccelerationShare = 0.25;

// The gripper output; released whenever the drag ends, however it ends, so that a stop never leaves
// the material clamped.
class Gripper {
  public:
    Gripper(QorControl& controller, int output) : controller_(controller), output_(unsigned(output)) {}
    ~Gripper() { release(); }
    Gripper(const Gripper&) = delete;
    Gripper& operator=(const Gripper&) = delete;

    void clamp() {
        controller_.driver->writeOutput(output_, true);
        clamped_ = true;
    }
    void release() {
        if (clamped_) {
            controller_.driver->writeOutput(output_, false);
            clamped_ = false;
        }
    }

  private:
    QorControl& controller_;
    unsigned output_;
    bool clamped_ = false;
};

class RollDrag {
  public:
    RollDrag(Job& job, QorControl& controller, bool manual)
        : job_(job),
          controller_(controller),
          prefsHeld_(currentPrefs()),
          prefs_(*prefsHeld_),
          manual_(manual),
          alongY_(rollAlongY(prefs_)) {}

    // One drag of step; false on a stop.
    bool byZMotor(double step);
    bool byHead(double step);

  private:
    // Waits are whole milliseconds.
    void wait(double ms) { controller_.delay(std::trunc(ms)); }
    bool moveZBy(double dz);
    bool stopped() { return controller_.checkStop(false); }

    Job& job_;
    QorControl& controller_;
    const std::shared_ptr<QorControlPrefs> prefsHeld_;
    const QorControlPrefs& prefs_;
    bool manual_;
    bool alongY_;
};

bool RollDrag::moveZBy(double dz) {
    PathPoint p;
    controller_.getPosition(p);
    p.z += dz;
    controller_.moveToPoint(p, kFastestFeed);
    return !stopped();
}

bool RollDrag::byZMotor(double step) {
    const double pull = step + prefs_.roll_slip_comp;
    if (!manual_) {
        shiftContoursBack(job_, step, prefs_);
    }
    if (prefs_.roll_rewind_gripper_before && !moveZBy(-pull)) {
        return false;
    }
    Gripper gripper(controller_, prefs_.roll_gripper_output);
    gripper.clamp();
    wait(prefs_.roll_enable_gripper_delay);
    moveZBy(pull);
    gripper.release();
    if (stopped()) {
        return false;
    }
    wait(prefs_.roll_release_gripper_delay);
    controller_.handlePause(false);
    return !prefs_.roll_rewind_gripper_after || moveZBy(-pull);
}

// The head pulls back by the drag, so it first goes far enough from the table's start; the pull runs
// at a quarter of the axis' acceleration, which the clamped material can follow without slipping.
bool RollDrag::byHead(double step) {
    const double pull = step + prefs_.roll_slip_comp;
    PathPoint p;
    controller_.getPosition(p);
    if (prefs_.enable_mode_3d && p.z != prefs_.home_pos.z) {
        p.z = prefs_.home_pos.z;
        controller_.moveToPoint(p, prefs_.manual_speed);
    }
    double& roll = alongY_ ? p.y : p.x;
    const double reach = rollCoordinate(prefs_.limit_min, alongY_) + pull;
    if (reach > roll) {
        roll = reach;
        controller_.moveToPoint(p, kFastestFeed);
        if (stopped()) {
            return false;
        }
    }
    if (!manual_) {
        shiftContoursBack(job_, step, prefs_);
    }
    Gripper gripper(controller_, prefs_.roll_gripper_output);
    gripper.clamp();
    wait(prefs_.roll_enable_gripper_delay);
    roll -= pull;
    controller_.pathAccLimit = kPullAccelerationShare * (alongY_ ? prefs_.y_max_acc : prefs_.x_max_acc);
    controller_.moveToPoint(p, prefs_.roll_speed);
    controller_.pathAccLimit = 0;
    gripper.release();
    if (stopped()) {
        return false;
    }
    wait(prefs_.roll_release_gripper_delay);
    return true;
}

}  // namespace

bool dragRoll(Job& job, QorControl& controller, double feed, bool manual) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    controller.selectTool(0, false);
    RollDrag drag(job, controller, manual);
    for (double remaining = feed; remaining > kFeedTolerance;) {
        const double step = std::min(prefs.roll_limit_page, remaining);
        remaining -= step;
        if (!(prefs.roll_z_axis_motor ? drag.byZMotor(step) : drag.byHead(step))) {
            return false;
        }
    }
    // The Z motor turned the roll, not the head: Z counts from 0 again.
    if (prefs.roll_z_axis_motor && !prefs.roll_rewind_gripper_before && !prefs.roll_rewind_gripper_after) {
        PathPoint p;
        controller.getPosition(p);
        p.z = 0;
        controller.setCurrentPosition(false, p);
    }
    if (!manual) {
        pauseAfterFeed(controller);
    }
    job.first_feed = false;
    if (!manual) {
        homeCAfterFeed(controller, prefs);
    }
    return true;
}
