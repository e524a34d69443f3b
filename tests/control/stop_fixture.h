// The set-up of the stop, alarm, dwell, wait and feed-hold tests: a bus-drive controller over the
// simulated machine named as a QorBUS-UDP driver, on a virtual clock that also runs events at set
// times (a stop, a press of an input, a nested call), as another thread would, so that no test
// sleeps or needs a second thread. The tool and spindle operations only log themselves and keep
// their state, so a test sees what the feed hold switched and in which order.
#pragma once

#include "control/controller_feed.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/drivers/sim_machine_driver.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stoptest {

// The PLC's axis request with one field changed, as the PLC would write it: whole.
template <class Change>
void changeAxisRequest(QorControl& c, Change change) {
    PlcAxisRequest request = c.plcAxisRequest.load();
    change(request);
    c.plcAxisRequest.store(request);
}

// A virtual clock that runs each event once when the count reaches its time. A yield takes 100 us,
// so loops that only yield still see time pass.
class EventClock : public testsupport::VirtualClock {
  public:
    static constexpr int64_t kYieldTicks = 100000;

    // Runs event when milliseconds have passed from now.
    void after(double milliseconds, std::function<void()> event) {
        events_.push_back({current() + ticksOf(milliseconds), std::move(event)});
    }
    double millisecondsSince(int64_t start) const { return double(current() - start) * 1000 / rate(); }

    int64_t now() override {
        const int64_t t = VirtualClock::now();
        runDueEvents();
        return t;
    }
    void sleep(double milliseconds) override {
        VirtualClock::sleep(milliseconds);
        runDueEvents();
    }
    void yield() override {
        VirtualClock::yield();
        advance(kYieldTicks);
        runDueEvents();
    }

  private:
    struct Event {
        int64_t due;
        std::function<void()> run;
    };
    // An event may read the clock itself, so each is taken out before it runs.
    void runDueEvents() {
        for (size_t i = 0; i < events_.size();) {
            if (events_[i].due <= current()) {
                std::function<void()> run = std::move(events_[i].run);
                events_.erase(events_.begin() + std::ptrdiff_t(i));
                run();
                i = 0;
            } else {
                ++i;
            }
        }
    }
    std::vector<Event> events_;
};

// The simulated machine, counting the input-cache and fault calls that the recording driver does
// not log.
class Machine : public testsupport::SimMachineDriver {
  public:
    explicit Machine(testsupport::RecordingDriverOptions options) : SimMachineDriver(options) {}
    void reset() override {
        SimMachineDriver::reset();
        if (duringReset) {
            duringReset();
        }
    }
    void refreshInputs() override { ++refreshes; }
    void invalidateInputs() override { ++invalidations; }
    bool pushMotionTick(int valueCount, const int* values, bool flush) override {
        const bool sent = SimMachineDriver::pushMotionTick(valueCount, values, flush);
        if (afterTick) {
            afterTick(ticks().back(), flush);
        }
        return sent;
    }
    void pulseStep(unsigned axis) override {
        SimMachineDriver::pulseStep(axis);
        if (afterStep) {
            afterStep();
        }
    }
    bool pollError(bool full) override {
        ++errorPolls;
        const bool fault = SimMachineDriver::pollError(full);
        if (afterErrorPoll) {
            afterErrorPoll();
        }
        return fault;
    }
    // Every call made to the machine so far.
    size_t callCount() const { return calls().size() + size_t(refreshes + invalidations + errorPolls); }
    size_t count(testsupport::DriverCall kind) const { return callsOf(kind).size(); }

    int refreshes = 0;
    int invalidations = 0;
    int errorPolls = 0;
    std::function<void()> duringReset;  // runs inside every reset, as a reset of the bus takes a while
    std::function<void()> afterErrorPoll;
    std::function<void(const std::vector<int>& tick, bool flush)> afterTick;  // once each tick is out
    std::function<void()> afterStep;                                          // once each pulse step is out
};

class Controller : public QorControlFeed {
  public:
    Controller(const QorControlPrefs& prefs, bool simulation, std::unique_ptr<IBDriver> machine)
        : QorControlFeed(prefs, simulation, std::move(machine)) {}

    bool drivesReferenced() override { return referenced; }
    void keepDrivesAlive() override { ++keepAlives; }
    void enableTool(bool noDescent) override {
        note(noDescent ? "enableTool(true)" : "enableTool(false)");
        toolEnabled = true;
    }
    void disableTool(bool noLift) override {
        note(noLift ? "disableTool(true)" : "disableTool(false)");
        toolEnabled = false;
    }
    void spindleOn() override {
        note("spindleOn");
        spindle = true;
    }
    void spindleOff(bool) override {
        note("spindleOff");
        spindle = false;
    }
    bool isSpindleOn() override { return spindle; }
    // Runs once, on the working thread, at the last instant its work still counts as moving.
    void workEnding() override {
        if (std::function<void()> step = std::exchange(atWorkEnding, nullptr)) {
            step();
        }
        if (everyWorkEnding) {
            everyWorkEnding();
        }
    }

    std::function<void()> atWorkEnding;
    std::function<void()> everyWorkEnding;
    bool referenced = false;
    bool spindle = false;
    int keepAlives = 0;
    std::vector<std::string> operations;
    std::vector<size_t> operationCalls;  // the machine's calls made before each operation

  private:
    void note(const char* what) {
        operations.push_back(what);
        operationCalls.push_back(static_cast<testsupport::RecordingDriver&>(*driver).calls().size());
    }
};

class StopTest : public ::testing::Test {
  protected:
    static constexpr int kUdpDriverType = 4;

    StopTest() : drivesEnv_("QORCONTROL_DRIVES", drives_.path()) {
        g_tsc_ticks_per_second = clock.rate();
        g_last_alarm_scan = 0;
        prefs->driver_type = kUdpDriverType;
        prefs->interface_base_port = 0;
    }
    ~StopTest() override {
        controller_.reset();
        g_tsc_ticks_per_second = -1;
        g_last_alarm_scan = 0;
    }

    // The controller, built on first use so that a test can set the preferences before.
    Controller& c() {
        if (!controller_) {
            testsupport::RecordingDriverOptions options;
            options.axes = QorControlFeed::kDrives;
            options.name = "QorBUS-UDP";
            options.tickRate = 1220.7;
            auto machine = std::make_unique<Machine>(options);
            machine_ = machine.get();
            controller_ = std::make_unique<Controller>(*prefs, false, std::move(machine));
            controller_->mustHome = false;
        }
        return *controller_;
    }
    Machine& m() {
        c();
        return *machine_;
    }

    testsupport::TempDir drives_;
    testsupport::ScopedEnv drivesEnv_;
    EventClock clock;
    testsupport::ScopedPrefs prefs;
    testsupport::ScopedLog log;

  private:
    Machine* machine_ = nullptr;
    std::unique_ptr<Controller> controller_;
};

}  // namespace stoptest
