// A machine whose driver notes which threads touch it while a thread works it (the
// ThreadWatchDriver), served on loopback: default preferences with one user, the intensity on analog
// output 0 and the spindle speed on 1, a scratch drives folder for the device marker, the controller (as
// createController makes it for the Null Driver, referenced) as g_controller, and the command server. Made
// and gone within one test, or one row of a table, on a thread that is not the server's.
#pragma once

#include "control/controller_feed.h"
#include "control/controller_use.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/drivers/thread_watch_driver.h"
#include "tests/support/temp_dir.h"

#include <memory>
#include <string>

namespace ctrltest {

class WatchedMachine {
  public:
    WatchedMachine() {
        prepareServedMachine(*prefs_, drives_.path());
        prefs_->enable_intensity = true;
        prefs_->enable_intensity2 = true;
        prefs_->intensity_output2 = 1;
        auto driver = std::make_unique<testsupport::ThreadWatchDriver>();
        driver_ = driver.get();
        auto controller = std::make_unique<QorControlFeed>(*prefs_, false, std::move(driver));
        driver_->watch(controller->workHolds);
        controller->mustHome = false;
        replaceController(controller.release());
        runner_ = std::make_unique<ServerRunner>();
    }
    ~WatchedMachine() {
        runner_.reset();
        replaceController(nullptr);  // waits until no thread holds it
    }
    WatchedMachine(const WatchedMachine&) = delete;
    WatchedMachine& operator=(const WatchedMachine&) = delete;

    std::unique_ptr<TestClient> login() { return runner_->login(); }

    // Sends command and returns once its wait has begun on its thread; false when it never began.
    bool beginWait(TestClient& client, const std::string& command) {
        return runner_->beginWait(client, command);
    }

    testsupport::ThreadWatchDriver& driver() { return *driver_; }

  private:
    testsupport::TempDir drives_;
    testsupport::ScopedEnv drivesEnv_{"QORCONTROL_DRIVES", drives_.path()};
    testsupport::ScopedPrefs prefs_;
    testsupport::ThreadWatchDriver* driver_ = nullptr;
    std::unique_ptr<ServerRunner> runner_;
};

}  // namespace ctrltest
