// The command server as plant clients meet it, on ctrlserve run as a user runs it: commands that would
// reach a controller without a driver, and clients that crowd the slots of one address or of the whole
// server. The waits ended while they run are in ctrl_server_wait_ends_test.cpp.
#include "tests/remote/ctrlserve_process.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ctrltest::Ctrlserve;
using ctrltest::TestClient;

}  // namespace

// Each command answers the error instead of ending the program; the server then still serves.
TEST(CtrlServerWaitsNoDriver, CommandsThatWouldReachTheDriverAnswerAnError) {
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"reset", "ERROR: Unsuported by driver"},
        {"enable", "ERROR: Unsuported by driver"},
        {"disable", "ERROR: Unsuported by driver"},
        {"moveHome", "ERROR: Unsuported by driver"},
        {"arcTo 10 0 0 0 0 0 1 100", "ERROR: Unsuported by driver"},
        {"polyline 2 1 1 0 2 2 0 100", "ERROR: Unsuported by driver"},
        {"polyline6D 1 1 1 0 0 0 0 100", "ERROR: Unsuported by driver"},
        {"scanLine 0 0 0 10 0 0 100 2 1 0", "ERROR: Unsuported by driver"},
        {"waitDigitalInput 5 1 60000", "ERROR: Unsuported by driver"},
        {"waitKey 65 60000", "ERROR: Unsuported by driver"},
        {"reEnableDrives", "ERROR: Unsuported by driver"},
        {"delay 1", "ERROR: Emergency"},  // needs no driver; an uninitialised controller reads as stopped
        {"getEmergency", "ERROR: Emergency"},
    };
    Ctrlserve ctrlserve(false);
    auto client = ctrlserve.login();
    for (const Case& c : cases) {
        EXPECT_EQ(client->ask(c.command), c.reply) << c.command;
    }
    EXPECT_EQ(ctrlserve.terminate(), 0);
}

// Four clients of one address that trickle bytes without logging in make room for a fifth of it.
TEST(CtrlServerWaitsCrowds, ANewcomerOfAnAddressAtItsCapTakesTheOldestStrangersPlace) {
    Ctrlserve ctrlserve(true);
    std::vector<std::unique_ptr<TestClient>> tricklers;
    for (int i = 0; i < 4; ++i) {
        tricklers.push_back(std::make_unique<TestClient>(ctrlserve.port(), "127.0.0.7"));
        tricklers.back()->welcome();
        tricklers.back()->send("USE");  // half a login: not silent
    }
    auto newcomer = ctrlserve.login("127.0.0.7");
    EXPECT_EQ(newcomer->ask("lock"), "OK: Controller locked");
    EXPECT_EQ(tricklers[0]->readUntilClosed(), 0);  // the oldest went
}

// Eighty idle clients reconnect as soon as they are dropped; a good client that tries again when it is
// turned away still gets in and logs in.
TEST(CtrlServerWaitsCrowds, EightyReconnectingIdlersDoNotKeepAGoodClientOut) {
    constexpr int kIdlers = 80;
    constexpr int kPerAddress = 4;
    Ctrlserve ctrlserve(true);
    std::atomic<bool> attacking{true};
    std::vector<std::thread> idlers;
    for (int i = 0; i < kIdlers; ++i) {
        const std::string source = "127.0.1." + std::to_string(1 + i / kPerAddress);
        idlers.emplace_back([&, source] {
            while (attacking) {
                TestClient idle(ctrlserve.port(), source.c_str());
                idle.readUntilClosed();
            }
        });
    }
    const testsupport::Stopwatch watch;
    bool loggedIn = false;
    while (!loggedIn && watch.seconds() < testsupport::kWatchdogSeconds) {
        TestClient good(ctrlserve.port());
        loggedIn = good.line().rfind("Welcome", 0) == 0 && !good.line().empty() &&
                   good.ask("USER user1 secret1") == "OK: Welcome";
    }
    EXPECT_TRUE(loggedIn);
    attacking = false;
    EXPECT_EQ(ctrlserve.terminate(), 0);
    for (std::thread& idler : idlers) {
        idler.join();
    }
}
