#include "control/plc_host.h"

#include <atomic>

namespace {
std::atomic<PlcTrajectoryHook> g_trajectory_hook{nullptr};
}  // namespace

// No PLC library can be loaded yet.
bool loadPlcProgram(const char*) {
    return false;
}

void setPlcTrajectoryHook(PlcTrajectoryHook hook) {
    g_trajectory_hook = hook;
}

bool hasPlcTrajectoryHook() {
    return g_trajectory_hook.load() != nullptr;
}

bool callPlcTrajectoryHook(int count, const point3d* points, const void* points6, int tool, bool toolOn,
                           int secondHead, const point3d* toolOffset) {
    const PlcTrajectoryHook hook = g_trajectory_hook;
    return !hook || hook(count, points, points6, tool, toolOn, secondHead, toolOffset);
}
