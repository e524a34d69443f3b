// FeedHarness: the bus-drive controller every motion test starts from. A QorControlFeed built from
// default preferences (adjusted by the test) over the simulated machine named as a QorBUS-UDP
// driver at 1220.7 ticks per second, or the simulation controller over the Null Driver in simulated
// time; the virtual clock with the tick rate preset to its rate; the log in a file of its own; the
// device marker in a scratch folder; every output sample seen by a recorder.
#pragma once

#include "control/controller_feed.h"
#include "tests/support/control/motion_checks.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/drivers/sim_machine_driver.h"
#include "tests/support/temp_dir.h"

#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

// Keeps every sample an output slot reports.
class SampleRecorder : public SampleObserver {
  public:
    void onSample(const PathPoint& target) override { samples.push_back(target); }
    std::vector<PathPoint> samples;
};

enum class HarnessMachine {
    Bus,         // the simulated machine as a QorBUS-UDP driver
    Simulation,  // the simulation controller: the Null Driver in simulated time
};

class FeedHarness {
  public:
    static constexpr double kBusTickRate = 1220.7;

    using Adjust = std::function<void(QorControlPrefs&)>;
    // machineOptions: the simulated machine's (its name and tick rate are set here).
    explicit FeedHarness(HarnessMachine kind = HarnessMachine::Bus, const Adjust& adjust = nullptr,
                         RecordingDriverOptions machineOptions = busMachineOptions());
    ~FeedHarness();
    FeedHarness(const FeedHarness&) = delete;
    FeedHarness& operator=(const FeedHarness&) = delete;

    // Ten drive channels, 60 inputs, 40 outputs.
    static RecordingDriverOptions busMachineOptions();

    QorControlFeed& controller() { return *controller_; }
    // None with the simulation controller.
    SimMachineDriver* machine() { return machine_; }
    VirtualClock& clock() { return clock_; }
    QorControlPrefs& prefs() { return *prefs_; }
    std::string log() const { return log_.text(); }
    const std::vector<PathPoint>& samples() const { return recorder_.samples; }

    // The axes' positions now (the start of a move to check).
    PathPoint position() const;
    // The samples and ticks recorded since start was taken, for MotionChecks.
    MotionRecord record(const PathPoint& start, size_t firstSample = 0, size_t firstTick = 0) const;

  private:
    TempDir drives_;
    ScopedEnv drivesEnv_;
    VirtualClock clock_;
    ScopedPrefs prefs_;
    ScopedLog log_;
    SampleRecorder recorder_;
    SimMachineDriver* machine_ = nullptr;
    std::unique_ptr<QorControlFeed> controller_;
};

}  // namespace testsupport
