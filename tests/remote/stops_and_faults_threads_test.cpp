// Where the command server's threads meet the machine's, watched by a driver that notes which thread
// touches the machine while a thread works it: the status commands and an intensity asked beside the
// operator's work leave the machine to the working thread, and another client's wait waits for a
// moveTo6D that does not wait until its worker lets the machine go. A real controller on the Null
// Driver moves in real time, as in the program.
#include "control/controller.h"
#include "control/controller_use.h"
#include "remote/gui_port.h"
#include "remote/remote_motion.h"
#include "tests/remote/watched_machine.h"
#include "tests/support/remote/recording_gui_port.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::TouchRecord;

// Looks at the controller until the condition holds; false when it never did.
bool lookUntil(const std::function<bool(QorControl&)>& condition) {
    const testsupport::Stopwatch watch;
    while (watch.seconds() < testsupport::kWatchdogSeconds) {
        if (const ControllerUse controller; controller && condition(*controller.get())) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The operator's work on a thread of the test's own, holding the machine for work until the test
// ends it: a job's move (marked running), or a worker that has taken the machine and not yet marked
// it running.
class OperatorWork {
  public:
    explicit OperatorWork(bool moves) : thread_([this, moves] { run(moves); }) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return held_.has_value(); });
    }
    ~OperatorWork() { end(); }
    OperatorWork(const OperatorWork&) = delete;
    OperatorWork& operator=(const OperatorWork&) = delete;

    bool held() const { return held_.value_or(false); }
    std::thread::id id() const { return id_; }
    // Ends the work (a move by an emergency stop) and waits until its thread has let the machine go.
    void end() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        }
        if (const ControllerUse controller; controller && controller->running) {
            controller->emergencyStop();
        }
        if (thread_.joinable()) {
            thread_.join();
        }
    }

  private:
    void run(bool moves) {
        const ControllerUse controller(ControllerHold::kWork);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            id_ = std::this_thread::get_id();
            held_ = bool(controller);
            changed_.notify_all();
        }
        if (controller && moves) {
            controller->setRunning(true);
            controller->moveTo({200, 200, 0}, 20);
            controller->setRunning(false);
        } else if (controller) {
            std::unique_lock<std::mutex> lock(mutex_);
            EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(testsupport::kWatchdogSeconds),
                                          [this] { return ended_; }));
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<bool> held_;
    std::thread::id id_;
    bool ended_ = false;
    std::thread thread_;
};

// Beside the operator's work the status is read from the stop flags and an intensity is handed to the
// working thread, which writes it: the server's thread never polls the driver or writes an output,
// whatever the command's reply shows. The worker that has yet to mark the machine running is the
// moment an intensity once went straight to the driver.
TEST(StopsAndFaultsThreads, CommandsBesideTheOperatorsWorkLeaveTheMachineToItsThread) {
    struct Case {
        bool moves;
        const char* command;
        const char* reply;      // its start
        const char* intensity;  // getToolIntensity's reply once the work has ended
    };
    const Case cases[] = {
        {true, "getStatus", "OK: Status(running=1 ", "OK: Intensity= 0.000 Aux= 0.000"},
        {true, "getEmergency", "OK: Ready", "OK: Intensity= 0.000 Aux= 0.000"},
        {false, "setToolIntensity 25", "OK", "OK: Intensity=25.000 Aux= 0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ctrltest::WatchedMachine machine;
        auto client = machine.login();
        OperatorWork work(c.moves);
        ASSERT_TRUE(work.held());
        if (c.moves) {
            ASSERT_TRUE(lookUntil([](QorControl& controller) { return controller.currentSpeed > 0; }));
        }
        EXPECT_EQ(client->ask(c.command).rfind(c.reply, 0), 0u);
        work.end();
        EXPECT_EQ(client->ask("getToolIntensity"), c.intensity);
        const std::vector<TouchRecord> touches = machine.driver().touches();
        EXPECT_FALSE(touches.empty()) << "the work touched the machine while it held it";
        EXPECT_EQ(testsupport::touchesOfOthers(touches, work.id()), std::vector<TouchRecord>{});
    }
}

// The worker of a moveTo6D that does not wait holds the machine from the command to the move's end:
// another client's delay waits until then. That client holds the lock, since the running mark refuses
// the others' waits. The worker stays at its move's start until the delay has been served and the
// machine is held for work, so a delay that took the machine from under the worker runs beside its
// steps.
TEST(StopsAndFaultsThreads, AnotherClientsWaitWaitsForTheDontWaitMovesWorker) {
    ctrltest::WatchedMachine machine;
    testsupport::RecordingGuiPort port;
    std::mutex workerMutex;
    std::thread worker;
    port.setLauncher([&](GuiPort::WorkerEntry entry, void* argument) {
        std::lock_guard<std::mutex> lock(workerMutex);
        worker = std::thread(entry, argument);
        return true;
    });
    port.setWorkHook([](bool starting) {
        EXPECT_TRUE(!starting || lookUntil([](QorControl& controller) {
            return g_remote_works_running > 0 && controller.workHolds > 0;
        })) << "the delay was never served";
        return true;
    });
    auto moving = machine.login();
    auto waiting = machine.login();
    ASSERT_EQ(waiting->ask("lock"), "OK: Controller locked");
    EXPECT_EQ(moving->ask("moveTo6D 20 20 0 nan nan nan 1200 DontWait"), "OK: MoveTo6D Started");
    EXPECT_EQ(waiting->ask("delay 400"), "OK: Delay");
    std::thread::id workerId;
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        ASSERT_TRUE(worker.joinable()) << "no worker was started";
        workerId = worker.get_id();
        worker.join();
    }
    const std::vector<TouchRecord> touches = machine.driver().touches();
    const auto isWorkers = [workerId](const TouchRecord& touch) { return touch.thread == workerId; };
    const auto first = std::find_if(touches.begin(), touches.end(), isWorkers);
    ASSERT_NE(first, touches.end()) << "the worker moved while the machine was held";
    const auto last = std::find_if(touches.rbegin(), touches.rend(), isWorkers).base();
    EXPECT_EQ(testsupport::touchesOfOthers(std::vector<TouchRecord>(first, last), workerId),
              std::vector<TouchRecord>{})
        << "another thread worked the machine between the worker's first and last step";
}

// A moveTo6D that does not wait takes the machine for its worker before answering: beside the
// operator's work that holds it, even one not yet marked running, the command is refused at once
// instead of waiting for the machine and moving after the work with nobody waiting for it.
TEST(StopsDuringWorkThreads, ADontWaitMoveBesideTheOperatorsWorkIsRefusedAtOnce) {
    ctrltest::WatchedMachine machine;
    auto client = machine.login();
    OperatorWork work(false);
    ASSERT_TRUE(work.held());
    EXPECT_EQ(client->ask("moveTo6D 20 20 0 nan nan nan 1200 DontWait"), "ERROR: Controller is running");
}

}  // namespace
