// A line at a given speed whose tool intensity factor follows a list of values spread evenly along
// it, linearly between neighbours (the last value holds past the end). The speed is the tool's and the
// axes' at most; the tool is switched on for the line and off after it, but a stop leaves it on for
// the caller's stop handling.
//
// Units: mm, mm/s; the values are factors of the channel's intensity.
#include "control/intensity_walk.h"
#include "control/line_plan.h"
#include "geometry/point_math.h"
#include "geometry/tolerance.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeastPoints = 12;
constexpr int kModeScaled = 2;

class ScanTicks : public IntensityTicks {
  public:
    ScanTicks(const std::vector<double>& values, double length) : values_(values), length_(length) {}
    double next(int, double, double step) override {
        travelled_ += step;
        const double f = double(values_.size() - 1) * travelled_ / length_;
        const size_t i = size_t(f);
        if (i + 1 >= values_.size()) {
            return values_.back();
        }
        return values_[i] + (values_[i + 1] - values_[i]) * (f - double(i));
    }

  private:
    const std::vector<double>& values_;
    double length_;
    double travelled_ = 0;
};

}  // namespace

void QorControl::scanLine(const point3d& end, double speed, const std::vector<double>& values) {
    auto at = [&](ControlAxisIndex i) { return double(axes[i]->position) * axes[i]->stepDistance; };
    const point3d here{at(kAxisX), at(kAxisY), at(kAxisZ)};
    const double length = point_math::distance(end, here);
    if (values.size() < 2 || !(length >= kShortestLength) || !std::isfinite(length)) {
        return;
    }
    const bool toolSelected = currentTool > 0;
    if (toolSelected) {
        speed = std::min(speed, tools[currentTool].speedLimit);
    }
    const double delta[3] = {end.x - here.x, end.y - here.y, end.z - here.z};
    for (int a = kAxisX; a <= kAxisZ; ++a) {
        const QorControlAxis& axis = *axes[a];
        if ((a != kAxisZ || axis.enabled) && std::fabs(delta[a]) / length * speed > axis.maxSpeed) {
            speed = axis.maxSpeed * length / std::fabs(delta[a]);
        }
    }
    if (!(speed > 0)) {
        return;
    }
    const int count = std::max(kLeastPoints, int(length / smoothCheckDist));
    LinePlan plan;
    plan.points.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / (count - 1);
        plan.points[size_t(i)] = {here.x + delta[0] * t, here.y + delta[1] * t, here.z + delta[2] * t};
    }
    plan.points.back() = end;
    plan.speeds.assign(size_t(count), speed);
    plan.speeds.front() = startSpeed;
    plan.speeds.back() = stopSpeed;
    applySpeedProfile(count, plan.points.data(), nullptr, plan.speeds.data(), true);
    smoothSpeeds(count, plan.points.data(), plan.speeds.data());
    handlePause(false);
    // The walk looks at the stop only after its first tick, and a call made while stopped must not
    // move at all.
    if (checkStop(false)) {
        return;
    }
    if (toolSelected) {
        enableTool(false);
    }
    plan.accelerationCap = accelerationCap(true);
    setWalkGuard(speed, plan);
    holdBrakingToGuardRate(plan);
    ScanTicks ticks(values, length);
    if (!walkIntensityLine(plan, kModeScaled, ticks)) {
        return;
    }
    outputSample3D(end, stopSpeed, false, kModeScaled, values.back());
    if (!driver->resetPending()) {
        driver->flushMotion(true);
    }
    disableTool(false);
    positionChanged = true;
}
