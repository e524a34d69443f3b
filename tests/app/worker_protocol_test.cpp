// The worker protocol and its waiting caller: the marks and the run counter around a worker's work,
// refusals that free callers waiting on either mark, and a refresh consuming g_worker_finished inside
// the caller's pump.
#include "app/thread_priority.h"
#include "app/worker_threads.h"
#include "control/controller.h"
#include "tests/app/worker_fixture.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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

void* moveOnceWorker(void*) {
    runWorker(WorkerOptions{}, [](QorControl& controller) {
        g_work_seen.worked = true;
        g_work_seen.runningWhileWorking = controller.running;
        g_work_seen.startedWhileWorking = g_worker_started;
        controller.moveTo({1, 2, 3}, 100);
    });
    return nullptr;
}

TEST_F(WorkerProtocol, WorkRunsWithTheControllerMarkedRunningAndEndsCounted) {
    g_work_seen = {};
    g_machine_work_result = false;
    const unsigned runs = g_worker_runs;

    ASSERT_TRUE(runWorkerAndWait(moveOnceWorker, nullptr, WorkerWait::Finished, 10));

    EXPECT_TRUE(g_work_seen.worked);
    EXPECT_TRUE(g_work_seen.runningWhileWorking);
    EXPECT_TRUE(g_work_seen.startedWhileWorking);
    EXPECT_FALSE(controller->running);
    EXPECT_TRUE(g_worker_finished);
    EXPECT_TRUE(g_machine_work_result);
    EXPECT_EQ(g_worker_runs, runs + 1);
    EXPECT_EQ(controller->trace(), std::vector<std::string>{"moveTo 1 2 3 100"});
}

// A worker posted while the controller runs, or without one, sets both marks and moves nothing; a
// caller waiting for the start also waits until the running mark clears, which the "other" run does
// here once the refusal is in.
TEST_F(WorkerProtocol, RefusalSetsBothMarksAndFreesEitherCaller) {
    struct Case {
        bool controllerPresent;
        WorkerWait wait;
    };
    const Case cases[] = {
        {true, WorkerWait::Started},
        {true, WorkerWait::Finished},
        {false, WorkerWait::Started},
        {false, WorkerWait::Finished},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.controllerPresent ? "running controller, " : "no controller, ") +
                     (k.wait == WorkerWait::Started ? "waiting for the start" : "waiting for the end"));
        g_controller = k.controllerPresent ? controller.get() : nullptr;
        controller->beginWork(controller->running);
        g_work_seen = {};
        const unsigned runs = g_worker_runs;
        ScopedTimeout otherRunEnds(5, [this] {
            if (!g_worker_started) {
                return true;
            }
            controller->endWork(controller->running);
            return false;
        });

        ASSERT_TRUE(runWorkerAndWait(moveOnceWorker, nullptr, k.wait, 10));

        EXPECT_FALSE(g_work_seen.worked);
        EXPECT_TRUE(g_worker_started);
        EXPECT_TRUE(g_worker_finished);
        EXPECT_EQ(g_worker_runs, runs + 1);
        EXPECT_TRUE(controller->trace().empty());
        workertest::joinLastWorker();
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

void* workUntilPumpedWorker(void*) {
    runWorker(WorkerOptions{}, [](QorControl&) {
        while (!g_pump_running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        g_work_seen.worked = true;
    });
    return nullptr;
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

    ASSERT_TRUE(runWorkerAndWait(workUntilPumpedWorker, nullptr, WorkerWait::Finished, 20));

    EXPECT_TRUE(consumed);
    EXPECT_FALSE(g_worker_finished);
    EXPECT_TRUE(g_work_seen.worked);
}

}  // namespace
