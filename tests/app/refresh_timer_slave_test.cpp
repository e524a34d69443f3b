// The refresh on a slave head of a shared table, against a scripted master (tests/remote's
// fake_master.py): the master's homing, its job share and its emergency reach the slave through the
// shared working-area client.
#include "app/refresh_timer.h"
#include "app/refresh_timer_state.h"
#include "commands/job_execution_state.h"
#include "commands/multi_head.h"
#include "remote/remote_shared_area_client.h"
#include "tests/app/refresh_timer_fixture.h"
#include "tests/remote/remote_shared_area_client_peer.h"
#include "tests/support/python_peer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class SlaveRefreshTimerGui : public timertest::RefreshTimerTest {
  protected:
    void SetUp() override {
        RefreshTimerTest::SetUp();
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {1000, 1000, 0};
        prefs_->shared_wa_enabled = true;
        prefs_->shared_wa_slave = true;
        script("getSharedWorkingArea OK: 0 0 from 0 0 to 1000 1000 tool 1\n");
        master_.emplace("tests/remote/fake_master.py", std::vector<std::string>{script_, masterLog_, "110"});
        ASSERT_FALSE(master_->port().empty()) << "the fake master did not start";
        client_ = sharedareatest::headOneClient(master_->port(), RemoteSharedAreaSettings{}.timeouts);
        g_remote_shared_area_client = client_.get();
        g_shared_area_client = client_.get();
    }
    void TearDown() override {
        g_remote_shared_area_client = nullptr;
        g_shared_area_client = nullptr;
        client_.reset();
        master_.reset();
        RefreshTimerTest::TearDown();
    }

    void script(const std::string& text) { ASSERT_TRUE(testsupport::writeFile(script_, text)); }
    bool masterRead(const std::string& command) const {
        return testsupport::readFile(masterLog_).find(command) != std::string::npos;
    }

    testsupport::TempDir dir_;
    std::string script_ = dir_.file("script.txt");
    std::string masterLog_ = dir_.file("log.txt");
    std::optional<testsupport::PythonPeer> master_;
    std::unique_ptr<RemoteSharedAreaClient> client_;
};

TEST_F(SlaveRefreshTimerGui, ASlaveHeadHomesWithItsMasterAndRunsItsShareOfTheMastersJob) {
    script("isHoming OK: HomingNow\n");
    tick();
    EXPECT_EQ(commands_.calls(), Calls{"on_move_home_activate"});
    EXPECT_NE(log_.text().find("Master->Slave moving Home\n"), std::string::npos);

    controller_->mustHome = false;
    commands_.clear();
    script("requestJobShare OK: 100 0 to 500 0\nisExecutingJob OK: Running Job 7\n");
    tick();
    EXPECT_EQ(commands_.calls(), Calls{"runMasterJob 7 100 500"});
    commands_.clear();
    g_master_job_in_progress = true;  // the take-over is still at work in a nested loop
    tick();
    g_master_job_in_progress = false;
    EXPECT_TRUE(commands_.calls().empty());

    commands_.clear();
    script(
        "requestJobShare OK: 100 0 to 500 0\nisExecutingJob OK: No Job\n"
        "requestSharedWorkingArea OK: 95 0 to 505 10\n");
    tick();
    EXPECT_TRUE(commands_.calls().empty());
    EXPECT_TRUE(masterRead("requestSharedWorkingArea 1 ")) << "the area where the head stands is claimed";
}

// The estimate runs the current job under its notice: a master running a job meanwhile is not taken
// over (its job would replace the one estimated), and the head keeps the area where it stands claimed.
TEST_F(SlaveRefreshTimerGui, DuringTheEstimateASlaveHeadTakesNoMasterJobOver) {
    controller_->mustHome = false;
    struct Case {
        const char* what;
        bool estimating;
        Calls calls;
        bool areaClaimed;
    } cases[] = {
        {"the estimate runs", true, {}, true},
        {"no estimate", false, {"runMasterJob 7 100 500"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::writeFile(masterLog_, ""));
        script(
            "requestJobShare OK: 100 0 to 500 0\nisExecutingJob OK: Running Job 7\n"
            "requestSharedWorkingArea OK: 95 0 to 505 10\n");
        commands_.clear();
        g_simulation_in_progress = c.estimating;
        tick();
        g_simulation_in_progress = false;
        EXPECT_EQ(commands_.calls(), c.calls);
        EXPECT_EQ(masterRead("requestSharedWorkingArea 1 "), c.areaClaimed);
    }
}

TEST_F(SlaveRefreshTimerGui, ARunningSlaveStopsWhenItsMasterReportsAnEmergency) {
    makeCurrentJob(kJobExecuting);
    controller_->beginWork(controller_->running);
    controller_->mustHome = false;
    script("getemergency OK: Read\n");
    g_refresh_ticks = 1;  // the emergency is asked on ticks 2, 7, 12...
    tick();
    EXPECT_TRUE(masterRead("getemergency"));
    EXPECT_FALSE(controller_->stopRequested);
    script("getemergency ERROR: Emergency\n");
    g_refresh_ticks = 6;
    tick();
    EXPECT_TRUE(controller_->stopRequested);
    EXPECT_TRUE(controller_->emergencyRequested) << "the moving thread settles it";
    controller_->settleEmergencyStop();  // as that thread does at its next stop test
    EXPECT_TRUE(controller_->mustHome);
}

}  // namespace
