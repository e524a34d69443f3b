#include "tests/app/worker_fixture.h"

#include "app/thread_launcher.h"
#include "control/controller.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace workertest {

namespace {

constexpr int kLauncherStopWaitMs = 1000;

void* doNothing(void*) {
    return nullptr;
}

}  // namespace

void ensureLauncher() {
    static std::once_flag started;
    std::call_once(started, [] {
        ASSERT_TRUE(startThread(threadLauncher, nullptr, true));
        // Stopped before the launcher's own statics go at the process's end, as the program stops it.
        std::atexit([] { stopThreadLauncher(kLauncherStopWaitMs); });
    });
}

// The no-op is detached, so it leaves nothing to join behind.
void joinLastWorker() {
    ASSERT_TRUE(startThread(doNothing, nullptr, true));
}

ScopedTimeout::ScopedTimeout(unsigned ms, std::function<bool()> tick)
    : tick_(std::move(tick)), source_(g_timeout_add(ms, fire, this)) {}

ScopedTimeout::~ScopedTimeout() {
    if (source_ != 0) {
        g_source_remove(source_);
    }
}

gboolean ScopedTimeout::fire(gpointer self) {
    ScopedTimeout& timeout = *static_cast<ScopedTimeout*>(self);
    if (timeout.tick_()) {
        return TRUE;
    }
    timeout.source_ = 0;
    return FALSE;
}

WorkerFixture::WorkerFixture() : controller(std::make_unique<testsupport::RecordingController>()) {
    ensureLauncher();
    g_controller = controller.get();
}

WorkerFixture::~WorkerFixture() {
    joinLastWorker();
    g_controller = nullptr;
}

void WorkerFixture::withoutController() {
    g_controller = nullptr;
}

}  // namespace workertest
