// The commands a remote client runs on the GUI, in a GUI test whose fixture has built the main
// window: the command server on its own thread as the program's g_command_server, the GTK port
// installed and a loopback client logged in, for as long as the session lives. Every exchange with
// the server runs on a thread of its own while the test's thread (the GTK thread) keeps the main loop
// going, as the program's loop does.
#pragma once

#include "app/gtk_gui_port.h"
#include "config/qorcontrol_prefs.h"
#include "remote/ctrl_server.h"
#include "remote/gui_port.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/gui/main_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace remotegui {

// Longer than the client's own 20 s, so a lost reply shows as the client's empty line.
constexpr int kExchangeBoundMs = 25000;

class RemoteSession {
  public:
    // Reads the accounts from currentPrefs(), so the test's preferences must be in place.
    RemoteSession() : previousPort_(g_gui_port) {
        std::strcpy(currentPrefs()->server_username_a[0], "user1");
        std::strcpy(currentPrefs()->server_password_a[0], "secret1");
        installGtkGuiPort();
        server_ = std::make_unique<ctrltest::ServerRunner>();
        g_command_server = &server_->server();
        client_ = std::make_unique<ctrltest::TestClient>(server_->port());
        client_->welcome();
        loggedIn_ = ask("USER user1 secret1") == "OK: Welcome";
    }
    ~RemoteSession() {
        client_.reset();
        g_command_server = nullptr;
        server_.reset();
        g_gui_port = previousPort_;
    }
    RemoteSession(const RemoteSession&) = delete;
    RemoteSession& operator=(const RemoteSession&) = delete;

    bool loggedIn() const { return loggedIn_; }
    ctrltest::TestClient& client() { return *client_; }

    // Runs talk on a thread of its own while this thread runs the main loop; what talk returned.
    template <class Result>
    Result exchange(std::function<Result()> talk) {
        std::atomic<bool> done{false};
        Result result{};
        std::thread talker([&] {
            result = talk();
            done = true;
        });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return done.load(); }, kExchangeBoundMs));
        talker.join();
        return result;
    }
    std::string ask(const std::string& line) {
        return exchange<std::string>([&] { return client_->ask(line); });
    }
    // The reply as it arrives, its CR LF included.
    std::string askRaw(const std::string& line) {
        return exchange<std::string>([&] { return client_->send(line + "\r\n") ? client_->line() : ""; });
    }

  private:
    GuiPort* previousPort_;
    std::unique_ptr<ctrltest::ServerRunner> server_;
    std::unique_ptr<ctrltest::TestClient> client_;
    bool loggedIn_ = false;
};

}  // namespace remotegui
