/*
 * Prepares X and Y of a controller and its simulated machine for seek tests. Both setups write the
 * start position to the axis counter and to the simulated drive, so the two agree before the first
 * move. PulseSeekMachine also replaces the global tick rate for its lifetime.
 */
#include "tests/support/control/seek_machines.h"

#include "platform/clock.h"

namespace testsupport {

namespace {

constexpr double kGainPerStep = 1e-3;  // speed change per step: 4 mm/s at 4000 mm/s^2

}  // namespace

PulseSeekMachine::PulseSeekMachine(double start)
    : drivesEnv_("QORCONTROL_DRIVES", drives_.path()), previousRate_(g_tsc_ticks_per_second) {
    // Set before the axes, whose ticksPerUnit derives from it: at 1e9 ticks per second and 0.01 mm
    // per step it is 1e7.
    g_tsc_ticks_per_second = platform::currentClock().rate();
    g_last_alarm_scan = 0;
    prefs_->driver_type = 0;
    prefs_->interface_base_port = 0;
    controller_ = std::make_unique<QorControl>(*prefs_, false);
    RecordingDriverOptions options;
    options.axes = QorControl::kAxes;
    options.name = "Pulse Machine";
    auto sim = std::make_unique<SimMachineDriver>(options);
    // The controller takes ownership of the driver below; this plain pointer is good only while
    // the controller keeps it.
    machine_ = sim.get();
    controller_->driver = std::move(sim);
    for (int i : {kAxisX, kAxisY}) {
        QorControlAxis& axis = *controller_->axes[i];
        axis.enabled = true;
        axis.drive = i;
        axis.invertDirection = false;
        axis.stepDistance = kPulseSeekStep;
        axis.ticksPerUnit = g_tsc_ticks_per_second * kPulseSeekStep;
        axis.minLimit = 0;
        axis.maxLimit = 100;
        axis.maxSpeed = 50;
        for (int k = 0; k < QorControlAxis::kTorqueRows; ++k) {
            // The same gain at speeds 0, 10, 20 and so on makes the curve flat.
            axis.speedTorqueTable[k] = {10.0 * k, kGainPerStep};
        }
        axis.position = axis.toSteps(start);
        machine_->setDrivePosition(i, axis.position);
    }
    controller_->maxAxisSpeed = 100;
    controller_->mustHome = false;
}

PulseSeekMachine::~PulseSeekMachine() {
    // Destroyed first, so that its teardown still runs under the test's tick rate.
    controller_.reset();
    g_tsc_ticks_per_second = previousRate_;
    g_last_alarm_scan = 0;
}

void setUpBusSeekAxes(QorControlFeed& c, SimMachineDriver& machine, double start) {
    for (int i : {kAxisX, kAxisY}) {
        QorControlAxis& axis = *c.axes[i];
        axis.stepDistance = kBusSeekStep;
        axis.homeSteps = 0;
        axis.homeEncoderOffset = 0;
        axis.minLimit = 0;
        axis.maxLimit = 1000;
        axis.maxSpeed = 500;
        axis.position = axis.toSteps(start);
        // The drive number is read from the axis, so it must be assigned before this call.
        machine.setDrivePosition(axis.drive, axis.position);
    }
    c.maxAxisSpeed = 100;
    c.maxManualSpeed = 500;
}

}  // namespace testsupport
