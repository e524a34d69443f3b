// One line of a raster image: a run-in from where the head stands to the line's start, the line
// itself with one pixel byte a tick as the intensity channel's raw value, and a run-out that brakes
// to rest. The run-in and run-out are generated three times as densely as the line, so the look-ahead
// sees their ramps in detail; the line must be at (nearly) full speed at both its ends, since each
// tick carries one pixel whatever its length and a slower tick would crowd the pixels.
//
// Pixels start at the first tick past the line's start whose distance beyond the previous generated
// point exceeds half its step, and go out one a tick until all are sent; the caller picks the speed
// at which a tick covers one pixel width. The lag answered is that first tick's step less its
// distance beyond the previous point, for the caller to shift the next lines by.
//
// Invariants: nothing moves for the answers 1, 2, 3 and 5, nor for a stop found before the walk; a
// stop during the walk leaves the raw channel switched on (the caller's stop handling resets).
//
// Units: mm, mm/s.
#include "control/intensity_walk.h"
#include "control/line_plan.h"
#include "geometry/point_math.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>

using point_math::distance;

namespace {

constexpr int kLeastRampPoints = 10;
constexpr int kRampDensity = 3;     // run-in and run-out points per line point
constexpr double kFullSpeed = 0.9;  // share of the speed the line's ends must reach
constexpr int kModeRaw = 3;
constexpr int kRawFlags = 10;

enum RasterResult { kDone, kOutside, kRampTooShort, kSpeedNotReached, kStopped, kNoRawChannel };

double planarDistance(const point3d& a, const point3d& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// count points from `from` towards `to`, spacing apart, starting with `from` itself, at from's Z.
void addRun(std::vector<point3d>& points, const point3d& from, const point3d& to, int count, double spacing) {
    const double length = planarDistance(from, to);
    const double ux = length > 0 ? (to.x - from.x) / length : 0;
    const double uy = length > 0 ? (to.y - from.y) / length : 0;
    for (int i = 0; i < count; ++i) {
        points.push_back({from.x + ux * i * spacing, from.y + uy * i * spacing, from.z});
    }
}

class PixelTicks : public IntensityTicks {
  public:
    PixelTicks(const std::vector<uint8_t>& pixels, int lineStart, double& lag)
        : pixels_(pixels), lineStart_(lineStart), lag_(lag) {
        lag_ = 0;
    }
    double next(int segmentEnd, double intoSegment, double step) override {
        if (sent_ == pixels_.size() ||
            (sent_ == 0 && (segmentEnd <= lineStart_ || intoSegment <= step / 2))) {
            return 0;
        }
        if (sent_ == 0) {
            lag_ = step - intoSegment;
        }
        return pixels_[sent_++];
    }

  private:
    const std::vector<uint8_t>& pixels_;
    int lineStart_;
    double& lag_;
    size_t sent_ = 0;
};

}  // namespace

int QorControl::rasterLine(const point3d& start, const point3d& end, point3d& runOutEnd, double speed,
                           const std::vector<uint8_t>& pixels, double& firstPixelLag) {
    const QorControlAxis& xAxis = *axes[kAxisX];
    const QorControlAxis& yAxis = *axes[kAxisY];
    auto inside = [&](const point3d& p) {
        return p.x >= xAxis.minLimit && p.x <= xAxis.maxLimit && p.y >= yAxis.minLimit &&
               p.y <= yAxis.maxLimit;
    };
    if (!inside(start) || !inside(end)) {
        return kOutside;
    }
    runOutEnd.x = std::max(xAxis.minLimit, std::min(xAxis.maxLimit, runOutEnd.x));
    runOutEnd.y = std::max(yAxis.minLimit, std::min(yAxis.maxLimit, runOutEnd.y));
    if (!(speed > 0)) {
        return kSpeedNotReached;
    }
    auto at = [&](ControlAxisIndex i) { return double(axes[i]->position) * axes[i]->stepDistance; };
    const point3d here{at(kAxisX) - toolOffset.x, at(kAxisY) - toolOffset.y, at(kAxisZ) - toolOffset.z};
    const double d = smoothCheckDist;
    const int a = int(kRampDensity * planarDistance(here, start) / d + 0.5);
    const int l = int(planarDistance(start, end) / d + 0.5);
    const int r = int(kRampDensity * planarDistance(end, runOutEnd) / d + 0.5);
    if (a < kLeastRampPoints || r < kLeastRampPoints) {
        return kRampTooShort;
    }
    LinePlan plan;
    plan.points.reserve(size_t(a + l + r));
    addRun(plan.points, here, start, a, d / kRampDensity);
    addRun(plan.points, start, end, l, d);
    addRun(plan.points, end, runOutEnd, r - 1, d / kRampDensity);
    plan.points.push_back(runOutEnd);
    plan.speeds.assign(plan.points.size(), speed);
    plan.speeds.front() = startSpeed;
    plan.speeds.back() = stopSpeed;
    applySpeedProfile(plan.count(), plan.points.data(), nullptr, plan.speeds.data(), false);
    if (plan.speeds[size_t(a)] < kFullSpeed * speed) {
        fputs("Insuficient acceleration ramp", g_log_file);
        return kSpeedNotReached;
    }
    if (plan.speeds[size_t(a + l)] < kFullSpeed * speed) {
        fputs("Insuficient deceleration ramp", g_log_file);
        return kSpeedNotReached;
    }
    handlePause(false);
    if (checkStop(false)) {
        return kStopped;
    }
    const int channel = intensityChannels[intensityChannel].interpAxis;
    if (channel < 0 || channel >= kRawFlags) {
        fputs("Rater-engrave needs interpolated tool intensity.\n", g_log_file);
        return kNoRawChannel;
    }
    char flags[kRawFlags] = {};
    flags[channel] = 1;
    driver->setRawChannels(kRawFlags, flags);
    setWalkGuard(speed, plan);
    PixelTicks ticks(pixels, a, firstPixelLag);
    if (!walkIntensityLine(plan, kModeRaw, ticks)) {
        return kStopped;
    }
    outputSample3D(runOutEnd, stopSpeed, false, kModeRaw, 0);
    if (!driver->resetPending()) {
        driver->flushMotion(true);
    }
    flags[channel] = 0;
    driver->setRawChannels(kRawFlags, flags);
    positionChanged = true;
    return kDone;
}
