// The command server's waits ended while they run: by their client's leaving, by another client's stop
// and by the server's stop (what ctrlserve's SIGTERM asks), on the simulated machine's own controller,
// and the lines that other clients pipelined behind a wait. The server is in this process, so a test
// sees when a wait has begun (CtrlServer::waitsBegun) and ends that wait, never one that has yet to
// start.
#include "tests/remote/served_machine.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using ctrltest::ServedMachine;
using ctrltest::TestClient;

std::string repeated(const std::string& line, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += line;
    }
    return text;
}

// The turns of the threads that sleep on the test's clock while it counts, in the order of their first
// sleep: each sleep of a thread waits until the test has let its turn go. Once it stops counting every
// sleep goes on, so a row that failed half-way leaves no delay waiting and its machine can be taken down.
class DelayTurns {
  public:
    void count(bool counting) {
        const std::lock_guard<std::mutex> lock(mutex_);
        counting_ = counting;
        let_go_.notify_all();
    }
    // The clock's sleep hook, on the sleeping thread.
    void atSleep() {
        thread_local int turn = -1;
        std::unique_lock<std::mutex> lock(mutex_);
        if (counting_ && turn < 0) {
            turn = turns_++;
        }
        let_go_.wait(lock, [this] { return !counting_ || turn < let_; });
    }
    void letNext() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++let_;
        let_go_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable let_go_;
    bool counting_ = false;
    int turns_ = 0;
    int let_ = 0;
};

// Counts the turns while it lives: made after the machine, it ends before the machine is taken down.
class CountedTurns {
  public:
    explicit CountedTurns(DelayTurns& turns) : turns_(turns) { turns_.count(true); }
    ~CountedTurns() { turns_.count(false); }
    CountedTurns(const CountedTurns&) = delete;
    CountedTurns& operator=(const CountedTurns&) = delete;

  private:
    DelayTurns& turns_;
};

}  // namespace

// A client's wait ends when it leaves, when a stop is served, and when the server stops; another
// client's busy line is then served, and with the server stopped the controller is freed.
TEST(CtrlServerWaits, AWaitEndsOnItsClientsLeavingOnAStopAndOnTheServersStop) {
    enum class Ending { kDisconnect, kEmergencyStop, kServerStop };
    struct Case {
        const char* command;
        Ending ending;
        const char* reply;  // to the waiting client, after a stop
    };
    const Case cases[] = {
        {"delay 60000", Ending::kDisconnect, ""},
        {"delay 60000", Ending::kEmergencyStop, "ERROR: Emergency\r\n"},
        {"delay 60000", Ending::kServerStop, ""},
        {"waitDigitalInput 5 1 60000", Ending::kDisconnect, ""},
        {"waitDigitalInput 5 1 60000", Ending::kEmergencyStop, "ERROR: Timeout\r\n"},
        {"waitDigitalInput 5 1 60000", Ending::kServerStop, ""},
    };
    for (const Case& c : cases) {
        ServedMachine machine;
        auto waiting = machine.login();
        auto other = machine.login();
        ASSERT_TRUE(machine.beginWait(*waiting, c.command)) << c.command;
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
            case Ending::kServerStop:
                machine.stopServer();
                EXPECT_EQ(waiting->readUntilClosed(), 0) << c.command;
                break;
        }
    }
}

// Lines of the busy check held behind another client's wait are not read on, so TCP holds the rest
// back; once the wait ends every one of them is answered.
TEST(CtrlServerWaits, LinesPipelinedBehindAnotherClientsWaitAreAllAnswered) {
    constexpr size_t kBytes = 600000;
    const std::string line = "readAlarms\r\n";
    const size_t count = kBytes / line.size() + 1;
    ServedMachine machine;
    auto waiting = machine.login();
    auto piping = machine.login();
    ASSERT_TRUE(machine.beginWait(*waiting, "delay 60000"));
    std::thread sender([&] { piping->send(repeated(line, count)); });
    waiting->close();
    size_t answered = 0;
    while (answered < count && piping->line() == "OK: No alarms set.\r\n") {
        ++answered;
    }
    sender.join();
    EXPECT_EQ(answered, count);
}

// Two clients' pipelined delays, held behind a third client's wait, run by turns once it ends. Each
// delay ends only when the test lets it, so one reply at a time is on its way and the order the readers
// see is the order of the server's turns.
TEST(CtrlServerWaits, TwoClientsPipelinedBusyLinesAreAnsweredAlternately) {
    constexpr int kDelays = 4;
    testsupport::VirtualClock clock;
    DelayTurns turns;
    clock.setSleepHook([&] { turns.atSleep(); });
    ServedMachine machine;
    const CountedTurns counted(turns);
    auto holder = machine.login();
    auto first = machine.login();
    auto second = machine.login();
    ASSERT_TRUE(machine.beginWait(*holder, "delay 60000"));
    // The reply to the line in front of the delays tells that the server holds them all: one short send
    // arrives in one piece.
    const std::string delays = "isHoming\r\n" + repeated("delay 20\r\n", kDelays);
    for (TestClient* client : {first.get(), second.get()}) {
        client->send(delays);
        ASSERT_EQ(client->line().rfind("OK: ", 0), 0u);
    }
    holder->close();
    turns.letNext();
    std::mutex mutex;
    std::condition_variable replied;
    int next = 0;
    std::vector<int> order[2];
    std::thread readers[2];
    TestClient* clients[2] = {first.get(), second.get()};
    for (int i = 0; i < 2; ++i) {
        readers[i] = std::thread([&, i] {
            for (int k = 0; k < kDelays && clients[i]->line() == "OK: Delay\r\n"; ++k) {
                const std::lock_guard<std::mutex> lock(mutex);
                order[i].push_back(next++);
                replied.notify_all();
            }
        });
    }
    for (int k = 1; k <= 2 * kDelays; ++k) {
        turns.letNext();
        std::unique_lock<std::mutex> lock(mutex);
        if (!replied.wait_for(lock, std::chrono::seconds(testsupport::kWatchdogSeconds),
                              [&] { return next == k; })) {
            ADD_FAILURE() << "no reply to delay " << k;
            break;
        }
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(order[0], (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(order[1], (std::vector<int>{1, 3, 5, 7}));
}
