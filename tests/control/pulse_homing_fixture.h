// The set-up of the pulse homing tests: the pulse controller over the simulated machine, each
// axis's switch on below an edge of its drive's position, the steps timed on the event clock.
#pragma once

#include "control/controller.h"
#include "tests/control/stop_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pulsehoming {

using testsupport::DriverCall;

// The pulse controller, with a look at the last instant of each of its works.
class PulseController : public QorControl {
  public:
    using QorControl::QorControl;
    std::function<void()> everyWorkEnding;

  protected:
    void workEnding() override {
        if (everyWorkEnding) {
            everyWorkEnding();
        }
    }
};

constexpr double kHomingStep = 0.01;   // mm per step of the linear axes
constexpr double kRotaryStep = 0.001;  // rad per step of A and B
constexpr double kTurnDistance = 0.6;  // rad per motor turn: searched at 0.2 rad/s
constexpr int kFirstSwitch = 20;       // axis i's switch is input 20 + i
constexpr int64_t kEdge = 100;         // each switch is on below this drive position
constexpr int64_t kHomingStart = 160;  // where the drives stand at the start
constexpr unsigned kHomingSlaveDrive = 7;
constexpr unsigned kSlaveSwitch = 40;
constexpr int64_t kHomingClockStep = 10000;  // 10 us per clock read

class PulseHomingTest : public ::testing::Test {
  protected:
    PulseHomingTest() : drivesEnv_("QORCONTROL_DRIVES", drives_.path()) {
        clock.setStep(kHomingClockStep);
        g_tsc_ticks_per_second = clock.rate();
        g_last_alarm_scan = 0;
        prefs->driver_type = 0;
        prefs->interface_base_port = 0;
        rebuild();
    }
    ~PulseHomingTest() override {
        c.reset();
        g_tsc_ticks_per_second = -1;
        g_last_alarm_scan = 0;
    }

    // A new controller and machine, the drives at the start and homing due.
    void rebuild() {
        c = std::make_unique<PulseController>(*prefs, false);
        testsupport::RecordingDriverOptions options;
        options.axes = QorControl::kAxes;
        options.name = "Pulse Machine";
        auto sim = std::make_unique<stoptest::Machine>(options);
        m = sim.get();
        c->driver = std::move(sim);
        c->homeSpeed = 40;
        c->startSpeed = 3.33;
        c->stopSpeed = 4;
        c->homeRotRelSpeed = 0.05;
        for (int i = 0; i < QorControl::kAxes; ++i) {
            QorControlAxis& axis = *c->axes[i];
            const double step = axis.isLinear() ? kHomingStep : kRotaryStep;
            axis.enabled = i <= kAxisB;
            axis.drive = i;
            axis.homeInput = kFirstSwitch + i;
            axis.homeOnState = true;
            axis.invertDirection = false;
            axis.stepDistance = step;
            axis.turnDistance = axis.isLinear() ? 5 : kTurnDistance;
            axis.maxSpeed = axis.isLinear() ? 100 : 4;
            axis.ticksPerUnit = g_tsc_ticks_per_second * step;
            axis.homeSteps = 0;
            axis.position = kHomingStart;
            m->setDrivePosition(i, kHomingStart);
            m->addSwitchPast(unsigned(kFirstSwitch + i), i, kEdge, -1);
        }
        c->mustHome = true;
    }

    QorControlAxis& axis(int i) { return *c->axes[i]; }
    int stepsOn(unsigned drive) const {
        int n = 0;
        for (const auto& call : m->callsOf(DriverCall::PulseStep)) {
            n += call.number == drive;
        }
        return n;
    }
    // The clock times of one drive's steps.
    std::vector<int64_t> stepTimes(unsigned drive) const {
        std::vector<int64_t> times;
        for (size_t i = 0; i < m->calls().size(); ++i) {
            const auto& call = m->calls()[i];
            if (call.call == DriverCall::PulseStep && call.number == drive) {
                times.push_back(m->callTimes()[i]);
            }
        }
        return times;
    }
    QorControlAxis& addSlaveToX(int64_t edge) {
        auto* slave = new QorControlAxis;
        slave->copySettings(axis(kAxisX));
        slave->drive = int(kHomingSlaveDrive);
        slave->homeInput = int(kSlaveSwitch);
        axis(kAxisX).gantrySlave = slave;
        m->setDrivePosition(int(kHomingSlaveDrive), kHomingStart);
        m->addSwitchPast(kSlaveSwitch, int(kHomingSlaveDrive), edge, -1);
        return *slave;
    }

    testsupport::TempDir drives_;
    testsupport::ScopedEnv drivesEnv_;
    stoptest::EventClock clock;
    testsupport::ScopedPrefs prefs;
    testsupport::ScopedLog log;
    std::unique_ptr<PulseController> c;
    stoptest::Machine* m = nullptr;
};

}  // namespace pulsehoming
