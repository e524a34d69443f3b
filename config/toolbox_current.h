// The machine's tool warehouse, read at start-up.
#pragma once

#include <memory>
#include <mutex>

#include "config/toolbox_table.h"

// The current warehouse; never null once the program has started. Threads take their own reference
// with currentToolbox() and keep it while they work on the table, so a table the GUI thread replaces
// lives on until the last holder lets go.
std::shared_ptr<ToolBoxTable> currentToolbox();
void setCurrentToolbox(std::shared_ptr<ToolBoxTable> table);

// The guard of the published table's bookkeeping (tool_in_use, holder_tool): a tool change's worker
// writes it under the guard while the window reads it under the guard too.
std::mutex& toolboxBookkeepingLock();

// Publishes the warehouse at start-up, before other threads run: the table of qorcontrol.tools in the
// profile folder when useToolbox (the preference use_toolbox) is set and the file can be read, else a
// new empty table.
void loadToolboxAtStart(bool useToolbox);
