// The six-axis planner's start: the refusals, the feed cap, the points clamped and offset in place,
// and the filter window, lengthened where an axis would otherwise be asked for more than its
// acceleration.
#include "control/path_run_6d.h"
#include "control/plc_host.h"
#include "control/status_message.h"
#include "geometry/angles.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>

namespace path6d {

namespace {

constexpr double kLeastDynamicWindow = 20;  // ms
constexpr int kWindowSearchSteps = 40;      // halvings of the window's range of slots

double limited(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

// value folded into [low, high] by whole spans.
double folded(double value, double low, double high) {
    const double span = high - low;
    if (!(span > 0)) {
        return value;
    }
    if (value < low) {
        value += span * std::ceil((low - value) / span);
    }
    if (value > high) {
        value -= span * std::ceil((value - high) / span);
    }
    return value;
}

}  // namespace

bool PathRun6D::allFinite() const {
    for (int i = 0; i < count_; ++i) {
        const PathPoint& p = points_[i];
        bool finite = std::isfinite(p.f);
        for (int k = 0; k < kAxes; ++k) {
            finite = finite && std::isfinite(p.*axisField(k));
        }
        if (!finite) {
            fprintf(g_log_file, "6D path refused: point %d of %d is not a finite number\n", i, count_);
            return false;
        }
    }
    return true;
}

bool PathRun6D::accepted() {
    if (callPlcTrajectoryHook(count_, nullptr, points_, c_.currentTool, c_.toolEnabled,
                              c_.isSecondHeadActive(), &c_.toolOffset)) {
        return true;
    }
    g_status_message.set("Invalid trajectory 6D");
    c_.stopRequested = true;
    return false;
}

void PathRun6D::capFeeds() {
    overrideApplies_ = working_ || c_.relativeSpeedRapids;
    feedCap_ = kFastestFeed;
    if (overrideApplies_ && c_.relativeSpeedRapids) {
        const double x = c_.axes[kAxisX]->maxSpeed, y = c_.axes[kAxisY]->maxSpeed,
                     z = c_.axes[kAxisZ]->maxSpeed;
        feedCap_ = std::sqrt(x * x + y * y + z * z);
    }
}

// Returns the largest feed.
double PathRun6D::preparePoints() {
    double fastest = 0;
    for (int i = 0; i < count_; ++i) {
        preparePoint(i);
        fastest = std::max(fastest, points_[i].f);
    }
    return fastest;
}

void PathRun6D::preparePoint(int i) {
    PathPoint& p = points_[i];
    const ToolRecord* tool = toolSelected() ? &c_.tools[c_.currentTool] : nullptr;
    const bool toolZ = working_ && c_.autoToolZ && tool && tool->useZ;
    p.f = std::min(p.f, feedCap_);
    if (toolZ) {
        const double approach = tool->materialThickness + tool->approachZ;
        p.z = tool->downZ == tool->upZ ? approach
                                       : approach * (1 - c_.depthFactor) + tool->downZ * c_.depthFactor;
    }
    auto clampAxis = [&](ControlAxisIndex k) {
        const QorControlAxis& axis = *c_.axes[k];
        p.*axisField(k) = limited(p.*axisField(k), axis.minLimit, axis.maxLimit);
    };
    clampAxis(kAxisX);
    clampAxis(kAxisY);
    if (!c_.toolWorkAreaAllowZOut) {
        clampAxis(kAxisZ);
    }
    clampAxis(kAxisA);
    clampAxis(kAxisB);
    p.x += c_.toolOffset.x;
    p.y += c_.toolOffset.y;
    p.z += c_.toolOffset.z;
    p.c += c_.cOffset;
    if (c_.toolWorkAreaAllowZOut) {
        clampAxis(kAxisZ);
    }
    const auto& c = static_cast<const QorControlOrientationAxis&>(*c_.axes[kAxisC]);
    if (c.range == 0) {
        p.c = folded(p.c, c.minLimit, c.maxLimit);
    } else {
        clampAxis(kAxisC);
        // A tangential knife turning sharply is lifted to its approach height for the turn.
        if (toolZ && c_.tangentialTool && i > 0 && std::fabs(p.c - points_[i - 1].c) >= kPi / 2) {
            p.z = tool->materialThickness + tool->approachZ;
            points_[i - 1].z = p.z;
        }
    }
    if (working_ && tool) {
        p.f = std::min(p.f, tool->speedLimit);
    }
}

// The window of the acceleration times, the tool's acceleration limit and the dynamic window.
double PathRun6D::workingWindow(double fastest) const {
    double w = c_.workingAccTime;
    const ToolRecord* tool = toolSelected() ? &c_.tools[c_.currentTool] : nullptr;
    if (tool && tool->accLimit / 1000 > w) {
        w = double(int64_t(tool->accLimit) / 1000);
    }
    if (c_.dynamicWorkingAccTime && c_.vecBlendAccel > 0) {
        double v = std::min(c_.maxDiameterSpeed, fastest);
        if (tool) {
            v = std::min(v, tool->speedLimit);
        }
        w = std::max(kLeastDynamicWindow, v * 1000 / c_.vecBlendAccel);
        if (c_.workingAccTime < c_.rapidsAccTime) {
            w = std::max(c_.workingAccTime, w);
        }
    }
    return w;
}

double PathRun6D::window(double fastest) const {
    return working_ ? workingWindow(fastest) : c_.rapidsAccTime;
}

// The smaller of an axis's acceleration and deceleration; X, Y and Z's under the path's cap.
double PathRun6D::axisChangeLimit(int axis) const {
    const double limit = std::min(c_.axes[axis]->maxAcceleration, c_.axes[axis]->maxDeceleration);
    return axis <= kAxisZ ? QorControl::underCap(limit, c_.pathAccLimit) : limit;
}

// The filter's ring as the window gives it.
int64_t PathRun6D::windowTicks() const {
    return int64_t(tickRate_ * window_ / 1000);
}

// The slots a window needs so that no axis changes its velocity by more than its limit over the
// window, with the plans and blends made for a window of `slots` (curveWindow_ set to it).
double PathRun6D::slotsNeeded(double slots) const {
    const VelocityBlocks blocks = plannedBlocks(slots);
    double needed = 0;
    for (int k = 0; k < kAxes; ++k) {
        const double limit = axisChangeLimit(k);
        if (c_.axes[k]->enabled && limit > 0) {
            needed = std::max(needed, blocks.spread(k) * tickRate_ / limit);
        }
    }
    return std::ceil(needed);
}

// At least as many slots as the axes need. The curves' speeds and the corners' blends are planned for
// the window, and a longer window slows the curves and keeps more corners blending: the shortest
// window that holds what is planned for itself is sought between the configured one and one that
// holds.
void PathRun6D::widenWindowForAxes() {
    startOverride_ = overrideNow();
    if (!(tickRate_ >= 1)) {
        return;
    }
    double low = std::max(1.0, double(windowTicks()));
    if (holds(low)) {
        return;
    }
    double high = 2 * low;
    for (int i = 0; i < kWindowSearchSteps && !holds(high); ++i) {
        high *= 2;
    }
    for (int i = 0; i < kWindowSearchSteps && high - low > 1; ++i) {
        const double middle = std::floor((low + high) / 2);
        (holds(middle) ? high : low) = middle;
    }
    window_ = (high + 0.5) * 1000 / tickRate_;
    curveWindow_ = high / tickRate_;
}

// Whether a window of `slots` ticks holds the plans made for it; leaves curveWindow_ at it.
bool PathRun6D::holds(double slots) {
    curveWindow_ = slots / tickRate_;
    return slotsNeeded(slots) <= slots;
}

}  // namespace path6d
