// moveTo6D with "DontWait" through the program's own thread launcher: the command answers while its
// worker moves, other moves are refused meanwhile, and the worker moves to the target it was given.
// And what the GTK port answers the command server.
#include "app/gtk_gui_port.h"
#include "app/pointer_state.h"
#include "app/thread_launcher.h"
#include "remote/gui_port.h"
#include "remote/remote_motion.h"
#include "tests/app/worker_fixture.h"
#include "tests/remote/remote_job_fixture.h"
#include "tests/support/remote/recording_gui_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Holds the worker in its work hook until the test lets it go.
class WorkerGate {
  public:
    bool pass(bool starting) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (starting) {
            reached_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        }
        return true;
    }
    void waitReached() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return reached_; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool open_ = false;
};

class RemoteMotionCmdWorker : public ctrltest::RemoteJobTest {
  protected:
    RemoteMotionCmdWorker() {
        workertest::ensureLauncher();
        controller_.mustHome = false;
        port_.setLauncher(
            [](GuiPort::WorkerEntry entry, void* argument) { return requestThread(entry, argument, false); });
        port_.setWorkHook([this](bool starting) { return gate_.pass(starting); });
    }
    ~RemoteMotionCmdWorker() override {
        gate_.open();
        workertest::joinLastWorker();
    }

    WorkerGate gate_;
    testsupport::RecordingGuiPort port_;
};

std::string statusOf(const std::string& line, const std::string& key) {
    const size_t at = line.find(key + "=");
    return at == std::string::npos ? "" : line.substr(at + key.size() + 1, 1);
}

TEST_F(RemoteMotionCmdWorker, DontWaitAnswersWhileItsWorkerMoves) {
    // The lock's holder passes the busy check, so the refusal below is the command's own.
    ASSERT_EQ(ask("lock"), "OK: Controller locked");
    EXPECT_EQ(ask("moveTo6D 1 2 3 90 0 0 500 DontWait"), "OK: MoveTo6D Started");
    EXPECT_TRUE(g_remote_motion.exchange(false));
    gate_.waitReached();
    EXPECT_EQ(statusOf(ask("getStatus"), "running"), "1");
    // A second move can neither start nor change the target the worker has yet to take.
    EXPECT_EQ(ask("moveTo6D 4 5 6 0 0 0 100 DontWait"), "ERROR: Controller is running");
    EXPECT_EQ(ask("moveTo 4 5"), "ERROR: Controller is running");
    EXPECT_TRUE(controller_.trace().empty());
    gate_.open();
    workertest::joinLastWorker();
    EXPECT_EQ(controller_.trace(), std::vector<std::string>{"moveToPoint 1 2 3 1.5708 0 0 500"});
    EXPECT_EQ(statusOf(ask("getStatus"), "running"), "0");
    const std::vector<std::string> calls = port_.calls();
    for (const char* call : {"requestThread", "machineWorkHook 1", "machineWorkHook 0"}) {
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
    }
}

TEST(RemoteMotionCmdGtkPort, AnswersTheServersCalls) {
    workertest::ensureLauncher();
    GuiPort* const before = g_gui_port;
    installGtkGuiPort();
    const int mode = g_mouse_mode;
    g_mouse_mode = 8;
    EXPECT_EQ(g_gui_port->editMode(), 8);
    g_mouse_mode = mode;
    EXPECT_TRUE(g_gui_port->machineWorkHook(true));
    static std::atomic<bool> ran{false};
    ASSERT_TRUE(g_gui_port->requestThread(
        [](void*) -> void* {
            ran = true;
            return nullptr;
        },
        nullptr));
    workertest::joinLastWorker();
    EXPECT_TRUE(ran);
    g_gui_port = before;
}

}  // namespace
