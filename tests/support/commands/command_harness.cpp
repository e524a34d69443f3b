#include "tests/support/commands/command_harness.h"

#include "app/thread_launcher.h"
#include "control/controller.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr int kLauncherStopWaitMs = 1000;

void* harnessNoWork(void*) {
    return nullptr;
}

std::string currentFolder() {
    return std::filesystem::current_path().string();
}

}  // namespace

void ensureWorkerLauncher() {
    static std::once_flag started;
    std::call_once(started, [] {
        if (!startThread(threadLauncher, nullptr, true)) {
            throw std::runtime_error("the worker launcher did not start");
        }
        // Stopped before the launcher's own statics go at the process's end, as the program stops it.
        std::atexit([] { stopThreadLauncher(kLauncherStopWaitMs); });
    });
}

// The no-op is detached, so it leaves nothing to join behind at the process's end.
void joinLastWorker() {
    startThread(harnessNoWork, nullptr, true);
}

CommandHarness::CommandHarness()
    : profile_("USERPROFILE", folder_.path()),
      drives_("QORCONTROL_DRIVES", folder_.file("drives")),
      previousFolder_(currentFolder()),
      controller_(new RecordingController),
      previousController_(g_controller) {
    std::filesystem::create_directories(driveC());
    std::filesystem::current_path(folder_.path());
    ensureWorkerLauncher();
    g_controller = controller_;
}

CommandHarness::~CommandHarness() {
    joinLastWorker();
    g_controller = previousController_;
    delete controller_;
    std::filesystem::current_path(previousFolder_);
}

}  // namespace testsupport
