/*
 * Builds a motion controller on a virtual clock and hands a test what came out of it. The
 * constructor sets tick rate and preferences before the controller exists, then attaches the
 * recorder; a test takes position() as its start, moves, and passes record() to the motion checks.
 */
#include "tests/support/control/feed_harness.h"

namespace testsupport {

namespace {

constexpr int kUdpDriverType = 4;

}  // namespace

RecordingDriverOptions FeedHarness::busMachineOptions() {
    RecordingDriverOptions options;
    options.axes = QorControlFeed::kDrives;
    return options;
}

FeedHarness::FeedHarness(HarnessMachine kind, const Adjust& adjust, RecordingDriverOptions machineOptions)
    : drivesEnv_("QORCONTROL_DRIVES", drives_.path()) {
    g_tsc_ticks_per_second = clock_.rate();
    prefs_->driver_type = kUdpDriverType;
    prefs_->interface_base_port = 0;
    if (adjust) {
        adjust(*prefs_);
    }
    if (kind == HarnessMachine::Simulation) {
        controller_ = std::make_unique<QorControlFeed>(*prefs_, true);
    } else {
        // These two replace whatever the caller's options held.
        machineOptions.name = "QorBUS-UDP";
        machineOptions.tickRate = kBusTickRate;
        auto machine = std::make_unique<SimMachineDriver>(machineOptions);
        // A borrowed pointer, taken before the move empties machine; it is valid only while the
        // controller lives.
        machine_ = machine.get();
        controller_ = std::make_unique<QorControlFeed>(*prefs_, false, std::move(machine));
    }
    controller_->sampleObserver = &recorder_;
}

FeedHarness::~FeedHarness() {
    // The controller goes first, while the tick rate is still the virtual clock's.
    controller_.reset();
    g_tsc_ticks_per_second = -1;
}

PathPoint FeedHarness::position() const {
    PathPoint point = restingPathPoint();
    for (int i = kAxisX; i <= kAxisC; ++i) {
        const QorControlAxis& axis = *controller_->axes[i];
        point.*axisField(i) = double(axis.position) * axis.stepDistance;
    }
    return point;
}

// Both offsets must lie within what has been recorded; with the simulation controller ticks stay
// empty.
MotionRecord FeedHarness::record(const PathPoint& start, size_t firstSample, size_t firstTick) const {
    MotionRecord motion;
    motion.start = start;
    motion.samples.assign(recorder_.samples.begin() + std::ptrdiff_t(firstSample), recorder_.samples.end());
    if (machine_) {
        motion.ticks.assign(machine_->ticks().begin() + std::ptrdiff_t(firstTick), machine_->ticks().end());
    }
    return motion;
}

}  // namespace testsupport
