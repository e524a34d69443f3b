// The handler's side of the worker hand-off with real workers started by the shell's launcher: what
// each variant waits for, a refusal, a refresh consuming the finished mark inside the loop, the
// operator closing the message while the machine works, and a worker whose priority raise is refused.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/pixmaps.h"
#include "commands/worker_handoff.h"
#include "control/controller.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/gui/gui_session.h"

#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;

// A one-way gate between the test's GTK thread and its worker.
class Gate {
  public:
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }
    bool isOpen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// What the test workers do and saw; reset by each test.
struct WorkerScene {
    Gate midWork;      // the work has handed the running mark back, its end still to come
    Gate release;      // the work may end
    Gate afterReturn;  // the entry has returned from the protocol and may end
    std::atomic<bool> worked{false};
    std::atomic<bool> ended{false};
    std::atomic<int> policy{-1};
};
WorkerScene* g_scene = nullptr;

// Gives the running mark back in the middle of its work (as a sub-run of the work would), then ends
// once released; its entry lingers after the protocol until afterReturn opens.
void* handBackMidWorkWorker(void*) {
    runWorker(WorkerOptions{}, [](QorControl& controller) {
        g_scene->worked = true;
        controller.endWork(controller.running);
        g_scene->midWork.open();
        g_scene->release.wait();
        g_scene->ended = true;
    });
    g_scene->afterReturn.wait();
    return nullptr;
}

// Works until the controller is asked to stop; polled as the controller's own loops poll.
void* workUntilStoppedWorker(void*) {
    runWorker(WorkerOptions{}, [](QorControl& controller) {
        g_scene->worked = true;
        while (!controller.stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        g_scene->ended = true;
    });
    return nullptr;
}

// Drops the privilege to raise thread priorities from its own thread first, so the shell's raise is
// refused as on an ordinary workstation account.
void* unprivilegedWorker(void*) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    syscall(SYS_capget, &header, caps);
    caps[0].effective &= ~(1u << CAP_SYS_NICE);
    syscall(SYS_capset, &header, caps);
    runWorker(WorkerOptions{}, [](QorControl&) {
        g_scene->policy = sched_getscheduler(0);
        g_scene->worked = true;
    });
    return nullptr;
}

// Calls tick from the main loop every ms until it answers false or the timeout goes.
class LoopTimer {
  public:
    LoopTimer(unsigned ms, std::function<bool()> tick)
        : tick_(std::move(tick)), source_(g_timeout_add(ms, fire, this)) {}
    ~LoopTimer() {
        if (source_) {
            g_source_remove(source_);
        }
    }
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

  private:
    static gboolean fire(gpointer self) {
        auto* timer = static_cast<LoopTimer*>(self);
        if (timer->tick_()) {
            return TRUE;
        }
        timer->source_ = 0;
        return FALSE;
    }
    std::function<bool()> tick_;
    guint source_;
};

class WorkerHandoffGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        g_scene = &scene_;
    }
    void TearDown() override {
        scene_.release.open();
        scene_.afterReturn.open();
        controller().stopRequested = true;
        testsupport::joinLastWorker();
        hideMessage();
        g_scene = nullptr;
    }
    testsupport::RecordingController& controller() { return harness_.controller(); }

    testsupport::CommandHarness harness_;
    WorkerScene scene_;
};

// The controller-back variants go on as soon as the worker has handed the running mark back; the
// roll feed's waits for the worker's end. A refresh clearing the finished mark inside the loop, as
// the status refresh does at the end of a run, never hides that end.
TEST_F(WorkerHandoffGui, EachVariantWaitsForWhatItNames) {
    struct Case {
        const char* name;
        HandoffWait wait;
        bool endsMidWork;
    } cases[] = {
        {"homing", kHomingWait, true},
        {"start key", kStartKeyWait, true},
        {"G-code", kGcodeWait, true},
        {"roll feed", kRollFeedWait, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerScene scene;
        g_scene = &scene;
        // Inside the loop: lets the work end once it is mid-way, and consumes the finished mark.
        LoopTimer refresh(1, [&] {
            if (scene.midWork.isOpen() && !c.endsMidWork) {
                scene.release.open();
            }
            g_worker_finished = false;
            return true;
        });

        EXPECT_EQ(handOffToWorker(handBackMidWorkWorker, nullptr, c.wait), HandoffEnd::Done);

        EXPECT_TRUE(scene.worked);
        EXPECT_EQ(scene.ended.load(), !c.endsMidWork);
        EXPECT_TRUE(isWorkerStarted());
        scene.release.open();
        scene.afterReturn.open();
        testsupport::joinLastWorker();
        EXPECT_TRUE(scene.ended);
        g_scene = &scene_;
    }
}

// A worker refused (here for want of a controller) ends the wait at once, and the command with it.
TEST_F(WorkerHandoffGui, ARefusingWorkerEndsTheWaitAndTheCommandAtOnce) {
    const HandoffWait waits[] = {kHomingWait, kStartKeyWait, kGcodeWait, kRollFeedWait};
    scene_.afterReturn.open();
    g_controller = nullptr;
    for (const HandoffWait& wait : waits) {
        const unsigned runs = g_worker_runs;
        EXPECT_EQ(handOffToWorker(handBackMidWorkWorker, nullptr, wait), HandoffEnd::NotPosted);
        EXPECT_TRUE(isWorkerStarted());
        EXPECT_TRUE(isWorkerFinished());
        EXPECT_EQ(g_worker_runs, runs + 1);
    }
    EXPECT_FALSE(scene_.worked);
    g_controller = &controller();
}

// The operator closes "please wait" while the machine works: the homing wait stops the machine and
// ends once the worker has given the controller back; the simulation's wait ends at once and leaves
// the stop to its handler.
TEST_F(WorkerHandoffGui, AMessageClosedMidWorkStopsTheMachine) {
    struct Case {
        const char* name;
        HandoffWait wait;
        HandoffEnd end;
        bool stoppedByTheWait;
    } cases[] = {
        {"homing", kHomingWait, HandoffEnd::Done, true},
        {"simulation", kSimulationWait, HandoffEnd::MessageClosed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerScene scene;
        g_scene = &scene;
        controller().stopRequested = false;
        controller().mustHome = false;
        showMessage("Moving Home: Please wait.", true, false, true);
        PromptRobot robot({{"message_dialog", PromptAnswer::Close}});

        EXPECT_EQ(handOffToWorker(workUntilStoppedWorker, nullptr, c.wait, &controller()), c.end);

        EXPECT_EQ(robot.transcript(),
                  std::vector<std::string>{"message_dialog \"Moving Home: Please wait.\" [info] -> close"});
        EXPECT_EQ(controller().stopRequested.load(), c.stoppedByTheWait);
        EXPECT_EQ(controller().mustHome.load(), c.stoppedByTheWait);
        EXPECT_EQ(scene.ended.load(), c.stoppedByTheWait);
        controller().emergencyStop();
        testsupport::joinLastWorker();
        EXPECT_TRUE(scene.ended);
        EXPECT_FALSE(controller().running);
        g_scene = &scene_;
    }
}

TEST_F(WorkerHandoffGui, AWorkerWhosePriorityRaiseIsRefusedStillWorks) {
    EXPECT_EQ(handOffToWorker(unprivilegedWorker, nullptr, kGcodeWait), HandoffEnd::Done);

    EXPECT_TRUE(scene_.worked);
    EXPECT_EQ(scene_.policy, SCHED_OTHER);
    EXPECT_FALSE(controller().running);
}

}  // namespace
