// The command server's thread as the program starts and stops it: it serves on the configured port
// and, once asked to stop, deletes its server and clears g_command_server within the shut-down's wait;
// a port it cannot listen on is told on screen.
#include "app/command_server_thread.h"

#include "app/shutdown.h"
#include "app/widget_lookup.h"
#include "dialogs/dialog_registry.h"
#include "remote/ctrl_server.h"
#include "tests/app/taken_server_port.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/python_peer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using testsupport::ScopedEnv;

constexpr int kStopWatchdogMs = 30000;

bool serverPublishedWithin(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!g_command_server.load() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return g_command_server.load() != nullptr;
}

using CommandServerThreadGui = testsupport::GuiTest;

using qortest::TakenServerPort;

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

    // In this order: the stop is confirmed within the wait the program's shut-down gives it (after
    // which the process's static objects go while the server may still use them), the server is gone,
    // and its connection was closed. A stop that came late still ends before the next test.
    EXPECT_TRUE(stopCommandServer(kShutdownThreadWaitMs)) << "the shut-down would have gone on without it";
    ASSERT_TRUE(stopCommandServer(kStopWatchdogMs));
    EXPECT_EQ(g_command_server.load(), nullptr);
    EXPECT_GE(client.readUntilClosed(), 0) << "the deleted server closed the connection";
}

TEST(CommandServerThread, APortTakenByAnotherEndsTheThreadWithoutAServer) {
    const TakenServerPort taken;
    ASSERT_FALSE(taken.other.stopRequested());
    ASSERT_TRUE(startCommandServerThread(false));
    EXPECT_TRUE(stopCommandServer(kStopWatchdogMs)) << "the thread ended by itself";
    EXPECT_EQ(g_command_server.load(), nullptr);
}

// The operator learns at start, in the message window, that no remote client will be served.
TEST_F(CommandServerThreadGui, APortTakenByAnotherIsToldOnScreen) {
    const TakenServerPort taken;
    ASSERT_FALSE(taken.other.stopRequested());
    ASSERT_TRUE(startCommandServerThread(false));
    const std::string told = "The command server cannot listen on port " + std::to_string(taken.port) +
                             " (see the log): remote commands are not served.";
    const auto shown = [] {
        const bool visible = g_message_dialog && GTK_WIDGET_VISIBLE(g_message_dialog);
        GtkWidget* label = visible ? lookup_widget(g_message_dialog, "info_label") : nullptr;
        return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
    };
    EXPECT_TRUE(testsupport::pumpUntil([&] { return shown() == told; }, kStopWatchdogMs)) << shown();
    EXPECT_TRUE(stopCommandServer(kStopWatchdogMs));
}

TEST(CommandServerThread, TheHttpPlaceholderOnlyClearsItsFlag) {
    ASSERT_TRUE(startCommandServerThread(true));
    EXPECT_TRUE(stopCommandServer(kStopWatchdogMs));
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
