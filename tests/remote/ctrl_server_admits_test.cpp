// Whom the command server lets in and keeps, on ctrlserve run as a user runs it: a client that ends its
// stream with lines still unanswered behind a wait, a newcomer while every slot holds a stranger within
// its grace or at the cap of its address, and a good client among strangers of many addresses that
// reconnect as soon as they go.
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

// Strangers on 127.0.<subnet>.1 and up, one an address.
std::string strangerAddress(int subnet, int i) {
    return "127.0." + std::to_string(subnet) + "." + std::to_string(1 + i);
}

}  // namespace

// The end of the stream ends the wait, whatever the client sent behind it: another client's busy line
// is then served, and a client that only half closed still gets the replies of every line it sent.
TEST(CtrlServerAdmits, TheEndOfAStreamEndsItsWaitAndTheLinesBeforeItAreAnswered) {
    struct Case {
        const char* lines;
        bool halfClose;
        int replies;  // to a half-closing client: the last one is the last line's, then its stream ends
    };
    const Case cases[] = {
        {"delay 60000\r\ngetStatus\r\n", false, 0},
        {"delay 60000\r\ngetStatus\r\n", true, 2},
        {"delay 60000\r\ndelay 60000\r\nreadAlarms\r\n", true, 3},
    };
    for (const Case& c : cases) {
        Ctrlserve ctrlserve(true);
        auto leaving = ctrlserve.login();
        auto other = ctrlserve.login();
        leaving->send(c.lines);
        ASSERT_TRUE(ctrltest::waitUntilBusy(*other)) << c.lines;
        if (c.halfClose) {
            leaving->endStream();
        } else {
            leaving->close();
        }
        EXPECT_EQ(other->ask("lock"), "OK: Controller locked") << c.lines;
        const std::vector<std::string> replies = leaving->lines(c.replies);
        for (const std::string& reply : replies) {
            EXPECT_NE(reply, "") << c.lines;
        }
        if (!replies.empty()) {
            EXPECT_EQ(replies.back().rfind("OK: ", 0), 0u) << c.lines << replies.back();
        }
        EXPECT_EQ(leaving->readUntilClosed(), 0) << c.lines;  // then the server closes
        EXPECT_EQ(ctrlserve.terminate(), 0) << c.lines;
    }
}

// Every slot holds a stranger that came a moment ago: a newcomer of another address waits until the
// oldest one's grace ends, then is welcomed and logs in.
TEST(CtrlServerAdmits, ANewcomerWaitsForAStrangersGraceInsteadOfBeingDropped) {
    Ctrlserve ctrlserve(true);
    std::vector<std::unique_ptr<TestClient>> strangers;
    for (int i = 0; i < 32; ++i) {
        strangers.push_back(std::make_unique<TestClient>(ctrlserve.port(), strangerAddress(2, i).c_str()));
        ASSERT_EQ(strangers.back()->welcome()[0], "Welcome to qorcontrol version 8.0.4\r\n") << i;
    }
    auto newcomer = ctrlserve.login("127.0.3.1");
    EXPECT_EQ(newcomer->ask("lock"), "OK: Controller locked");
    EXPECT_EQ(strangers[0]->readUntilClosed(), 0);  // the oldest made room
}

// Four strangers of one address hold its cap and a fifth of it comes: the oldest keeps its grace and
// logs in, which makes room for the fifth.
TEST(CtrlServerAdmits, AStrangerAtTheCapOfItsAddressKeepsItsGraceToLogIn) {
    Ctrlserve ctrlserve(true);
    auto user = ctrlserve.login();
    std::vector<std::unique_ptr<TestClient>> strangers;
    for (int i = 0; i < 4; ++i) {
        strangers.push_back(std::make_unique<TestClient>(ctrlserve.port(), "127.0.5.1"));
        strangers.back()->welcome();
    }
    TestClient fifth(ctrlserve.port(), "127.0.5.1");
    EXPECT_EQ(user->ask("getRelativeSpeed"), "OK: Relative Speed = 100");  // the fifth has been taken
    EXPECT_EQ(strangers[0]->ask("USER user1 secret1"), "OK: Welcome");
    EXPECT_EQ(fifth.line(), "Welcome to qorcontrol version 8.0.4\r\n");
}

// Eighty strangers of eighty addresses never send a byte and come back as soon as they are dropped; once
// every slot has changed hands, a good client is welcomed and logs in at its first try.
TEST(CtrlServerAdmits, EightyReconnectingIdlersOfEightyAddressesLetAGoodClientLogIn) {
    constexpr int kIdlers = 80;
    constexpr int kSlots = 32;
    Ctrlserve ctrlserve(true);
    std::atomic<bool> attacking{true};
    std::atomic<int> dropped{0};
    std::vector<std::thread> idlers;
    for (int i = 0; i < kIdlers; ++i) {
        idlers.emplace_back([&, source = strangerAddress(4 + i / 64, i % 64)] {
            while (attacking) {
                TestClient idle(ctrlserve.port(), source.c_str());
                idle.readUntilClosed();
                ++dropped;
            }
        });
    }
    const testsupport::Stopwatch watch;
    while (dropped < kSlots && watch.seconds() < testsupport::kWatchdogSeconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    TestClient good(ctrlserve.port());
    EXPECT_EQ(good.line(), "Welcome to qorcontrol version 8.0.4\r\n");
    good.line();
    EXPECT_EQ(good.ask("USER user1 secret1"), "OK: Welcome");
    EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds);
    attacking = false;
    EXPECT_EQ(ctrlserve.terminate(), 0);
    for (std::thread& idler : idlers) {
        idler.join();
    }
}
