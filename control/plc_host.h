// The host of the soft-PLC program: the parts the rest of the controller calls.
#pragma once

#include "persistence/point3d.h"

class QorControl;

// Loads the soft-PLC library at path; false when it cannot be loaded.
bool loadPlcProgram(const char* path);
// One PLC cycle on controller (fast: from the moving thread's alarm poll); false when no program is
// loaded or a cycle is already running.
bool runPlcCycle(QorControl* controller, bool fast);
// PLC cycles per second, 1..10: how often the alarm poll may run a fast cycle.
int getPlcFrequency();

// The PLC's check of a trajectory before it runs: points for the 3-D planners, points6 for the 6-D
// planner. True accepts the trajectory.
using PlcTrajectoryHook = bool (*)(int count, const point3d* points, const void* points6, int tool,
                                   bool toolOn, int secondHead, const point3d* toolOffset);
// Installs the hook (none removes it).
void setPlcTrajectoryHook(PlcTrajectoryHook hook);
bool hasPlcTrajectoryHook();
// The installed hook's answer; true without a hook.
bool callPlcTrajectoryHook(int count, const point3d* points, const void* points6, int tool, bool toolOn,
                           int secondHead, const point3d* toolOffset);
