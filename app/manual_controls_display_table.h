// The value table through which the manual controls dialog is filled: one row a widget, in the
// dialog's order, bound to the head position and to the values gathered from the controller.
#pragma once

#include "app/ui_value.h"

#include <vector>

struct PathPoint;
class QorControlPrefs;

struct ManualControlsValues {
    int tool = 0;        // the head tool, 0 none
    int head_down = 0;   // 1: the head is down
    int tool_state = 0;  // 0 off, 1 on, 2 pulse
    double speed = 0;    // mm/s
};

// Every row visible and sensitive; lengths in display units, angles in degrees, the speed in m/min.
std::vector<UIValue> manualControlsTable(ManualControlsValues& values, PathPoint& head,
                                         const QorControlPrefs& prefs);

// Hides the row of that name: the rows of the axes and the pulse the configuration lacks. A name the
// table lacks is a fault of the program: it ends with status 1.
void hideManualControlsRow(std::vector<UIValue>& table, const char* name);
