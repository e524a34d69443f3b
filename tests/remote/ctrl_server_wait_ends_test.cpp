// The command server's waits ended while they run: by their client's leaving, by another client's stop
// and by the server's stop (what ctrlserve's SIGTERM asks), on the simulated machine's own controller,
// and the lines that other clients pipelined behind a wait. The server is in this process, so a test
// sees when a wait has begun (CtrlServer::waitsBegun) and ends that wait, never one that has yet to
// start.
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "platform/clock.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/remote/ctrlserve_process.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ctrltest::TestClient;

// The simulated machine's controller, as ctrlserve makes it from its preferences file, and the server.
class ServedMachine {
  public:
    ServedMachine() : drives_("QORCONTROL_DRIVES", folder_.path()) {
        // The Null Driver makes its device marker in drive c's temp folder; without it there is no driver.
        mkdir(folder_.file("c").c_str(), 0755);
        mkdir(folder_.file("c/temp").c_str(), 0755);
        const std::string file = folder_.file("ctrlserve.rc");
        testsupport::writeFile(file, ctrltest::kCtrlservePrefs);
        prefs_.reset(QorControlPrefs::load(file.c_str()));
        setCurrentPrefs(std::shared_ptr<QorControlPrefs>(std::shared_ptr<QorControlPrefs>(), prefs_.get()));
        g_tsc_ticks_per_second = platform::currentClock().rate();
        replaceController(createController(*prefs_).release());
        runner_ = std::make_unique<ctrltest::ServerRunner>();
    }
    ~ServedMachine() {
        stopServer();
        replaceController(nullptr);  // waits until no command holds it
    }
    ServedMachine(const ServedMachine&) = delete;
    ServedMachine& operator=(const ServedMachine&) = delete;

    std::unique_ptr<TestClient> login() { return runner_->login(); }

    // Sends command and returns once its wait has begun on its thread; false when it never began.
    bool beginWait(TestClient& client, const std::string& command) {
        return runner_->beginWait(client, command);
    }

    // Ends the server's loop (its clients' sockets close) and deletes it.
    void stopServer() { runner_.reset(); }

  private:
    testsupport::TempDir folder_;
    testsupport::ScopedEnv drives_;
    std::unique_ptr<QorControlPrefs> prefs_;
    testsupport::ScopedPrefs previous_;  // gives the process's record back before prefs_ goes
    std::unique_ptr<ctrltest::ServerRunner> runner_;
};

std::string repeated(const std::string& line, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += line;
    }
    return text;
}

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

// Two clients' pipelined delays, held behind a third client's wait, run by turns once it ends.
TEST(CtrlServerWaits, TwoClientsPipelinedBusyLinesAreAnsweredAlternately) {
    constexpr int kDelays = 4;
    ServedMachine machine;
    auto holder = machine.login();
    auto first = machine.login();
    auto second = machine.login();
    ASSERT_TRUE(machine.beginWait(*holder, "delay 60000"));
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
