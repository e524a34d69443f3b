// A command server on loopback with one logged-in client and the bus-drive controller of the
// FeedHarness (the simulated machine named as a QorBUS-UDP driver) as g_controller, for the commands
// that reset, switch drives, poll alarms and search sensors on drives that do it themselves.
#pragma once

#include "control/controller.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace ctrltest {

class RemoteBusTest : public ::testing::Test {
  protected:
    explicit RemoteBusTest(const testsupport::FeedHarness::Adjust& adjust = nullptr)
        : harness_(testsupport::HarnessMachine::Bus, adjust) {
        std::strcpy(harness_.prefs().server_username_a[0], "user1");
        std::strcpy(harness_.prefs().server_password_a[0], "secret1");
        g_last_alarm_scan = 0;
        g_controller = &harness_.controller();
    }
    ~RemoteBusTest() override {
        client_.reset();
        runner_.reset();
        g_controller = nullptr;
        g_last_alarm_scan = 0;
    }

    std::string ask(const std::string& command) {
        if (!client_) {
            runner_ = std::make_unique<ServerRunner>();
            client_ = std::make_unique<TestClient>(runner_->port());
            client_->welcome();
            EXPECT_EQ(client_->ask("USER user1 secret1"), "OK: Welcome");
        }
        return client_->ask(command);
    }

    QorControlFeed& c() { return harness_.controller(); }
    testsupport::SimMachineDriver& m() { return *harness_.machine(); }

    testsupport::FeedHarness harness_;

  private:
    std::unique_ptr<ServerRunner> runner_;
    std::unique_ptr<TestClient> client_;
};

}  // namespace ctrltest
