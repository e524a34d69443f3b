// The set-up of the reset, resume, status, tool-selection and tool-script tests: a bus-drive
// controller over the simulated machine (named as a QorBUS-UDP driver unless a test names it
// otherwise) on the virtual clock, with a fake script runner installed. Homing, drive supervision
// and the point move only note themselves, so a test sees what resume asks for and in which order;
// every delay is noted too.
#pragma once

#include "config/qorcontrol_prefs.h"
#include "control/controller_feed.h"
#include "control/tool_selection.h"
#include "tests/support/control/fake_script_runner.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/drivers/sim_machine_driver.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace resettest {

class Controller : public QorControlFeed {
  public:
    using QorControlFeed::QorControlFeed;

    void homeAll() override { note("homeAll"); }
    void homeAxis(QorControlAxis* axis, bool) override { note(std::string("homeAxis ") + axis->letter); }
    bool drivesReferenced() override {
        note("drivesReferenced");
        return referenced;
    }
    bool readDrivePositions() override {
        note("readDrivePositions");
        return referenced;
    }
    bool checkGantryAlignment() override {
        note("checkGantryAlignment");
        return referenced;
    }
    void moveToPoint(const PathPoint& target, double speed) override {
        note("moveToPoint");
        moves.push_back(target);
        moveSpeeds.push_back(speed);
        if (stopOnMove) {
            stopRequested = true;
        }
    }
    void delay(double ms) override {
        delays.push_back(ms);
        QorControlFeed::delay(ms);
    }

    // What homing, drive supervision and the point move were asked, in order.
    std::vector<std::string> calls;
    std::vector<PathPoint> moves;
    std::vector<double> moveSpeeds;
    std::vector<double> delays;
    bool referenced = false;
    bool stopOnMove = false;

  private:
    void note(std::string what) { calls.push_back(std::move(what)); }
};

class ResetTest : public ::testing::Test {
  protected:
    static constexpr int kUdpDriverType = 4;

    ResetTest() : drivesEnv_("QORCONTROL_DRIVES", drives_.path()) {
        g_tsc_ticks_per_second = clock.rate();
        g_tool_script_vars.clear();
        g_last_script_tool = -1;
        prefs->driver_type = kUdpDriverType;
        prefs->interface_base_port = 0;
        prefs->enable_mode_3d = true;
    }
    ~ResetTest() override {
        controller_.reset();
        g_tsc_ticks_per_second = -1;
    }

    // The controller, built on first use so that a test can set the preferences before; at rest,
    // homed, with the log of its construction cleared.
    Controller& c() {
        if (!controller_) {
            testsupport::RecordingDriverOptions options;
            options.axes = QorControlFeed::kDrives;
            options.name = "QorBUS-UDP";
            options.tickRate = 1220.7;
            auto machine = std::make_unique<testsupport::SimMachineDriver>(options);
            machine_ = machine.get();
            controller_ = std::make_unique<Controller>(*prefs, false, std::move(machine));
            controller_->mustHome = false;
            controller_->delays.clear();
            machine_->clearLog();
        }
        return *controller_;
    }
    testsupport::SimMachineDriver& m() {
        c();
        return *machine_;
    }

    // Enables the second head's X2 beside X (the other pairs stay single).
    void addSecondHeadX() {
        c().axes[kAxisX]->enabled = true;
        c().axes[kAxisX2]->enabled = true;
    }

    testsupport::TempDir drives_;
    testsupport::ScopedEnv drivesEnv_;
    testsupport::VirtualClock clock;
    testsupport::ScopedPrefs prefs;
    testsupport::ScopedLog log;
    testsupport::FakeScriptRunner scripts;

  private:
    testsupport::SimMachineDriver* machine_ = nullptr;
    std::unique_ptr<Controller> controller_;
};

}  // namespace resettest
