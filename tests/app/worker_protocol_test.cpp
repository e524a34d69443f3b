// The worker protocol and its waiting caller: the marks and the run counter around a worker's work,
// refusals that free callers waiting on either mark, and a refresh consuming g_worker_finished inside
// the caller's pump.
#include "app/thread_priority.h"
#include "app/worker_threads.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "tests/app/worker_fixture.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/gui/gui_session.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using workertest::ScopedTimeout;

class WorkerProtocol : public workertest::WorkerFixture {};

// What the test worker saw while it worked.
struct WorkSeen {
    bool worked = false;
    bool runningWhileWorking = false;
    bool startedWhileWorking = false;
};
WorkSeen g_work_seen;

void moveOnce(QorControl& controller) {
    g_work_seen.worked = true;
    g_work_seen.runningWhileWorking = controller.running;
    g_work_seen.startedWhileWorking = g_worker_started;
    controller.moveTo({1, 2, 3}, 100);
}

TEST_F(WorkerProtocol, WorkRunsWithTheControllerMarkedRunningAndEndsCounted) {
    g_work_seen = {};
    g_machine_work_result = false;
    const unsigned runs = g_worker_runs;

    ASSERT_TRUE(runWorkerAndWait(WorkerOptions{}, moveOnce));

    EXPECT_TRUE(g_work_seen.worked);
    EXPECT_TRUE(g_work_seen.runningWhileWorking);
    EXPECT_TRUE(g_work_seen.startedWhileWorking);
    EXPECT_FALSE(controller->running);
    EXPECT_TRUE(g_worker_finished);
    EXPECT_TRUE(g_machine_work_result);
    EXPECT_EQ(g_worker_runs, runs + 1);
    EXPECT_EQ(controller->trace(), std::vector<std::string>{"moveTo 1 2 3 100"});
}

// A worker that finds the machine another's, or no controller, sets both marks, moves nothing and
// answers false; the operator is told when there is a controller. The other work is a run (the running
// mark) or a remote wait (a work guard held by another thread).
TEST_F(WorkerProtocol, RefusalSetsBothMarksTellsTheOperatorAndDoesNothing) {
    ASSERT_TRUE(testsupport::startGui());  // the operator's message window
    enum class Other { Run, WorkGuard, NoController };
    struct Case {
        const char* name;
        Other other;
        std::vector<std::string> told;
    };
    const std::vector<std::string> busy = {"message_dialog \"Controller is running !\" [stop] -> ok"};
    const Case cases[] = {
        {"running controller", Other::Run, busy},
        {"work guard held", Other::WorkGuard, busy},
        {"no controller", Other::NoController, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g_controller = k.other == Other::NoController ? nullptr : controller.get();
        controller->beginWork(controller->running);
        if (k.other != Other::Run) {
            controller->endWork(controller->running);
        }
        std::optional<ControllerUse> otherWork;
        if (k.other == Other::WorkGuard) {
            otherWork.emplace(ControllerHold::kWork);
        }
        g_work_seen = {};
        const unsigned runs = g_worker_runs;
        std::vector<std::string> told;
        {
            testsupport::PromptRobot robot({{"message_dialog", testsupport::PromptAnswer::Ok}});
            EXPECT_FALSE(runWorkerAndWait(WorkerOptions{}, moveOnce));
            told = robot.transcript();
        }

        EXPECT_EQ(told, k.told);
        EXPECT_FALSE(g_work_seen.worked);
        EXPECT_TRUE(g_worker_started);
        EXPECT_TRUE(g_worker_finished);
        EXPECT_EQ(g_worker_runs, runs + 1);
        EXPECT_TRUE(controller->trace().empty());
        workertest::joinLastWorker();
        otherWork.reset();
        controller->endWork(controller->running);
    }
}

// Whether the calling thread runs above normal: a real-time policy, or a nice value below 0 where the
// real-time policy was refused.
bool threadRaised() {
    int policy = SCHED_OTHER;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
    return policy != SCHED_OTHER || getpriority(PRIO_PROCESS, gettid()) < 0;
}

// A worker thread starts at normal priority; only motion work asks for the raise (granted where the
// process has the privilege).
TEST_F(WorkerProtocol, OnlyWorkThatAsksForItRunsAtRaisedPriority) {
    bool granted = false;
    std::thread probe([&] {
        raiseThreadPriority(false);
        granted = threadRaised();
    });
    probe.join();
    for (const bool raise : {true, false}) {
        SCOPED_TRACE(raise ? "raised" : "kept");
        bool raisedWhileWorking = !raise;
        std::thread worker([&] {
            WorkerOptions options;
            options.raisePriority = raise;
            runWorker(options, [&](QorControl&) { raisedWhileWorking = threadRaised(); });
        });
        worker.join();
        EXPECT_EQ(raisedWhileWorking, raise && granted);
    }
}

// Holds its work until the caller's pump runs, so that it ends while the caller waits.
std::atomic<bool> g_pump_running{false};

void workUntilPumped(QorControl&) {
    while (!g_pump_running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_work_seen.worked = true;
}

// The refresh's end-of-run step clears g_worker_finished. Here it runs inside the caller's pump right
// as the worker ends, so the caller never sees the mark set: only the run counter tells it.
TEST_F(WorkerProtocol, ARefreshConsumingTheFinishedMarkDoesNotHideTheEnd) {
    g_work_seen = {};
    g_pump_running = false;
    bool consumed = false;
    ScopedTimeout refresh(1, [&consumed] {
        g_pump_running = true;
        while (!g_worker_finished) {
            sched_yield();
        }
        g_worker_finished = false;
        consumed = true;
        return false;
    });

    ASSERT_TRUE(runWorkerAndWait(WorkerOptions{}, workUntilPumped));

    EXPECT_TRUE(consumed);
    EXPECT_FALSE(g_worker_finished);
    EXPECT_TRUE(g_work_seen.worked);
}

}  // namespace
