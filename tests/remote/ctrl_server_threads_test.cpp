// The command server's threads beside the machine's: a stop asked by another client or by the moving
// client's leaving is performed by the thread that moves, a wait's end ends no other thread's dwell, and
// an intensity asked as a wait ends is applied once the machine is idle. A real controller on the Null
// Driver moves in real time, as in the program.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using ctrltest::TestClient;

constexpr int kThreadsLooks = 20000;

struct ThreadsPosition {
    double x = 0;
    double y = 0;
};

// "OK: Position X=... Y=..."; NaN when the reply is another.
ThreadsPosition threadsPositionOf(const std::string& reply) {
    ThreadsPosition p{std::nan(""), std::nan("")};
    std::sscanf(reply.c_str(), "OK: Position X=%lf Y=%lf", &p.x, &p.y);
    return p;
}

class CtrlServerThreads : public ::testing::Test {
  protected:
    CtrlServerThreads() {
        ctrltest::prepareServedMachine(*prefs_, drives_.path());
        replaceController(createController(*prefs_).release());
        runner_ = std::make_unique<ctrltest::ServerRunner>();
    }
    ~CtrlServerThreads() override {
        runner_.reset();
        replaceController(nullptr);
    }

    std::unique_ptr<TestClient> login() { return runner_->login(); }

    // Looks at the controller until the condition holds; false when it never did.
    static bool lookUntil(const std::function<bool(QorControl&)>& condition) {
        for (int i = 0; i < kThreadsLooks; ++i) {
            if (const ControllerUse controller; controller && condition(*controller.get())) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The other client asks lock until it is served: then no remote command waits or moves.
    static void waitUntilIdle(TestClient& other) {
        ASSERT_EQ(other.ask("lock"), "OK: Controller locked");
        ASSERT_EQ(other.ask("unlock"), "OK: Controller unlocked");
    }

    testsupport::TempDir drives_;
    testsupport::ScopedEnv drivesEnv_{"QORCONTROL_DRIVES", drives_.path()};
    testsupport::ScopedPrefs prefs_;
    std::unique_ptr<ctrltest::ServerRunner> runner_;
};

// The move stops where it was when the stop was asked, the head stands still afterwards, and the
// resume point the moving thread kept is where it stands.
TEST_F(CtrlServerThreads, AStopBesideAMoveIsRecordedWhereTheMachineStopped) {
    enum class Stop { kOtherClientsEmergencyStop, kMovingClientLeaves };
    for (const Stop stop : {Stop::kOtherClientsEmergencyStop, Stop::kMovingClientLeaves}) {
        SCOPED_TRACE(stop == Stop::kMovingClientLeaves ? "the moving client leaves" : "emergencyStop");
        auto moving = login();
        auto other = login();
        ASSERT_EQ(moving->ask("moveHome"), "OK: Home");
        moving->send("moveTo 200 200 0 20\r\n");
        ASSERT_TRUE(lookUntil([](QorControl& c) { return c.running && c.currentSpeed > 0; }));
        ASSERT_GT(threadsPositionOf(other->ask("getPosition")).x, -1);
        if (stop == Stop::kOtherClientsEmergencyStop) {
            EXPECT_EQ(other->ask("emergencyStop"), "OK: Stop");
            EXPECT_EQ(moving->line(), "ERROR: Emergency\r\n");
        } else {
            moving->close();
        }
        waitUntilIdle(*other);
        const ThreadsPosition stopped = threadsPositionOf(other->ask("getPosition"));
        EXPECT_LT(stopped.x, 199) << "the move ended early";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const ThreadsPosition later = threadsPositionOf(other->ask("getPosition"));
        EXPECT_EQ(later.x, stopped.x);
        EXPECT_EQ(later.y, stopped.y);
        const ControllerUse controller;
        ASSERT_TRUE(controller);
        EXPECT_TRUE(controller->mustHome);
        EXPECT_NEAR(controller->resumePoint.x, stopped.x, 0.001);
        EXPECT_NEAR(controller->resumePoint.y, stopped.y, 0.001);
    }
}

// The dwell of another thread (a job's) reads none of the remote wait's end. Each round starts the dwell
// at another point of the remote delay's 100 ms slices and the client leaves late in the dwell's first
// one, so the dwell looks before the remote delay has seen its end.
TEST_F(CtrlServerThreads, ADwellBesideARemoteDelayWhoseClientLeavesLastsItsFullTime) {
    constexpr double kDwellMs = 1000;
    constexpr int kLeaveAfterMs = 90;
    auto other = login();
    for (const int startAfterMs : {30, 50, 70}) {
        auto waiting = login();
        waiting->send("delay 60000\r\n");
        ASSERT_TRUE(lookUntil([](QorControl& c) { return c.delaying.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(startAfterMs));
        std::atomic<bool> dwelling{false};
        double dwelledMs = 0;
        std::thread job([&] {
            const ControllerUse controller;
            const testsupport::Stopwatch watch;
            dwelling = true;
            controller->delay(kDwellMs);
            dwelledMs = watch.seconds() * 1000;
        });
        while (!dwelling) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLeaveAfterMs));
        waiting->close();
        waitUntilIdle(*other);
        job.join();
        // Each 100 ms slice sleeps a millisecond less than it counts, left to its alarm poll.
        EXPECT_GE(dwelledMs, kDwellMs * 0.99 - 1)
            << "started " << startAfterMs << " ms into the remote delay";
    }
}

// However the request falls against the wait's end, the intensity asked last is the one the idle
// machine has. Each round asks far from the round before, beyond the raw output's rounding.
TEST_F(CtrlServerThreads, AnIntensityAskedAsAWaitEndsIsAppliedOnceIdle) {
    constexpr int kRounds = 1000;
    auto waiting = login();
    auto asking = login();
    for (int round = 0; round < kRounds; ++round) {
        const double intensity = round % 2 ? 20 + round % 7 : 70 + round % 5;
        waiting->send("delay 1\r\n");
        if (round % 2) {
            std::this_thread::sleep_for(std::chrono::microseconds(round % 1500));
        }
        ASSERT_EQ(asking->ask("setToolIntensity " + std::to_string(intensity)), "OK");
        ASSERT_EQ(waiting->line(), "OK: Delay\r\n");
        double applied = -1;
        std::sscanf(asking->ask("getToolIntensity").c_str(), "OK: Intensity=%lf", &applied);
        ASSERT_NEAR(applied, intensity, 1) << "round " << round;
    }
}

}  // namespace
