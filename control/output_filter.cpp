// The moving-average output filter of the six-axis planner, and the soft-PLC correction it feeds.
//
// The planner pushes one sample per driver tick: per-tick increments of X..C (mm, radians) and the
// path speed F (mm/s) as a level. The filter keeps the last N samples in a ring (N = driver ticks
// per window) with their running sums, and moves its output by sum / N each push: the commanded
// path convolved with a box of the window's length, which limits the acceleration to the speed
// change over one window. Each push costs the same few additions whatever N is, and allocates
// nothing; the ring is sized only when the window changes. A drain pushes N standstill samples, after
// which the output stands exactly on the commanded position; the edge and curve commands drain part
// of a window so that corners are rounded by at most the blend settings. Commands: -2 reset and
// forget the window, other negatives reset at the current position, 0 drain, 1 edge, 2 curve; any
// other value is the window in ms.
#include "control/controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Windows up to this many ms are no window: the filter was reset and holds none.
constexpr double kNoWindow = 2;
constexpr double kForgetWindow = -2;
constexpr double kDrain = 0;
constexpr double kEdge = 1;
constexpr double kCurve = 2;
// Ring length when the driver reports no tick rate.
constexpr int kRingWithoutRate = 100;
// The largest correction per cycle: 0.02 mm, and 0.02 degree on rotary axes.
constexpr double kLinearCorrectionStep = 0.02;
constexpr double kRotaryCorrectionStep = 0.000349066;

constexpr double PathPoint::*kAxisFields[] = {&PathPoint::x, &PathPoint::y, &PathPoint::z,
                                              &PathPoint::a, &PathPoint::b, &PathPoint::c};
constexpr double PathPoint::*kSummedFields[] = {&PathPoint::x, &PathPoint::y, &PathPoint::z, &PathPoint::a,
                                                &PathPoint::b, &PathPoint::c, &PathPoint::f};
static_assert(std::size(kSummedFields) == OutputFilter::kSums, "a sum per summed field");

// The sample that stands still.
PathPoint standstill() {
    PathPoint zero{};
    for (double PathPoint::*field : kSummedFields) {
        zero.*field = 0;
    }
    zero.s = 0;
    return zero;
}

// Equal axes bit for bit: a target that is no number still equals itself.
bool sameAxisBits(const PathPoint& a, const PathPoint& b) {
    for (double PathPoint::*field : kAxisFields) {
        if (std::memcmp(&(a.*field), &(b.*field), sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool QorControl::pushStandstill(int count) {
    const PathPoint zero = standstill();
    for (int i = 0; i < count; ++i) {
        if (!outputFiltered(filter.window, zero)) {
            return false;
        }
    }
    return true;
}

bool QorControl::outputFiltered(double command, const PathPoint& sample) {
    const bool windowHeld = filter.window > kNoWindow;
    const int ringLength = int(filter.ring.size());
    if (command == kDrain && windowHeld) {
        if (!pushStandstill(ringLength)) {
            return false;
        }
        driver->flushMotion(true);
    }
    if (command <= 0) {
        std::fill(filter.ring.begin(), filter.ring.end(), standstill());
        if (command < 0) {
            filter.output = restingPathPoint();
            for (int i = kAxisX; i <= kAxisC; ++i) {
                filter.output.*kAxisFields[i] = double(axes[i]->position) * axes[i]->stepDistance;
            }
        }
        if (command == kForgetWindow) {
            filter.window = kForgetWindow;
        }
        std::fill(std::begin(filter.sums), std::end(filter.sums), 0.0);
        filter.index = 0;
        currentSpeed = 0;
        return true;
    }
    // Blend commands without a window have nothing to drain.
    if (command == kEdge) {
        return !windowHeld || pushStandstill(int(ringLength * edgeBlendPrecision / 100.0));
    }
    if (command == kCurve) {
        if (!windowHeld) {
            return true;
        }
        if (!pushStandstill(int(curveBlendPrecision * ringLength / 500.0))) {
            return false;
        }
        double radius = curveBlendMaxRadius;
        if (radius <= 0) {
            return true;
        }
        const double segmentRadius = 1.6 * blendSegmentLength;
        if (radius >= segmentRadius) {
            radius = std::max(radius / 3, segmentRadius);
        }
        // After a whole ring of standstill the output moves no more, so a sample that the output
        // cannot reach ends the wait there.
        for (int pushed = 0; pushed < ringLength && xyzDistance(sample, filter.output) > radius; ++pushed) {
            if (!pushStandstill(1)) {
                return false;
            }
        }
        return true;
    }
    if (command != filter.window) {
        const double rate = driver->getTickRate();
        const int length = rate < 1 ? kRingWithoutRate : int(rate * command / 1000);
        filter.ring.assign(size_t(std::max(length, 1)), standstill());
        filter.window = command;
        filter.index = 0;
        std::fill(std::begin(filter.sums), std::end(filter.sums), 0.0);
    }
    PathPoint& slot = filter.ring[filter.index];
    for (int k = 0; k < OutputFilter::kSums; ++k) {
        filter.sums[k] += sample.*kSummedFields[k] - slot.*kSummedFields[k];
    }
    slot = sample;
    filter.index = (filter.index + 1) % filter.ring.size();
    const double n = double(filter.ring.size());
    for (int k = kAxisX; k <= kAxisC; ++k) {
        filter.output.*kAxisFields[k] += filter.sums[k] / n;
    }
    filter.output.f = filter.sums[OutputFilter::kSums - 1] / n;
    filter.output.s = sample.s;
    filter.output.n = 0;
    return outputSample6D(filter.output);
}

PathPoint QorControl::nextCorrectionStep() {
    PathPoint step = restingPathPoint();
    if (!correctionPending.load(std::memory_order_acquire)) {
        return step;
    }
    const PathPoint target = correctionTarget;
    step.f = target.f;
    step.s = target.s;
    step.n = target.n;
    bool remainderApplied = true;
    for (int k = kAxisX; k <= kAxisC; ++k) {
        const double limit = k <= kAxisZ ? kLinearCorrectionStep : kRotaryCorrectionStep;
        double PathPoint::*field = kAxisFields[k];
        const double share = std::clamp(target.*field - correctionApplied.*field, -limit, limit);
        step.*field = share;
        correctionApplied.*field += share;
        remainderApplied = remainderApplied && std::fabs(share) < limit;
    }
    // A writer that published a new target after the copy above set the flag before this clear; the
    // exchange sees its store, so the new target is looked at instead of being left unapplied.
    if (remainderApplied && correctionPending.exchange(false, std::memory_order_acq_rel) &&
        !sameAxisBits(correctionTarget, target)) {
        correctionPending.store(true, std::memory_order_release);
    }
    return step;
}
