// The machines the seek's tests run on. The pulse controller over the simulated machine, built on the
// clock in use (a test installs its own first), its rate as the controller's: X and Y on drives 0 and
// 1, steps of 0.01 mm over 0 to 100 mm at 50 mm/s and a flat torque curve. The bus-drive controller's X
// and Y with steps fine enough to see the speed ramp tick by tick, over 0 to 1000 mm at 500 mm/s. Both
// at an axis speed of 100 and with X and Y standing at start (mm).
#pragma once

#include "control/controller_feed.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/drivers/sim_machine_driver.h"
#include "tests/support/temp_dir.h"

#include <memory>

namespace testsupport {

constexpr double kPulseSeekStep = 0.01;  // mm per step
constexpr double kBusSeekStep = 1e-5;    // mm per drive step

class PulseSeekMachine {
  public:
    explicit PulseSeekMachine(double start);
    ~PulseSeekMachine();
    PulseSeekMachine(const PulseSeekMachine&) = delete;
    PulseSeekMachine& operator=(const PulseSeekMachine&) = delete;

    QorControl& controller() { return *controller_; }
    SimMachineDriver& machine() { return *machine_; }

  private:
    TempDir drives_;
    ScopedEnv drivesEnv_;
    ScopedPrefs prefs_;
    double previousRate_;
    std::unique_ptr<QorControl> controller_;
    SimMachineDriver* machine_ = nullptr;
};

// Also the drives' own counters (the bus-drive seek reads them) and the limits of the manual speed.
void setUpBusSeekAxes(QorControlFeed& c, SimMachineDriver& machine, double start);

}  // namespace testsupport
