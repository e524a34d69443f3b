// The texts the status refresh writes into the main window's entries, as pure functions of what it
// read, and the reading of its one environment variable.
#pragma once

#include <string>

// elapsed_time_entry: whole minutes and the seconds left, "%4d:%05.2lf" ("   2:05.50").
std::string elapsedTimeText(double seconds);
// instant_speed_entry: a speed in mm/s shown in m/min, "%06.3lf".
std::string instantSpeedText(double mmPerSecond);
// instant_intensity_entry: "%06.2lf".
std::string intensityEntryText(double value);

// What tool_entry shows of the head tool.
struct ToolEntryState {
    int tool = 0;              // head tool 1 to 5; 0: none
    int warehouseTool = -1;    // the warehouse's tool number mounted on it, -1 none
    bool on = false;           // the tool-enabled flag
    bool showCurrent = false;  // the tool limits its spindle current
    double current = 0;        // the spindle current last sampled, A
};
// "%02d%s %s" with the tool, "(n)" for a warehouse tool and "On" or "Off", then " %4.1lfA" with the
// current when the tool limits it and a current above 0 was read; "No Tool" without a head tool.
std::string toolEntryText(const ToolEntryState& state);

// The roll-page key's input: the whole number value gives, -1 when unset or no whole number (so a
// wrong setting never reads input 0).
int rollPageInputFrom(const char* value);
