#include "control/plc_host.h"

#include <atomic>

namespace {
std::atomic<PlcTrajectoryHook> g_trajectory_hook{nullptr};
// The alarm poll divides by it, so it starts at the fastest rate a program may ask for.
std::atomic<int> g_plc_frequency{10};
}  // namespace

// No PLC library can be loaded yet.
bool loadPlcProgram(const char*) {
    return false;
}

// Without a program there is no cycle to run.
bool runPlcCycle(QorControl*, bool) {
    return false;
}

int getPlcFrequency() {
    return g_plc_frequency;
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
