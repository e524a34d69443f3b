// The command server on 127.0.0.1 with a free port, its loop on a thread of its own, for one test.
// It reads the preferences in currentPrefs() when it is made; it stops and is deleted with the runner.
#pragma once

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "platform/clock.h"
#include "remote/ctrl_server.h"
#include "remote/remote_motion.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ctrltest {

// What a machine served on the Null Driver needs of its test: the device marker's folder below drives
// (the test's QORCONTROL_DRIVES), the user that ServerRunner::login logs in as, and the clock's rate as
// the controller's.
inline void prepareServedMachine(QorControlPrefs& prefs, const std::string& drives) {
    std::filesystem::create_directories(drives + "/c/temp");
    std::strcpy(prefs.server_username_a[0], "user1");
    std::strcpy(prefs.server_password_a[0], "secret1");
    prefs.driver_type = 0;
    g_tsc_ticks_per_second = platform::currentClock().rate();
}

// Returns once holds() answers true, as another thread makes it; false when it never did.
[[nodiscard]] inline bool waitUntil(const std::function<bool()>& holds) {
    const testsupport::Stopwatch watch;
    while (!holds()) {
        if (watch.seconds() > testsupport::kWatchdogSeconds) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The server has taken a command that runs on a thread of its own and started that thread (the command
// may still wait there for the machine); false when it never did.
[[nodiscard]] inline bool commandTaken() {
    return waitUntil([] { return g_remote_works_running > 0; });
}

class ServerRunner {
  public:
    ServerRunner() : server_(0, "127.0.0.1"), thread_([this] { server_.run(); }) {}
    ~ServerRunner() {
        server_.requestStop();
        thread_.join();
    }
    ServerRunner(const ServerRunner&) = delete;
    ServerRunner& operator=(const ServerRunner&) = delete;

    int port() const { return server_.boundPort(); }
    // The server, for a test that makes it the program's g_command_server.
    CtrlServer& server() { return server_; }

    // A client logged in as the user prepareServedMachine sets.
    std::unique_ptr<TestClient> login() {
        auto client = std::make_unique<TestClient>(port());
        client->welcome();
        EXPECT_EQ(client->ask("USER user1 secret1"), "OK: Welcome");
        return client;
    }

    // Sends command and returns once its wait has begun on its thread, so a test ends that wait, never
    // one that has yet to start; false when it never began.
    [[nodiscard]] bool beginWait(TestClient& client, const std::string& command) {
        const int before = server_.waitsBegun();
        client.send(command + "\r\n");
        return waitUntil([&] { return server_.waitsBegun() != before; });
    }

  private:
    CtrlServer server_;
    std::thread thread_;
};

}  // namespace ctrltest
