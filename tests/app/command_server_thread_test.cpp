// The command server's thread as the program starts and stops it: it serves on the configured port
// and, once asked to stop, deletes its server and clears g_command_server within the shut-down's wait.
#include "app/command_server_thread.h"

#include "remote/ctrl_server.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/python_peer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using testsupport::ScopedEnv;

bool serverPublishedWithin(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!g_command_server.load() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return g_command_server.load() != nullptr;
}

TEST(CommandServerThread, ServesOnItsPortUntilStoppedThenClearsTheServer) {
    testsupport::ScopedPrefs prefs;  // the accounts and address rules a client is let in by
    const int port = testsupport::closedPort();
    ScopedEnv portSetting("QORCONTROL_SERVER_PORT", std::to_string(port));
    ASSERT_TRUE(startCommandServerThread(false));
    ASSERT_TRUE(serverPublishedWithin(std::chrono::seconds(20)));
    EXPECT_EQ(g_command_server.load()->boundPort(), port);

    ctrltest::TestClient client(port);
    ASSERT_TRUE(client.connected());
    EXPECT_FALSE(client.welcome()[0].empty()) << "the server greets a loopback client";

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(stopCommandServer(2000));
    EXPECT_EQ(g_command_server.load(), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    EXPECT_GE(client.readUntilClosed(), 0) << "the deleted server closed the connection";
}

TEST(CommandServerThread, APortTakenByAnotherEndsTheThreadWithoutAServer) {
    const int port = testsupport::closedPort();
    ScopedEnv portSetting("QORCONTROL_SERVER_PORT", std::to_string(port));
    CtrlServer other(port);
    ASSERT_FALSE(other.stopRequested());
    ASSERT_TRUE(startCommandServerThread(false));
    EXPECT_TRUE(stopCommandServer(5000)) << "the thread ended by itself";
    EXPECT_EQ(g_command_server.load(), nullptr);
}

TEST(CommandServerThread, TheHttpPlaceholderOnlyClearsItsFlag) {
    ASSERT_TRUE(startCommandServerThread(true));
    EXPECT_TRUE(stopCommandServer(2000));
    EXPECT_FALSE(g_http_server_running);
    EXPECT_EQ(g_command_server.load(), nullptr);
}

TEST(CommandServerThread, ThePortComesFromTheEnvironmentOnlyWhenItIsOne) {
    const struct {
        const char* setting;
        int port;
    } cases[] = {{nullptr, 9999}, {"", 9999},   {"0", 9999},    {"65536", 9999},
                 {"12x", 9999},   {"-5", 9999}, {"4321", 4321}, {"65535", 65535}};
    for (const auto& c : cases) {
        ScopedEnv setting("QORCONTROL_SERVER_PORT",
                          c.setting ? std::optional<std::string>(c.setting) : std::nullopt);
        EXPECT_EQ(commandServerPort(), c.port) << (c.setting ? c.setting : "unset");
    }
}

}  // namespace
