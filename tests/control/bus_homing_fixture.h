// The set-up of the bus-homing tests: the bus controller over the simulated machine named as a
// QorBUS-UDP driver on the event clock of the stop tests. Every axis of the ten is on the drive of
// its own number, with its switch (input 20 + i) on below drive position 1000; the enabled ones stand
// at 4000. The controller notes each axis homed alone.
#pragma once

#include "tests/control/stop_fixture.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace bushoming {

constexpr int kFirstSwitch = 20;
constexpr int64_t kEdge = 1000;
constexpr int64_t kStart = 4000;
constexpr double kLinearTurn = 5;        // mm per motor turn
constexpr double kRotaryTurn = 0.62832;  // rad per motor turn
constexpr int kMicrosteps = 100;
constexpr int kTurnSteps = 200;

class HomingController : public stoptest::Controller {
  public:
    using Controller::Controller;
    void homeAxis(QorControlAxis* axis, bool release) override {
        homedAlone += axis->letter;
        QorControlFeed::homeAxis(axis, release);
    }
    std::string homedAlone;
};

class BusHomingTest : public ::testing::Test {
  protected:
    static constexpr int kUdpDriverType = 4;

    BusHomingTest() : drivesEnv_("QORCONTROL_DRIVES", drives_.path()) {
        g_tsc_ticks_per_second = clock.rate();
        g_last_alarm_scan = 0;
        prefs->driver_type = kUdpDriverType;
        prefs->interface_base_port = 0;
    }
    ~BusHomingTest() override {
        controller_.reset();
        g_tsc_ticks_per_second = -1;
        g_last_alarm_scan = 0;
    }

    // Builds the controller with these axes enabled (on first use; drives: the machine's channels).
    HomingController& build(std::initializer_list<int> enabled, int drives = QorControlFeed::kDrives) {
        testsupport::RecordingDriverOptions options;
        options.axes = drives;
        options.name = "QorBUS-UDP";
        options.tickRate = 1220.7;
        auto machine = std::make_unique<stoptest::Machine>(options);
        machine_ = machine.get();
        controller_ = std::make_unique<HomingController>(*prefs, false, std::move(machine));
        HomingController& c = *controller_;
        c.mustHome = true;
        c.homeSpeed = 40;
        c.startSpeed = 3.33;
        c.stopSpeed = 4;
        c.homeRotRelSpeed = 0.05;
        c.readyForHomeInput = -1;
        c.homingSequence[0] = '\0';
        for (int i = 0; i < QorControl::kAxes; ++i) {
            QorControlAxis& axis = *c.axes[i];
            delete axis.gantrySlave;
            axis.gantrySlave = nullptr;
            axis.enabled = false;
            axis.letter = "XYZABCxyzc"[i];
            axis.drive = i;
            axis.homeInput = kFirstSwitch + i;
            axis.homeOnState = true;
            axis.invertDirection = false;
            axis.turnDistance = axis.isLinear() ? kLinearTurn : kRotaryTurn;
            axis.microsteps = kMicrosteps;
            axis.turnSteps = kTurnSteps;
            axis.stepDistance = axis.turnDistance / (kMicrosteps * kTurnSteps);
            axis.maxSpeed = axis.isLinear() ? 100 : 4;
            axis.minLimit = 0;
            axis.maxLimit = axis.isLinear() ? 500 : 6;
            axis.homeSteps = 0;
            axis.position = 0;
            if (i < drives) {
                machine_->addSwitchPast(unsigned(kFirstSwitch + i), i, kEdge, -1);
            }
        }
        for (int i : enabled) {
            c.axes[i]->enabled = true;
            machine_->setDrivePosition(i, kStart);
        }
        return c;
    }
    HomingController& c() { return *controller_; }
    stoptest::Machine& m() { return *machine_; }
    QorControlAxis& axis(int i) { return *controller_->axes[i]; }

    // A gantry slave of the master on drive, with its switch on below edge when it has one.
    QorControlAxis& addSlave(int master, int drive, unsigned input, bool withSwitch) {
        QorControlAxis& m0 = axis(master);
        QorControlAxis* slave =
            m0.isLinear() ? new QorControlAxis : static_cast<QorControlAxis*>(new QorControlOrientationAxis);
        slave->copySettings(m0);
        slave->drive = drive;
        slave->homeInput = int(input);
        slave->letter = master == kAxisA ? 'A' : 'U';
        m0.gantrySlave = slave;
        machine_->setDrivePosition(drive, kStart);
        if (withSwitch) {
            machine_->addSwitchPast(input, drive, kEdge, -1);
        }
        return *slave;
    }
    void setSequence(const char* sequence) {
        std::strncpy(controller_->homingSequence, sequence, QorControl::kHomingSequenceSize - 1);
    }
    // The X drive's value in every pushed tick.
    std::vector<int> ticksOf(int drive) const {
        std::vector<int> values;
        for (const auto& tick : machine_->ticks()) {
            values.push_back(drive < int(tick.size()) ? tick[size_t(drive)] : 0);
        }
        return values;
    }
    bool called(testsupport::DriverCall kind, unsigned number, int value) const {
        for (const auto& call : machine_->callsOf(kind)) {
            if (call.number == number && call.value == value) {
                return true;
            }
        }
        return false;
    }

    testsupport::TempDir drives_;
    testsupport::ScopedEnv drivesEnv_;
    stoptest::EventClock clock;
    testsupport::ScopedPrefs prefs;
    testsupport::ScopedLog log;

  private:
    stoptest::Machine* machine_ = nullptr;
    std::unique_ptr<HomingController> controller_;
};

}  // namespace bushoming
