/*
 * Runs a bus controller on a simulated machine and measures, as it runs, how far its output filter
 * strays from a plain moving average. Samples go through outputFiltered, which lets the base class
 * do the work and then repeats the averaging on a history of its own. The worst deviations are
 * kept for a test to judge; nothing is asserted here. The rig ties controller, machine and
 * recorder together and cuts out the motion recorded since a pair of marks, which are indices into
 * the sample and tick lists.
 */
#include "tests/control/invariant_rig.h"

#include <algorithm>
#include <cmath>

namespace invariants {

namespace {

// The largest difference on a single axis, not a Euclidean length, so linear and rotary axes are
// not added together.
double distance(const Position& a, const Position& b) {
    double most = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        most = std::max(most, std::fabs(a[k] - b[k]));
    }
    return most;
}

}  // namespace

point3d xyzOf(const PathPoint& p) {
    return {p.x, p.y, p.z};
}

// Projects p onto the line and clamps the foot to the segment. For a = (0,0,0), b = (10,0,0), p =
// (13,4,0), t is 1.3, clamped to 1, and the distance is 5. A segment of no length gives the
// distance to a.
double distanceToSegment(const point3d& p, const point3d& a, const point3d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double length2 = dx * dx + dy * dy + dz * dz;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy, p.z - a.z - t * dz);
}

Position FilterCheckedFeed::output() const {
    Position p;
    for (int k = 0; k < 6; ++k) {
        p[size_t(k)] = filter.output.*testsupport::axisField(k);
    }
    return p;
}

void FilterCheckedFeed::push(const PathPoint& increment, const Position& before) {
    ++pushes;
    // A changed ring size means the filter has started afresh, so the history restarts from the
    // position before this increment.
    if (history_.size() != filter.ring.size()) {
        history_.assign(filter.ring.size(), before);  // a fresh ring: all standstill
    }
    for (int k = 0; k < 6; ++k) {
        commanded_[size_t(k)] += increment.*testsupport::axisField(k);
    }
    // Adding one and dropping one keeps the history at the ring's size N. With N = 4 at rest on 0,
    // an increment of 1 gives a mean of 0.25.
    history_.push_back(commanded_);
    history_.pop_front();
    Position mean{};
    for (const Position& p : history_) {
        for (size_t k = 0; k < mean.size(); ++k) {
            mean[k] += p[k] / double(history_.size());
        }
    }
    worstMean = std::max(worstMean, distance(mean, output()));
}

bool FilterCheckedFeed::outputFiltered(double command, const PathPoint& sample) {
    // Commands 1, 2 and those up to 0 bypass the averaging check.
    const bool window = command > 0 && command != 1 && command != 2;
    if (!window) {
        const bool result = QorControlFeed::outputFiltered(command, sample);
        if (command == 0) {
            worstDrain = std::max(worstDrain, distance(commanded_, output()));
        }
        // This has to follow the drain check: once commanded_ is taken from the output, the two
        // could no longer differ.
        if (command <= 0) {
            commanded_ = output();
            history_.assign(filter.ring.size(), commanded_);
        }
        return result;
    }
    const Position before = commanded_;
    // The base class runs first, so push compares against the output and ring size this sample
    // produced.
    const bool result = QorControlFeed::outputFiltered(command, sample);
    push(sample, before);
    return result;
}

void StopScheduler::onSample(const PathPoint& target) {
    SampleRecorder::onSample(target);
    // At the default stopAt the sum wraps to 0, which the size cannot equal after a recording, so
    // no stop is set.
    if (samples.size() == stopAt + 1) {
        c_.stopRequested = true;
    }
}

InvariantRig::InvariantRig(double tickRate, const testsupport::FeedHarness::Adjust& adjust)
    : h_(testsupport::HarnessMachine::Bus, adjust), tickRate_(tickRate) {
    testsupport::RecordingDriverOptions options = testsupport::FeedHarness::busMachineOptions();
    options.name = "QorBUS-UDP";
    options.tickRate = tickRate;
    auto machine = std::make_unique<testsupport::SimMachineDriver>(options);
    // Taken before the move below, which hands ownership to the controller.
    machine_ = machine.get();
    controller_ = std::make_unique<FilterCheckedFeed>(h_.prefs(), false, std::move(machine));
    recorder_ = std::make_unique<StopScheduler>(*controller_);
    controller_->sampleObserver = recorder_.get();
}

InvariantRig::~InvariantRig() {
    // Ends the controller while its recorder and the clock still exist; by member order the
    // recorder would go first.
    controller_.reset();
}

PathPoint InvariantRig::position() const {
    PathPoint point = restingPathPoint();
    for (int i = kAxisX; i <= kAxisC; ++i) {
        const QorControlAxis& axis = *controller_->axes[i];
        point.*testsupport::axisField(i) = double(axis.position) * axis.stepDistance;
    }
    return point;
}

testsupport::MotionRecord InvariantRig::record(const PathPoint& start, size_t firstSample,
                                               size_t firstTick) const {
    // Both marks must lie within their lists, and start has to be the position at those marks.
    testsupport::MotionRecord motion;
    motion.start = start;
    const auto& samples = recorder_->samples;
    motion.samples.assign(samples.begin() + std::ptrdiff_t(firstSample), samples.end());
    motion.ticks.assign(machine_->ticks().begin() + std::ptrdiff_t(firstTick), machine_->ticks().end());
    return motion;
}

}  // namespace invariants
