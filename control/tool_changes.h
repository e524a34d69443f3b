// Automatic tool changes of the tool warehouse: what the warehouse table asks of the controller. The
// table itself (config/) knows nothing of the controller; these operations take it as their first
// argument. A load or unload program runs through the installed script runner with the tool's data as
// #1010 to #1027, and every completed automatic load or unload saves the table to qorcontrol.tools.
//
// Entry indexes outside 0-94 are refused everywhere.
#pragma once

#include "config/toolbox_table.h"
#include "persistence/point3d.h"

class QorControl;

// What a tool program is asked to do (#1014).
enum ToolRoutineMode {
    kUnloadTool = 0,
    kLoadTool = 1,
    kUnloadBeforeLoad = 2,
    kLoadAfterUnload = 3,
};

// Copies entry index (speed limit, spindle intensity, length in 3-D mode, radius, spindle direction)
// into the tool record of its holder and takes the offsets. false without a controller, for an index
// outside 0-94 or a holder outside 1-5.
bool applyTool(ToolBoxTable& table, QorControl* controller, int index);
// applyTool of every active entry in index order; false at the first failure.
bool applyAll(ToolBoxTable& table, QorControl* controller);
// Makes entry index the tool in use, unloading the tool on its holder and loading it when it is not
// there yet. The operator's speed override is held at 1.0 while tools change.
bool selectTool(ToolBoxTable& table, QorControl* controller, int index);
// Loads entry index onto its holder; afterUnload: a tool was just unloaded from it; value (#1027):
// the index of that tool, or -1.
bool loadTool(ToolBoxTable& table, QorControl* controller, int index, const point3d& position,
              bool afterUnload, int value);
// Unloads the tool in use; value (#1027): the index of the tool to be loaded next, or a negative
// number, after which the tool on the first loaded holder is in use.
bool unloadTool(ToolBoxTable& table, QorControl* controller, int value);
// Unloads until no holder carries a tool; false when an unload failed or emptied no holder.
bool unloadAll(ToolBoxTable& table, QorControl* controller);
// Runs the load (odd mode) or unload (even mode) program of entry index from position (the machine
// position X, Y, Z when the change began). false, with a log line and the status text, when the
// program cannot be built; false when its run stopped.
bool runToolRoutine(ToolBoxTable& table, QorControl* controller, const point3d& position, int index, int mode,
                    int value);
