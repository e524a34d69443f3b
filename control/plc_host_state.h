// The soft-PLC host's process-wide state, shared by its files (plc_host, plc_cycle, plc_callbacks).
#pragma once

#include "control/plc_host.h"
#include "control/published.h"
#include "control/qorplc.h"

#include <atomic>

using PlcCycleEntry = void (*)(PlcSharedRecord*);

constexpr int kPlcMessageSize = 1024;  // the text and its terminator

// The loaded library's entry; none without a program.
extern std::atomic<PlcCycleEntry> g_plc_cycle;
extern std::atomic<PlcTrajectoryHook> g_plc_trajectory_hook;
extern std::atomic<QorControl*> g_plc_controller;
extern std::atomic<bool> g_plc_in_cycle;
// The last error text the PLC raised (a copy: the PLC's own text may go with its library), published
// whole since the cycle rewrites it while the GUI reads it.
struct PlcMessageText {
    char text[kPlcMessageSize];
};
extern Published<PlcMessageText> g_plc_message;
// The host's copy of the record, kept between cycles, and the copy handed to the PLC.
extern PlcSharedRecord g_plc_host_record;
extern PlcSharedRecord g_plc_record;

// Writes the host's twelve callbacks into record.
void writePlcCallbacks(PlcSharedRecord& record);
