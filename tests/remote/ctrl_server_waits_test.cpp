// The command server's waits and lines as plant clients meet them, on ctrlserve run as a user runs it:
// commands that would reach a controller without a driver, waits ended by a disconnect, a stop or
// SIGTERM, lines held behind a wait, busy lines of two clients taking turns, and clients that crowd
// the slots of one address or of the whole server.
#include "tests/remote/ctrlserve_process.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ctrltest::Ctrlserve;
using ctrltest::TestClient;
using ctrltest::waitUntilBusy;

std::string repeated(const std::string& line, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += line;
    }
    return text;
}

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

// A client's wait ends when it leaves, when a stop is served, and when the program is told to end;
// another client's busy line is then served, and the program ends on SIGTERM by itself.
TEST(CtrlServerWaits, AWaitEndsOnItsClientsLeavingOnAStopAndOnSigterm) {
    enum class Ending { kDisconnect, kEmergencyStop, kSigterm };
    struct Case {
        const char* command;
        Ending ending;
        const char* reply;  // to the waiting client, after a stop
    };
    const Case cases[] = {
        {"delay 60000", Ending::kDisconnect, ""},
        {"delay 60000", Ending::kEmergencyStop, "ERROR: Emergency\r\n"},
        {"delay 60000", Ending::kSigterm, ""},
        {"waitDigitalInput 5 1 60000", Ending::kDisconnect, ""},
        {"waitDigitalInput 5 1 60000", Ending::kEmergencyStop, "ERROR: Timeout\r\n"},
        {"waitDigitalInput 5 1 60000", Ending::kSigterm, ""},
    };
    for (const Case& c : cases) {
        Ctrlserve ctrlserve(true);
        auto waiting = ctrlserve.login();
        auto other = ctrlserve.login();
        waiting->send(std::string(c.command) + "\r\n");
        ASSERT_TRUE(waitUntilBusy(*other)) << c.command;  // a reload is refused while it waits
        switch (c.ending) {
            case Ending::kDisconnect:
                waiting->close();
                EXPECT_EQ(other->ask("lock"), "OK: Controller locked") << c.command;
                break;
            case Ending::kEmergencyStop:
                EXPECT_EQ(other->ask("emergencyStop"), "OK: Stop") << c.command;
                EXPECT_EQ(waiting->line(), c.reply) << c.command;
                EXPECT_EQ(other->ask("lock"), "OK: Controller locked") << c.command;
                break;
            case Ending::kSigterm:
                break;
        }
        EXPECT_EQ(ctrlserve.terminate(), 0) << c.command;
    }
}

// Lines of the busy check held behind another client's wait are not read on, so TCP holds the rest
// back; once the wait ends every one of them is answered.
TEST(CtrlServerWaits, LinesPipelinedBehindAnotherClientsWaitAreAllAnswered) {
    constexpr size_t kBytes = 600000;
    const std::string line = "readAlarms\r\n";
    const size_t count = kBytes / line.size() + 1;
    Ctrlserve ctrlserve(true);
    auto waiting = ctrlserve.login();
    auto piping = ctrlserve.login();
    waiting->send("delay 60000\r\n");
    ASSERT_TRUE(waitUntilBusy(*piping));
    std::thread sender([&] { piping->send(repeated(line, count)); });
    waiting->close();
    size_t answered = 0;
    while (answered < count && piping->line() == "OK: No alarms set.\r\n") {
        ++answered;
    }
    sender.join();
    EXPECT_EQ(answered, count);
}

// Two clients' pipelined delays, held behind a third client's wait, run by turns once it ends.
TEST(CtrlServerWaits, TwoClientsPipelinedBusyLinesAreAnsweredAlternately) {
    constexpr int kDelays = 4;
    Ctrlserve ctrlserve(true);
    auto holder = ctrlserve.login();
    auto first = ctrlserve.login();
    auto second = ctrlserve.login();
    holder->send("delay 60000\r\n");
    ASSERT_TRUE(waitUntilBusy(*first));
    const std::string delays = repeated("delay 20\r\n", kDelays);
    first->send(delays);
    second->send(delays);
    // Long enough for the server's next poll to read both; their order is what is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder->close();
    std::atomic<int> next{0};
    std::vector<int> order[2];
    std::thread readers[2];
    TestClient* clients[2] = {first.get(), second.get()};
    for (int i = 0; i < 2; ++i) {
        readers[i] = std::thread([&, i] {
            for (int k = 0; k < kDelays && clients[i]->line() == "OK: Delay\r\n"; ++k) {
                order[i].push_back(next++);
            }
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(order[0], (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(order[1], (std::vector<int>{1, 3, 5, 7}));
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
