// The host of the soft-PLC program: loading the library, running its cycles against the controller,
// and the state the rest of the program reads (frequency, error text, jog requests, trajectory hook).
//
// There is one PLC per process. Cycles run in whichever thread calls runPlcCycle (fast ones from the
// moving thread's alarm poll, slow ones from the GUI's refresh); an overlapping call answers false
// at once.
#pragma once

#include "persistence/point3d.h"

#include <atomic>
#include <cstdint>
#include <string>

class QorControl;

// Loads the soft-PLC library at path (the one loaded before is freed first); true when its
// plc_cycle was found, or when path is the library already loaded.
bool loadPlcProgram(const char* path);
// Frees the library; its path is kept. Always false.
bool unloadPlcProgram();
// One PLC cycle on controller (fast: the I/O images are exchanged too); false when no program is
// loaded or a cycle is already running, true otherwise (nothing done without a controller).
bool runPlcCycle(QorControl* controller, bool fast);

// A reading of the controller's clock split into seconds and nanoseconds.
struct PlcClockTime {
    int64_t seconds;
    int64_t nanoseconds;
};
PlcClockTime plcClockTime(QorControl& controller);
// Keeps the running averages of the fast and slow cycle times and logs the cycles over budget.
void checkPlcCycleTime(bool fast, const PlcClockTime& start, const PlcClockTime& end);

// PLC cycles per second, 1..10: how often the alarm poll may run a fast cycle.
void setPlcFrequency(int perSecond);
int getPlcFrequency();

// A copy of the PLC's last error text; empty for none (also without a program).
std::string getPlcMessage();
void clearPlcMessage();

// The PLC's check of a trajectory before it runs: points for the 3-D planners, points6 for the 6-D
// planner, jog and manual motion. True accepts the trajectory.
using PlcTrajectoryHook = bool (*)(int count, const point3d* points, const void* points6, int tool,
                                   bool toolOn, int secondHead, const point3d* toolOffset);
// Installs the hook (none removes it); the PLC installs its own through every cycle.
void setPlcTrajectoryHook(PlcTrajectoryHook hook);
bool hasPlcTrajectoryHook();
// The installed hook's answer; true without a hook or without points.
bool callPlcTrajectoryHook(int count, const point3d* points, const void* points6, int tool, bool toolOn,
                           int secondHead, const point3d* toolOffset);

// The controller the callbacks act on: that of the last cycle. A controller being destroyed
// forgets itself here.
QorControl* plcController();
void forgetPlcController(QorControl* controller);

// Set by the PLC, taken by the GUI: open jog mode; end the jog loop.
extern std::atomic<bool> g_plc_jog_request;
extern std::atomic<bool> g_plc_jog_end_request;
