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
// A run-in from a head standing aside of the line, or a run-out to an end aside of it (the engraving
// hands the next row's start), does not go straight: it follows the line's direction and leaves it by
// the cube of its distance from the line, so the axes meet the line without a corner at full speed
// and the bend lies where the speed is low. Such a run's speeds are lowered where its bends need room
// and held to the walk guard's rate of change; the line's own speeds are never lowered for them, a
// run too short for that is refused as a short ramp.
//
// Invariants: nothing moves for the refusals (raster_line.h), nor for a stop found before the walk; a
// stop during the walk leaves the raw channel switched on (the caller's stop handling resets).
//
// Units: mm, mm/s.
#include "control/raster_line.h"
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
constexpr double kOnTheLine = 1e-9;  // mm across the line below which a run stays straight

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

// How a run's offset across the line grows from its first point (0) to its last (1): the run-out
// leaves the line and the run-in joins it in the line's direction and without curvature.
double leavingLine(double f) {
    return f * f * f;
}

double joiningLine(double f) {
    const double rest = 1 - f;
    return 1 - rest * rest * rest;
}

// A run from `from` to `to` as addRun spaces it along the chord, but led along the line's direction
// `along` (a unit XY vector): each point keeps its chord point's distance along the line, and its
// offset across the line follows `across`. Its bend then lies where the speed is low, rather than
// all of it in one tick at full speed where the run meets the line. A run on the line's extension,
// or one that does not advance along the line, stays straight.
bool addBlendedRun(std::vector<point3d>& points, const point3d& from, const point3d& to, const point3d& along,
                   int count, double spacing, double (*across)(double)) {
    const double chord = planarDistance(from, to);
    const double ahead = (to.x - from.x) * along.x + (to.y - from.y) * along.y;
    const double offsetX = to.x - from.x - along.x * ahead;
    const double offsetY = to.y - from.y - along.y * ahead;
    if (!(ahead > 0) || std::hypot(offsetX, offsetY) < kOnTheLine) {
        addRun(points, from, to, count, spacing);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const double f = i * spacing / chord;
        const double w = across(f);
        points.push_back(
            {from.x + along.x * ahead * f + offsetX * w, from.y + along.y * ahead * f + offsetY * w, from.z});
    }
    return true;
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

RasterLineResult QorControl::rasterLine(const point3d& start, const point3d& end, point3d& runOutEnd,
                                        double speed, const std::vector<uint8_t>& pixels,
                                        double& firstPixelLag) {
    const QorControlAxis& xAxis = *axes[kAxisX];
    const QorControlAxis& yAxis = *axes[kAxisY];
    auto inside = [&](const point3d& p) {
        return p.x >= xAxis.minLimit && p.x <= xAxis.maxLimit && p.y >= yAxis.minLimit &&
               p.y <= yAxis.maxLimit;
    };
    if (!inside(start) || !inside(end)) {
        return RasterLineResult::kOutside;
    }
    runOutEnd.x = std::max(xAxis.minLimit, std::min(xAxis.maxLimit, runOutEnd.x));
    runOutEnd.y = std::max(yAxis.minLimit, std::min(yAxis.maxLimit, runOutEnd.y));
    if (!(speed > 0)) {
        return RasterLineResult::kSpeedNotReached;
    }
    auto at = [&](ControlAxisIndex i) { return double(axes[i]->position) * axes[i]->stepDistance; };
    const point3d here{at(kAxisX) - toolOffset.x, at(kAxisY) - toolOffset.y, at(kAxisZ) - toolOffset.z};
    const double d = smoothCheckDist;
    const int a = int(kRampDensity * planarDistance(here, start) / d + 0.5);
    const int l = int(planarDistance(start, end) / d + 0.5);
    const int r = int(kRampDensity * planarDistance(end, runOutEnd) / d + 0.5);
    if (a < kLeastRampPoints || r < kLeastRampPoints) {
        return RasterLineResult::kRampTooShort;
    }
    LinePlan plan;
    plan.points.reserve(size_t(a + l + r));
    const double length = planarDistance(start, end);
    const point3d along =
        length > 0 ? point3d{(end.x - start.x) / length, (end.y - start.y) / length, 0} : point3d{0, 0, 0};
    const bool bentIn = addBlendedRun(plan.points, here, start, along, a, d / kRampDensity, joiningLine);
    addRun(plan.points, start, end, l, d);
    const bool bentOut =
        addBlendedRun(plan.points, end, runOutEnd, along, r - 1, d / kRampDensity, leavingLine);
    plan.points.push_back(runOutEnd);
    plan.speeds.assign(plan.points.size(), speed);
    plan.speeds.front() = startSpeed;
    plan.speeds.back() = stopSpeed;
    plan.accelerationCap = accelerationCap(false);
    setWalkGuard(speed, plan);
    if (bentIn) {
        limitBendSpeeds(*this, plan, 1, a - 1, true);
    }
    if (bentOut) {
        limitBendSpeeds(*this, plan, a + l + 1, plan.count() - 2, false);
    }
    applySpeedProfile(plan.count(), plan.points.data(), nullptr, plan.speeds.data(), false);
    holdBrakingToGuardRate(plan);
    // A bent run also keeps to the guard's rate, so its bends have their allowance.
    const bool inKeeps = !bentIn || holdToGuardRate(plan, 1, a - 1, true);
    const bool outKeeps = !bentOut || holdToGuardRate(plan, a + l + 1, plan.count() - 2, false);
    if (!inKeeps || plan.speeds[size_t(a)] < kFullSpeed * speed) {
        fputs("Insuficient acceleration ramp", g_log_file);
        return RasterLineResult::kSpeedNotReached;
    }
    if (!outKeeps || plan.speeds[size_t(a + l)] < kFullSpeed * speed) {
        fputs("Insuficient deceleration ramp", g_log_file);
        return RasterLineResult::kSpeedNotReached;
    }
    handlePause(false);
    if (checkStop(false)) {
        return RasterLineResult::kStopped;
    }
    const int channel = intensityChannels[intensityChannel].interpAxis;
    if (channel < 0 || channel >= kRawFlags) {
        fputs("Rater-engrave needs interpolated tool intensity.\n", g_log_file);
        return RasterLineResult::kNoRawChannel;
    }
    char flags[kRawFlags] = {};
    flags[channel] = 1;
    driver->setRawChannels(kRawFlags, flags);
    PixelTicks ticks(pixels, a, firstPixelLag);
    if (!walkIntensityLine(plan, kModeRaw, ticks)) {
        return RasterLineResult::kStopped;
    }
    outputSample3D(runOutEnd, stopSpeed, false, kModeRaw, 0);
    if (!driver->resetPending()) {
        driver->flushMotion(true);
    }
    flags[channel] = 0;
    driver->setRawChannels(kRawFlags, flags);
    positionChanged = true;
    return RasterLineResult::kDone;
}
